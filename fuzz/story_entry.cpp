#include "entries.h"

#include "QMBError.h"
#include "scenario_dir.h"
#include "scripted_player.h"

#include <vector>

namespace {

constexpr std::string_view FileMark = "\n--FILE--\n";
constexpr std::size_t MaxFiles = 8;
// A story may show things for ever, as a real player would click for ever; the run stops after
// this many things shown. A story that shows nothing and never ends is not stopped here, so the
// fuzzer's time-out sees it.
constexpr std::uint64_t MaxShown = 50;

std::vector<std::string_view> SplitFiles(std::string_view input) {
    std::vector<std::string_view> files;
    while (files.size() + 1 < MaxFiles) {
        const auto mark = input.find(FileMark);
        if (mark == std::string_view::npos) break;
        files.push_back(input.substr(0, mark));
        input.remove_prefix(mark + FileMark.size());
    }
    files.push_back(input);
    return files;
}

// The scripted player who also takes the first phrase offered when it has none of its own, and
// who stops the story once it has seen enough.
class TFuzzPlayer : public TScriptedPlayer {
public:
    TFuzzPlayer() {
        // Both paths of a picture, decided by its name alone so a run can be replayed.
        PictureLoads = [](const std::string &file) { return file.size() % 2 == 0; };
    }
    void DoSync(const std::function<void()> &operation) override {
        Bound();
        TScriptedPlayer::DoSync(operation);
    }
    void Sleep(TWait reason, int milliseconds) override {
        Bound();
        if (reason == TWait::Choice && Drops.empty() && !Offered.empty())
            Drops.push_back(Offered.front().first);
        TScriptedPlayer::Sleep(reason, milliseconds);
    }

private:
    void Bound() {
        if (StoryState.Shown > MaxShown) throw TStoryStopped();
    }
};

} // namespace

std::string FuzzStory(std::string_view input) {
    TScenarioDir folder;
    const std::vector<std::string_view> files = SplitFiles(input);
    for (std::size_t at = 0; at < files.size(); ++at)
        folder.WriteBytes(at == 0 ? "title.mle" : std::string(1, char('a' + at - 1)) + ".mle",
                          std::string(files[at]));
    TFuzzPlayer player;
    player.PlayStory();
    const std::vector<std::string> transcript = player.Transcript();
    if (transcript.empty() || (transcript.back() != "end" && transcript.back().rfind("error ", 0)))
        return "the story ended without \"end\" or an error";
    return {};
}
