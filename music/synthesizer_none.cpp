#include "synthesizer.h"

// A build without FluidSynth: the configuration dialog tells the player there is no synthesizer.

struct TSynthesizer::TFluid {};

bool TSynthesizer::Available() {
    return false;
}

TSynthesizer::TSynthesizer(const std::string &, TOutput, const std::atomic<bool> *) {
    throw TSynthError("built without a synthesizer");
}

TSynthesizer::~TSynthesizer() = default;

void TSynthesizer::Play(const std::string &) {}

void TSynthesizer::Stop() {}

std::vector<float> TSynthesizer::Render(int frames) {
    return std::vector<float>(std::size_t(frames) * 2, 0.0f);
}
