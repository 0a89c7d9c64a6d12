/*
 * Runs an event section of a story: ReadString clears what is being told, hides the mail box,
 * executes the text and then shows what was told. TagExecute passes every tag to the base engine
 * first, then acts on include, clickwait, meswinon and meswinoff, album and fileread. Each window
 * change is stored in a member and handed to Host.DoSync as a call to a Sync method that reads
 * that member back.
 */
#include "QMBKernel2.h"

using namespace std::literals;

void TQMBEvent::ReadString(std::string_view text) {
    Telling.clear();
    MailBoxDisp(false);
    Execute(text);
    DispTelling();
}

void TQMBEvent::TagExecute(std::string_view &rest, const std::string &tag) {
    TQMBEngine::TagExecute(rest, tag);
    std::string_view args = tag;
    const std::string_view name = TagField(args, ' ');
    const int argc = TagArgc(args, ' ');

    if (name == "include"sv) {
        // What was told before the tag is shown first, so it comes before anything the included
        // file tells.
        DispTelling();
        if (argc >= 1) {
            const std::string file = TagParts(args, ' ');
            Nested("include " + file, [&] {
                // The included file runs in a general engine of its own on the same Host, with
                // this file named as the one asking for it.
                TQMBGeneral included(Host);
                included.ReadFile(file, FileName);
            });
        }
    } else if (name == "clickwait"sv) {
        DispTelling();
        // Cleared before the mark is shown, so only a click after this tag ends the wait.
        State.ClickFlag = false;
        ClickMark(true);
        WaitUntil(State.ClickFlag, true, TWait::Click);
        ClickMark(false);
    } else if (name == "meswinon"sv || name == "meswinoff"sv) {
        MesWinDisp(name == "meswinon"sv);
    } else if (name == "album"sv) {
        if (argc == 2) {
            const std::string file = TagParts(args, ' ');
            CheckName(name, file);
            AlbumAdd(file, TagParts(args, ' '));
        }
    } else if (name == "fileread"sv) {
        if (argc >= 1) {
            if (TQMBGeneral *story = Host.StoryEngine()) {
                story->NextFile = TagParts(args, ' ');
                // The file is read once the section is over; the engine that ran the section
                // turns this into the line the error names.
                FilereadTrail = CurrentTrail();
                story->NextFileAskedBy = FileName;
                story->NextFileLine = 0;
            }
        }
    }
}

void TQMBEvent::DoMesDisp() {
    Host.ShowEventMessage(Telling);
}

void TQMBEvent::MesWinDisp(bool on) {
    MesWin = on;
    Host.DoSync([this] { SyncMesWinDisp(); });
}

void TQMBEvent::SyncMesWinDisp() {
    Host.SetMessageShow(MesWin);
}

void TQMBEvent::ClickMark(bool on) {
    ClickMarkOn = on;
    Host.DoSync([this] { SyncClickMark(); });
}

void TQMBEvent::SyncClickMark() {
    Host.ClickWaitMark(ClickMarkOn);
}

void TQMBEvent::AlbumAdd(const std::string &file, const std::string &title) {
    AlbumFile = file;
    AlbumTitle = title;
    Host.DoSync([this] { SyncAlbumAdd(); });
}

void TQMBEvent::SyncAlbumAdd() {
    Host.AddAlbum(AlbumFile, AlbumTitle);
}
