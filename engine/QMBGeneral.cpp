#include "QMBKernel2.h"

#include <functional>
#include <memory>
#include <set>
#include <type_traits>

using namespace std::literals;

// Each section gets an engine of its own: nothing but the story state carries over between them.
// An error on its way out gets the line of the tag it came from, when the section was read from
// this engine's file.
template <class TSection>
void TQMBGeneral::RunSection(std::string_view kind, std::string_view sectionTag,
                             std::string_view &text, bool inScript) {
    const size_t tagAt = inScript ? size_t(sectionTag.data() - ScriptText.data()) : 0;
    const size_t areaStart = inScript ? size_t(text.data() - ScriptText.data()) : 0;
    std::string spare;
    const TArea area = TagAreaToRun(text, kind, spare);
    auto section = std::make_unique<TSection>(Host);
    section->FileName = FileName;
    section->TextInPlace = area.InPlace;
    Host.SectionStarted(FileName, inScript ? LineOf(tagAt) : 0, std::string(kind));
    const auto tellAreas = [&] {
        if (inScript)
            for (const std::vector<size_t> &trail : section->AreaTrails)
                Host.AreaRan(FileName, LineOf(TrailPosition(areaStart, trail)));
    };
    try {
        section->ReadString(area.Text);
        tellAreas();
        if constexpr (std::is_same_v<TSection, TQMBEvent>) {
            TQMBGeneral *story = Host.StoryEngine();
            if (story && inScript && !section->FilereadTrail.empty() &&
                story->NextFileAskedBy == FileName)
                story->NextFileLine = LineOf(TrailPosition(areaStart, section->FilereadTrail));
        }
    } catch (TScriptError &error) {
        tellAreas();
        if (!error.Located && inScript && error.FileName == FileName)
            error.SetLine(
                LineOf(error.Trail.empty() ? tagAt : TrailPosition(areaStart, error.Trail)));
        error.Located = true;
        throw;
    } catch (...) {
        tellAreas(); // a tool that stops a run half-way still counts what ran
        throw;
    }
}

size_t TQMBGeneral::TrailPosition(size_t areaStart, const std::vector<size_t> &trail) const {
    // A run area holds the same parts as the file from its start on, so counting parts in the
    // file finds the tag; each outer tag's own area begins right after it.
    std::string_view text = std::string_view(ScriptText).substr(areaStart);
    size_t position = areaStart;
    for (auto frame = trail.rbegin(); frame != trail.rend(); ++frame) {
        for (size_t part = 0; part < *frame; ++part)
            TakePart(text);
        const TRawPart tag = TakePart(text);
        if (tag.Bytes.empty()) break;
        position = size_t(tag.Bytes.data() - ScriptText.data());
    }
    return position;
}

void TQMBGeneral::ReadString(std::string_view text) {
    NextFile = "title.mle";
    NextFileAskedBy = FileName;
    NextFileLine = 0;
    Telling.clear();
    // Lines can be told only for text that is this engine's file.
    const std::less_equal<const char *> notAfter;
    const bool inScript = notAfter(ScriptText.data(), text.data()) &&
                          notAfter(text.data(), ScriptText.data() + ScriptText.size());
    std::string part;
    while (!text.empty()) {
        const TRawPart raw = TakePart(text);
        if (!raw.IsTag()) continue;
        part.clear();
        AppendLowered(raw, part);
        std::string_view args = part;
        const int fields = TagArgc(args, ' ');
        const std::string_view name = TagField(args, ' ');
        if (name == "ml_event"sv) {
            RunSection<TQMBEvent>(name, raw.Bytes, text, inScript);
        } else if (name == "ml_receive"sv) {
            RunSection<TQMBReceive>(name, raw.Bytes, text, inScript);
        } else if (name == "ml_send"sv) {
            RunSection<TQMBSend>(name, raw.Bytes, text, inScript);
        } else if (name == "fileread"sv && fields >= 2) {
            NextFile = TagField(args, ' ');
            NextFileLine = inScript ? LineOf(size_t(raw.Bytes.data() - ScriptText.data())) : 0;
            return;
        }
    }
}

void TQMBGeneral::RunChain(const std::string &firstFile) {
    // The files read since the player last saw something or was waited for. Coming back to one of
    // them means the chain would go round for ever without the player ever noticing.
    std::set<std::string> quietRound;
    std::uint64_t shown = State.Shown;
    std::string next = firstFile;
    std::string askedBy;
    int line = 0;
    while (next != "end") {
        if (Host.StopRequested()) throw TStoryStopped();
        if (State.Shown != shown) {
            quietRound.clear();
            shown = State.Shown;
        }
        if (!quietRound.insert(next).second)
            throw TScriptError(next, "the story came back to this file without showing anything "
                                     "or waiting for the player; a file that names no next file "
                                     "with <fileread NAME> leads back to title.mle, and "
                                     "<fileread end> ends the story");
        Host.ChainFileStarting(next);
        ReadFile(next, askedBy, line);
        // Reading the next file sets these anew.
        next = NextFile;
        askedBy = NextFileAskedBy;
        line = NextFileLine;
    }
}
