#include "QMBKernel2.h"

using namespace std::literals;

#include <memory>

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
    ReadFile(firstFile);
    while (NextFile != "end") {
        const std::string next = NextFile; // reading sets NextFile anew
        ReadFile(next);
    }
}
