/*
 * Runs the send-letter scene: every host screen is shown through Host.DoSync by one of the Sync
 * methods, and each wait blocks until State.WaitFlag reads false. The section is executed once per
 * attempt between header and footer, and attempts repeat until the acceptance screen answers
 * AcceptSend. The letter is then filed with the header and footer pictures chosen last.
 */
#include "QMBKernel2.h"

using namespace std::literals;

void TQMBSend::ReadString(std::string_view text) {
    HeaderFile = "header.bmp";
    FooterFile = "footer.bmp";
    MailBoxDisp(true);
    Host.DoSync([this] { SyncSendDialog(); });
    ++State.Shown;

    // Rewriting puts every parameter and flag back as the section found them; names are kept.
    SavedNames = State.ParamNames;
    SavedValues = State.ParamValues;

    State.WaitFlag = true;
    Host.DoSync([this] { SyncStartWrite(); });
    WaitUntil(State.WaitFlag, false, TWait::Button);

    // Each attempt starts from the saved parameters and an empty letter, but FooterFile is not
    // reset, so a footer tag's choice carries into later attempts.
    do {
        State.ParamNames = SavedNames;
        State.ParamValues = SavedValues;
        Telling.clear();
        LetterBody.clear();
        LetterTitle = "sendmail";
        SetHeader(HeaderFile);
        Execute(text);
        DispTelling();
        SetFooter(FooterFile);

        State.WaitFlag = true;
        Host.DoSync([this] { SyncSendWrite(); });
        WaitUntil(State.WaitFlag, false, TWait::Button);
        // Any answer but AcceptSend runs the section again.
        Host.DoSync([this] { SyncSendAccept(); });
    } while (AcceptResult != AcceptSend);

    SavedNames.clear();
    FileLetter();
    CheckName("ml_send", "shuter01.bmp");
    PictureSync("shuter01.bmp", [this] { SyncShutter(); });
}

void TQMBSend::TagExecute(std::string_view &rest, const std::string &tag) {
    TQMBEngine::TagExecute(rest, tag);
    std::string_view args;
    const std::string_view name = LetterTag(rest, tag, args);
    if (name == "footer"sv) {
        DispTelling();
        // The footer is drawn when the attempt ends; the tag only chooses its picture.
        if (TagArgc(args, ' ') >= 1) {
            FooterFile = TagParts(args, ' ');
            CheckName(name, FooterFile);
        }
    }
}

void TQMBSend::FileLetter() {
    Host.DoSync([this] { SyncFileLetter(); });
}

void TQMBSend::SyncFileLetter() {
    Host.AddSentLetter(LetterBody, LetterTitle, HeaderFile, FooterFile);
}

void TQMBSend::SyncSendDialog() {
    Host.ShowSendDialog();
}
void TQMBSend::SyncStartWrite() {
    Host.ShowStartWrite();
}
void TQMBSend::SyncSendWrite() {
    Host.ShowSendWrite();
}
void TQMBSend::SyncSendAccept() {
    AcceptResult = Host.ShowSendAccept();
}
void TQMBSend::SyncShutter() {
    Host.SetPaper(TLetterPad::Writeing, "shuter01.bmp");
}
