#include "QMBKernel2.h"

#include <memory>
#include <set>

using namespace std::literals;

namespace {

// Each section gets an engine of its own: nothing but the story state carries over between them.
template <class TSection>
void RunSection(TQMBHost &host, const std::string &fileName, const std::string &area) {
    auto section = std::make_unique<TSection>(host);
    section->FileName = fileName;
    section->ReadString(area);
}

} // namespace

void TQMBGeneral::ReadString(std::string_view text) {
    NextFile = "title.mle";
    Telling.clear();
    std::string part;
    while (!text.empty()) {
        NextParts(text, part);
        if (part.empty() || part.front() != '<') continue;
        std::string_view args = part;
        const int fields = TagArgc(args, ' ');
        const std::string name = TagParts(args, ' ');
        if (name == "ml_event"sv) {
            RunSection<TQMBEvent>(Host, FileName, TagAreaGet(text, name));
        } else if (name == "ml_receive"sv) {
            RunSection<TQMBReceive>(Host, FileName, TagAreaGet(text, name));
        } else if (name == "ml_send"sv) {
            RunSection<TQMBSend>(Host, FileName, TagAreaGet(text, name));
        } else if (name == "fileread"sv && fields >= 2) {
            NextFile = TagParts(args, ' ');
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
        ReadFile(next);
        next = NextFile; // reading the next file sets NextFile anew
    }
}
