/*
 * Stands in for the game's front end while stories run under test. Engines call its display
 * methods, and each appends to a transcript a line telling what a player would see. When Answers
 * is set, Sleep answers each wait as a player would, setting StoryState flags and taking phrases
 * from the Drops queue. PlayStory and PlaySection start an engine and record end or the error that
 * stopped it, so a test compares the lines that result.
 */
#include "scripted_player.h"

#include "QMBKernel2.h"
#include "StoryThread.h"
#include "euc.h"

#include <stdexcept>

namespace {

std::string PadName(TLetterPad pad) {
    return pad == TLetterPad::Writeing ? "writeing" : "postletter";
}

} // namespace

void TScriptedPlayer::Record(const std::string &line) {
    // Lines is touched only under Lock, so a line recorded while a story runs can't race a
    // transcript being read.
    std::lock_guard guard(Lock);
    Lines.push_back(line);
}

std::vector<std::string> TScriptedPlayer::Transcript() const {
    std::lock_guard guard(Lock);
    // Returns a copy taken under the lock, so the caller can read it while recording goes on.
    return Lines;
}

std::string TScriptedPlayer::TranscriptText() const {
    // Joins the lines with newlines and no trailing one; an empty transcript gives an empty
    // string.
    std::string text;
    for (const std::string &line : Transcript())
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

void TScriptedPlayer::PlayStory(const std::string &firstFile) {
    // The engine lives only for this call; ChainEngine points at it while RunChain runs, so
    // StoryEngine can find it, and is cleared before it goes.
    TQMBGeneral engine(*this);
    ChainEngine = &engine;
    try {
        engine.RunChain(firstFile);
        Record("end");
    } catch (const std::exception &error) {
        // Errors become a transcript line rather than escaping, so a test sees how far the story
        // got.
        Record(std::string("error ") + error.what());
    }
    ChainEngine = nullptr;
}

void TScriptedPlayer::PlaySection(const std::string &kind, const std::string &text) {
    std::unique_ptr<TQMBEngine> engine;
    // An unknown kind throws before the try, so it reaches the caller and records nothing.
    if (kind == "event")
        engine = std::make_unique<TQMBEvent>(*this);
    else if (kind == "receive")
        engine = std::make_unique<TQMBReceive>(*this);
    else if (kind == "send")
        engine = std::make_unique<TQMBSend>(*this);
    else
        throw std::invalid_argument("no section of kind " + kind);
    engine->FileName = "test";
    try {
        engine->ReadString(text);
        Record("end");
    } catch (const std::exception &error) {
        Record(std::string("error ") + error.what());
    }
}

void TScriptedPlayer::DoSync(const std::function<void()> &operation) {
    // Without a story thread the operation runs at once on the caller's thread.
    if (Story)
        Story->DoSync(operation);
    else
        operation();
}

void TScriptedPlayer::Sleep(TWait reason, int milliseconds) {
    // The answer is given before any wait, and without a Story nothing waits at all.
    if (Answers) Answer(reason);
    if (Story) Story->Sleep(milliseconds);
}

TQMBGeneral *TScriptedPlayer::StoryEngine() {
    return Story ? Story->Engine : ChainEngine;
}

void TScriptedPlayer::Answer(TWait reason) {
    switch (reason) {
    case TWait::MessageRead:
        Record("read");
        StoryState.MessageBusy = false;
        break;
    case TWait::Click:
        Record("click");
        StoryState.ClickFlag = true;
        break;
    case TWait::Choice: {
        // A script that runs out of drops, or drops a phrase not on offer, fails by exception
        // rather than taking another.
        if (Drops.empty()) throw std::logic_error("the player has no phrase left to drop");
        const std::int32_t value = Drops.front();
        Drops.pop_front();
        // The palette offers the first six phrases only.
        bool offered = false;
        // With seven phrases of values 10 to 70 offered, a drop of 70 is refused, since only the
        // first six are checked.
        for (size_t at = 0; at < Offered.size() && at < 6; ++at)
            offered = offered || Offered[at].first == value;
        if (!offered)
            throw std::logic_error("the palette offers no phrase of value " +
                                   std::to_string(value));
        Record("take " + std::to_string(value));
        StoryState.SelectValue = value;
        StoryState.SelectDone = true;
        break;
    }
    case TWait::Button:
        // Button holds the label the last ShowStartWrite, ShowSendWrite or ShowReadDone set;
        // before any of them it is recorded empty.
        Record("press " + Button);
        StoryState.WaitFlag = false;
        break;
    case TWait::Settle:
        break;
    }
}

void TScriptedPlayer::LoadPicture(const std::string &file) const {
    // SetPaper and AddSheet call this before recording, so a missing file throws and leaves no
    // line, while PictureShow records a notice instead.
    if (MissingFiles.count(file)) throw std::runtime_error(file + ": the picture can't be loaded");
}

void TScriptedPlayer::PictureShow(const std::string &file) {
    if (MissingFiles.count(file))
        Record("notice " + file + " がオープンできません");
    else
        Record("picture " + file);
}

void TScriptedPlayer::MIDIPlayerRequest(const std::string &name) {
    Record("bgm " + name);
}

void TScriptedPlayer::ShowEventMessage(const std::string &text) {
    Record("message " + Readable(text));
    // MessageBusy stays set until Sleep answers MessageRead.
    StoryState.MessageBusy = true;
}

void TScriptedPlayer::SetMessageShow(bool on) {
    Record(on ? "message display on" : "message display off");
}

void TScriptedPlayer::AddAlbum(const std::string &file, const std::string &title) {
    Record("album " + file + " " + Readable(title));
}

void TScriptedPlayer::SetMailVisible(bool visible) {
    Record(visible ? "mail pages shown" : "mail pages hidden");
}

void TScriptedPlayer::ShowReceivePage() {
    Record("mailbox page");
}

void TScriptedPlayer::ClearItems() {
    // Offered outlives ShowSelecter until this is called, so AddItem appends to whatever was
    // offered before.
    Offered.clear();
}

void TScriptedPlayer::AddItem(std::int32_t value, const std::string &text) {
    Offered.emplace_back(value, text);
}

void TScriptedPlayer::ShowSelecter() {
    std::string line;
    for (const auto &[value, text] : Offered)
        line += (line.empty() ? "choices " : " | ") + std::to_string(value) + " " + Readable(text);
    Record(line);
}

void TScriptedPlayer::SetPaper(TLetterPad pad, const std::string &file) {
    LoadPicture(file);
    Record(PadName(pad) + " paper " + file);
}

void TScriptedPlayer::AddSheet(TLetterPad pad, const std::string &file) {
    LoadPicture(file);
    Record(PadName(pad) + " sheet " + file);
}

void TScriptedPlayer::WriteLetter(TLetterPad pad, const std::string &text) {
    Record(PadName(pad) + " write " + Readable(text));
}

void TScriptedPlayer::ShowStartWrite() {
    Button = "手紙を書く";
}
void TScriptedPlayer::ShowSendWrite() {
    Button = "手紙を送る";
}
void TScriptedPlayer::ShowReadDone() {
    Button = "読み終えたら押してください";
}
void TScriptedPlayer::ShowReceiveDialog() {
    Record("notice 郵便が届きました");
}
void TScriptedPlayer::ShowSendDialog() {
    Record("notice 読んだら返事を書いてあげましょう");
}

int TScriptedPlayer::ShowSendAccept() {
    // Each call while Rewrites is positive uses one up and asks for a rewrite; once it reaches
    // zero, every call sends.
    if (Rewrites > 0) {
        --Rewrites;
        Record("confirm 書き直す");
        return TQMBSend::AcceptRewrite;
    }
    Record("confirm 手紙を送る");
    return TQMBSend::AcceptSend;
}

void TScriptedPlayer::AddReceivedLetter(const std::string &body, const std::string &title,
                                        const std::string &header, const std::string &footer) {
    // Title and body pass through Readable, while header and footer are recorded as given.
    Record("filed mailbox " + Readable(title) + " " + header + " " + footer + ": " +
           Readable(body));
}

void TScriptedPlayer::AddSentLetter(const std::string &body, const std::string &title,
                                    const std::string &header, const std::string &footer) {
    Record("filed posted " + Readable(title) + " " + header + " " + footer + ": " + Readable(body));
}
