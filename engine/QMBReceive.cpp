/*
 * Runs one letter from the pen friend. ReadString resets the letter to its defaults, asks for the
 * receive notice, shows the mail pages, loads the default header, executes the text and files the
 * result. TagExecute lets the base engine and LetterTag act first, then handles footer and
 * readdone.
 */
#include "QMBKernel2.h"

using namespace std::literals;

void TQMBReceive::ReadString(std::string_view text) {
    Telling.clear();
    LetterBody.clear();
    // Every letter starts from these defaults, so nothing carries over from the previous letter.
    LetterTitle = "mail";
    HeaderFile = "header.bmp";
    FooterFile = "footer.bmp";
    Host.DoSync([this] { SyncReceiveDialog(); });
    ++State.Shown;
    MailBoxDisp(true);
    SetHeader(HeaderFile);
    Execute(text);
    // Text left after the last tag is flushed here; filing before this would leave it out of the
    // body.
    DispTelling();
    FileLetter();
}

void TQMBReceive::TagExecute(std::string_view &rest, const std::string &tag) {
    TQMBEngine::TagExecute(rest, tag);
    std::string_view args;
    const std::string_view name = LetterTag(rest, tag, args);
    if (name == "footer"sv) {
        // Pending text is drawn before the footer sheet is added, so it stays above the footer.
        DispTelling();
        if (TagArgc(args, ' ') >= 1) {
            const std::string file = TagParts(args, ' ');
            CheckName(name, file);
            SetFooter(file);
        }
    } else if (name == "readdone"sv) {
        // The flag is raised before the dialog is requested, and the wait returns once a button
        // press clears it.
        State.WaitFlag = true;
        Host.DoSync([this] { SyncReadDone(); });
        WaitUntil(State.WaitFlag, false, TWait::Button);
    }
}

void TQMBReceive::SyncMailDisp() {
    Host.SetMailVisible(MailVisible);
    Host.ShowReceivePage();
}

void TQMBReceive::FileLetter() {
    // A letter without a footer tag is filed with the default footer, which reading it again loads.
    CheckName("footer", FooterFile);
    Host.DoSync([this] { SyncFileLetter(); });
}

void TQMBReceive::SyncFileLetter() {
    Host.AddReceivedLetter(LetterBody, LetterTitle, HeaderFile, FooterFile);
}

void TQMBReceive::SyncReceiveDialog() {
    Host.ShowReceiveDialog();
}
void TQMBReceive::SyncReadDone() {
    Host.ShowReadDone();
}
