#include "QMBKernel2.h"

using namespace std::literals;

std::string_view TQMBLetter::LetterTag(std::string_view &rest, const std::string &tag,
                                       std::string_view &args) {
    args = tag;
    const std::string_view name = TagField(args, ' ');
    if (name == "header"sv) {
        // Text not shown yet is dropped, and the filed text starts again with the new sheet.
        Telling.clear();
        LetterBody.clear();
        if (TagArgc(args, ' ') >= 1) {
            const std::string file = TagParts(args, ' ');
            CheckName(name, file);
            SetHeader(file);
        }
    } else if (name == "title"sv) {
        LetterTitle = TagAreaGet(rest, name);
    }
    return name;
}

void TQMBLetter::DoMesDisp() {
    // Each flush begins a line of its own on the pad; the filed text marks where, so that the
    // letter picked from its list is drawn as the pad drew it.
    if (!LetterBody.empty()) LetterBody += {QMBCode::Lead, QMBCode::LetterLine};
    LetterBody += Telling;
    Host.WriteLetter(Pad, Telling);
}

void TQMBLetter::SetHeader(const std::string &file) {
    // The paper a section starts on is named by no tag; it is read from the folder all the same.
    CheckName("header", file);
    HeaderFile = file;
    PictureSync(file, [this] { SyncHeader(); });
}

void TQMBLetter::SyncHeader() {
    Host.SetPaper(Pad, HeaderFile);
}

void TQMBLetter::SetFooter(const std::string &file) {
    CheckName("footer", file);
    FooterFile = file;
    PictureSync(file, [this] { SyncFooter(); });
}

void TQMBLetter::SyncFooter() {
    Host.AddSheet(Pad, FooterFile);
}
