// The synthesizer with the General MIDI SoundFont, rendering into memory: a tune sounds at once,
// loops, gives way to the next one, stops to true silence, and quitting ends a render at once.

#include "midi_files.h"
#include "synthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

const std::string SoundFont = TSynthesizer::DefaultSoundFont;
constexpr int Frames100ms = TSynthesizer::SampleRate / 10;

float Loudest(const std::vector<float> &samples) {
    float loudest = 0;
    for (const float sample : samples)
        loudest = std::max(loudest, std::fabs(sample));
    return loudest;
}

// Renders the time in blocks, as a device would pull it; gives the loudest sample.
float LoudestOver(TSynthesizer &synth, int milliseconds) {
    float loudest = 0;
    for (int done = 0; done < milliseconds; done += 10)
        loudest = std::max(loudest, Loudest(synth.Render(TSynthesizer::SampleRate / 100)));
    return loudest;
}

constexpr float Audible = 1e-3f;
// Below -100 dB: what the synthesizer gives with nothing to play.
constexpr float Silent = 1e-5f;

class SynthesizerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TSynthesizer::Available()) << "no FluidSynth (libfluidsynth-dev)";
    }
};

TEST_F(SynthesizerTest, ATuneSoundsWithin100msAndLoops) {
    TSynthesizer synth(SoundFont, TSynthesizer::TOutput::Memory);
    EXPECT_LT(Loudest(synth.Render(Frames100ms)), Silent);
    // Held for a quarter of a second, then a rest of one second; then again from the start.
    synth.Play(MidiTune(69, 48, 192));
    EXPECT_GT(Loudest(synth.Render(Frames100ms)), Audible);
    LoudestOver(synth, 900); // the note ends and its reverb fades
    EXPECT_LT(LoudestOver(synth, 200), Audible);
    // The rest ends at 1.25 s; the loop starts the note again.
    EXPECT_GT(LoudestOver(synth, 300), Audible);
}

TEST_F(SynthesizerTest, ANewTuneReplacesTheOldAndStopGivesSilenceAtOnce) {
    TSynthesizer synth(SoundFont, TSynthesizer::TOutput::Memory);
    synth.Play(MidiTune(60, 960));
    EXPECT_GT(LoudestOver(synth, 100), Audible);
    synth.Play(MidiSilence(1920));
    EXPECT_LT(LoudestOver(synth, 100), Silent);
    synth.Play(MidiTune(60, 960));
    EXPECT_GT(LoudestOver(synth, 100), Audible);
    synth.Stop();
    EXPECT_LT(LoudestOver(synth, 100), Silent);
}

// Quitting is looked at before each block of sound: a render under way, however long, gives
// silence from there on and returns at once. A minute of the most crowded tune the reader takes
// is seconds of work otherwise.
TEST_F(SynthesizerTest, QuittingEndsARenderUnderWay) {
    std::atomic<bool> quitting{false};
    TSynthesizer synth(SoundFont, TSynthesizer::TOutput::Memory, &quitting);
    synth.Play(MidiCrowd(127, 400, 7));
    EXPECT_GT(Loudest(synth.Render(Frames100ms)), Audible);
    const auto start = std::chrono::steady_clock::now();
    std::vector<float> minute;
    std::thread render([&] { minute = synth.Render(60 * TSynthesizer::SampleRate); });
    quitting = true;
    render.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_EQ(minute.size(), std::size_t(120 * TSynthesizer::SampleRate));
    EXPECT_EQ(Loudest(std::vector<float>(minute.end() - 2 * Frames100ms, minute.end())), 0.0f);
    EXPECT_EQ(Loudest(synth.Render(Frames100ms)), 0.0f);
}

TEST_F(SynthesizerTest, AMissingSoundFontIsRefused) {
    EXPECT_THROW(TSynthesizer("/nonexistent/none.sf2", TSynthesizer::TOutput::Memory),
                 TSynthError);
}

} // namespace
