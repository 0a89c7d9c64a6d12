#include "QMBKernel2.h"

using namespace std::literals;

#include <functional>
#include <memory>

// Each section gets an engine of its own: nothing but the story state carries over between them.
// An error on its way out gets the line of the tag it came from, when the section was read from
// this engine's file.
template <class TSection>
void TQMBGeneral::RunSection(const std::string &kind, std::string_view sectionTag,
                             std::string_view &text, bool inScript) {
    const size_t tagAt = inScript ? size_t(sectionTag.data() - ScriptText.data()) : 0;
    const size_t areaStart = inScript ? size_t(text.data() - ScriptText.data()) : 0;
    const std::string area = TagAreaGet(text, kind);
    auto section = std::make_unique<TSection>(Host);
    section->FileName = FileName;
    Host.SectionStarted(FileName, inScript ? LineOf(tagAt) : 0, kind);
    try {
        section->ReadString(area);
    } catch (TScriptError &error) {
        if (!error.Located && inScript && error.FileName == FileName)
            error.SetLine(
                LineOf(error.Trail.empty() ? tagAt : TrailPosition(areaStart, error.Trail)));
        error.Located = true;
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
        const std::string name = TagParts(args, ' ');
        if (name == "ml_event"sv) {
            RunSection<TQMBEvent>(name, raw.Bytes, text, inScript);
        } else if (name == "ml_receive"sv) {
            RunSection<TQMBReceive>(name, raw.Bytes, text, inScript);
        } else if (name == "ml_send"sv) {
            RunSection<TQMBSend>(name, raw.Bytes, text, inScript);
        } else if (name == "fileread"sv && fields >= 2) {
            NextFile = TagParts(args, ' ');
            NextFileLine = inScript ? LineOf(size_t(raw.Bytes.data() - ScriptText.data())) : 0;
            return;
        }
    }
}

void TQMBGeneral::RunChain(const std::string &firstFile) {
    ReadFile(firstFile);
    while (NextFile != "end") {
        const std::string next = NextFile; // reading sets NextFile anew
        const std::string askedBy = NextFileAskedBy;
        ReadFile(next, askedBy, NextFileLine);
    }
}
