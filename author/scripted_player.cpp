/*
 * Implements the host calls the story engines make. Each call is recorded as a readable transcript
 * line and a JSON object, and the play record Run is updated to mirror the screen. Waits are
 * answered from Drops, Rewrites and the pending Button label. PlayStory and PlaySection drive an
 * engine on the calling thread and record "end" or "error" once it returns or throws. Resume
 * restores a save and redraws its scene through the same host calls. Every line reaches Lines and
 * JsonLines through Record, under Lock.
 */
#include "scripted_player.h"

#include "QMBFolder.h"
#include "QMBKernel2.h"
#include "euc.h"
#include "json.h"

#include <memory>
#include <stdexcept>

namespace {

std::string PadName(TLetterPad pad) {
    return pad == TLetterPad::Writeing ? "writeing" : "postletter";
}

// {"type":"...", then the fields; the caller closes the object.
std::string Json(const std::string &type) {
    return "{\"type\":" + JsonString(type);
}

std::string Field(const std::string &name, const std::string &text) {
    return "," + JsonString(name) + ":" + JsonString(text);
}

// A letter or picture whose title is listed already is not filed again; the readable line keeps
// what the engines asked for, the JSON object says it changed nothing.
std::string Unfiled(bool filed) {
    return filed ? "" : ",\"filed\":false";
}

} // namespace

// Splits at the first space: the word before becomes the JSON type and the rest, if any, the text
// field. For example, "read" gives {"type":"read"} and "notice a b" gives
// {"type":"notice","text":"a b"}.
void TScriptedPlayer::Record(const std::string &line) {
    const size_t blank = line.find(' ');
    Record(line, Json(line.substr(0, blank)) +
                     (blank == std::string::npos ? "" : Field("text", line.substr(blank + 1))) +
                     "}");
}

// With KeepLines false, both vectors are cleared before each push, so they hold only the latest
// entry. JsonSink is called after the lock is released, so a sink that calls Transcript or Events
// does not block on the non-recursive mutex.
void TScriptedPlayer::Record(const std::string &line, const std::string &json) {
    {
        std::lock_guard guard(Lock);
        if (!KeepLines) {
            Lines.clear();
            JsonLines.clear();
        }
        Lines.push_back(line);
        JsonLines.push_back(json);
    }
    if (JsonSink) JsonSink(json);
}

// Returns a copy taken under the lock, so a caller can read it while another thread keeps
// recording.
std::vector<std::string> TScriptedPlayer::Transcript() const {
    std::lock_guard guard(Lock);
    return Lines;
}

std::vector<std::string> TScriptedPlayer::Events() const {
    std::lock_guard guard(Lock);
    return JsonLines;
}

// Joins the copy from Transcript, so the lock is held only while copying. A single line gets no
// newline.
std::string TScriptedPlayer::TranscriptText() const {
    std::string text;
    for (const std::string &line : Transcript())
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

// ChainEngine points at this local engine only while PlayStory runs, so StoryEngine returns null
// before and after. Ending runs before the final line on both the normal and the exception path.
void TScriptedPlayer::PlayStory(const std::string &firstFile) {
    TQMBGeneral engine(*this);
    ChainEngine = &engine;
    try {
        engine.RunChain(firstFile);
        Ending();
        Record("end");
    } catch (const std::exception &error) {
        Ending();
        Record(std::string("error ") + error.what(),
               Json("error") + Field("message", error.what()) + "}");
    }
    ChainEngine = nullptr;
}

// An unknown kind throws before any line is recorded. Exceptions from ReadString become an "error"
// line instead of propagating.
void TScriptedPlayer::PlaySection(const std::string &kind, const std::string &text) {
    std::unique_ptr<TQMBEngine> engine;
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
        Record(std::string("error ") + error.what(),
               Json("error") + Field("message", error.what()) + "}");
    }
}

// The "resume" object lists the titles of received and sent letters, each passed through Readable,
// and the album as file and title pairs. The scene is drawn only after that line, so its picture
// and tune lines follow it.
void TScriptedPlayer::Resume(const TSaveGame &save) {
    Run.Restore(save);
    const auto titles = [](const std::vector<TFiledLetter> &letters) {
        std::string list;
        for (const TFiledLetter &letter : letters)
            list += (list.empty() ? "" : ",") + JsonString(Readable(letter.Title));
        return "[" + list + "]";
    };
    std::string album;
    for (const TAlbumPicture &picture : save.Album)
        album += (album.empty() ? "" : ",") + ("{\"file\":" + JsonString(picture.File)) +
                 Field("title", Readable(picture.Title)) + "}";
    Record("resume " + save.NextFile, Json("resume") + Field("file", save.NextFile) +
                                          ",\"received\":" + titles(save.Received) + ",\"sent\":" +
                                          titles(save.Sent) + ",\"album\":[" + album + "]}");
    DrawScene(save.Scene);
}

// Because PictureShow leaves Picture unchanged when a file fails to load, a missing picture in the
// save leaves the restored Picture empty rather than stale.
void TScriptedPlayer::DrawScene(const TScene &scene) {
    // Nothing is on the screen yet: what the calls show is what the record comes to hold.
    Run.Scene.Picture.clear();
    TPlayRecord::DrawScene(*this, scene);
}

// Runs the operation at once on the caller's thread; there is no other thread to hand it to.
void TScriptedPlayer::DoSync(const std::function<void()> &operation) {
    operation();
}

// The duration is ignored. With Answers false, nothing is recorded and no flag changes, so an
// engine polling that flag keeps waiting.
void TScriptedPlayer::Sleep(TWait reason, int) {
    Run.LastWait = reason;
    if (Answers) Answer(reason);
}

TQMBGeneral *TScriptedPlayer::StoryEngine() {
    return ChainEngine;
}

// Each case records the answer and sets the state flag the engine waits on. Settle is answered
// silently.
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
        // Example: Offered holds values 1 to 8 and Drops starts with 7. Seven is the seventh
        // entry, beyond the first six, so this throws logic_error.
        if (Drops.empty()) throw std::logic_error("the player has no phrase left to drop");
        const std::int32_t value = Drops.front();
        Drops.pop_front();
        // The palette offers the first six phrases only.
        bool offered = false;
        for (size_t at = 0; at < Offered.size() && at < 6; ++at)
            offered = offered || Offered[at].first == value;
        if (!offered)
            throw std::logic_error("the palette offers no phrase of value " +
                                   std::to_string(value));
        Record("take " + std::to_string(value),
               Json("take") + ",\"value\":" + std::to_string(value) + "}");
        StoryState.SelectValue = value;
        StoryState.SelectDone = true;
        break;
    }
    case TWait::Button:
        // Button holds whatever label ShowStartWrite, ShowSendWrite or ShowReadDone last set.
        Record("press " + Button, Json("press") + Field("button", Button) + "}");
        StoryState.WaitFlag = false;
        break;
    case TWait::Settle:
        break;
    }
}

// When PictureLoads is set, it decides alone and MissingFiles is not consulted.
bool TScriptedPlayer::Loads(const std::string &file) const {
    return PictureLoads ? PictureLoads(file) : MissingFiles.count(file) == 0;
}

// Throws a script error naming the file. Paper and sheets use this, so an unloadable one aborts
// the run, while PictureShow only records a notice.
void TScriptedPlayer::LoadPicture(const std::string &file) const {
    if (!Loads(file)) throw TScriptError(file, "the picture can't be loaded");
}

void TScriptedPlayer::PictureShow(const std::string &file) {
    if (!Loads(file)) {
        // The screen keeps what it showed.
        Record("notice " + file + " がオープンできません",
               Json("picture") + Field("file", file) +
                   Field("notice", file + " がオープンできません") + "}");
        return;
    }
    Record("picture " + file, Json("picture") + Field("file", file) + "}");
    Run.Scene.Picture = file;
}

void TScriptedPlayer::MIDIPlayerRequest(const std::string &name) {
    Record("bgm " + name, Json("bgm") + Field("name", name) + "}");
    Run.Scene.Tune = name;
}

// Splits the text into pages at each Lead and Pause byte pair. A byte of 0xA1 or above advances
// two, so the second byte of a two-byte character is never tested as a lead. Example: "AB", Lead,
// Pause, "C" yields pages "AB" and "C"; a trailing pair yields a final empty page. MessageBusy
// stays true until a MessageRead answer clears it.
void TScriptedPlayer::ShowEventMessage(const std::string &text) {
    // Pages as the script breaks them with pause; the view may break a long page once more.
    std::string pages;
    const auto page = [&](size_t from, size_t to) {
        pages += (pages.empty() ? "" : ",") + JsonString(Readable(text.substr(from, to - from)));
    };
    size_t start = 0;
    for (size_t at = 0;;) {
        if (at >= text.size()) {
            page(start, text.size());
            break;
        }
        if (text[at] == QMBCode::Lead && at + 1 < text.size() && text[at + 1] == QMBCode::Pause) {
            page(start, at);
            start = at += 2;
            continue;
        }
        at += static_cast<unsigned char>(text[at]) >= 0xA1 ? 2 : 1; // characters and codes
    }
    Record("message " + Readable(text), Json("message") + ",\"pages\":[" + pages + "]}");
    StoryState.MessageBusy = true;
}

// Turning the display on copies the current Picture into MessageBackground; turning it off leaves
// the background as it was.
void TScriptedPlayer::SetMessageShow(bool on) {
    Record(on ? "message display on" : "message display off",
           Json("message display") + ",\"on\":" + (on ? "true" : "false") + "}");
    Run.Scene.MessageShow = on;
    if (on) Run.Scene.MessageBackground = Run.Scene.Picture;
}

// FileAlbum reports false when the title is already listed, and Unfiled then adds "filed":false to
// the JSON only.
void TScriptedPlayer::AddAlbum(const std::string &file, const std::string &title) {
    const bool filed = Run.FileAlbum({title, file});
    Record("album " + file + " " + Readable(title), Json("album") + Field("file", file) +
                                                        Field("title", Readable(title)) +
                                                        Unfiled(filed) + "}");
}

void TScriptedPlayer::SetMailVisible(bool visible) {
    Record(visible ? "mail pages shown" : "mail pages hidden",
           Json("mail pages") + ",\"shown\":" + (visible ? "true" : "false") + "}");
    Run.Scene.MailVisible = visible;
}

void TScriptedPlayer::ShowReceivePage() {
    Record("mailbox page", Json("mailbox page") + "}");
    // Only the mailbox page is set here, as page 1.
    Run.Scene.MailPage = 1; // 郵便箱
}

// Offered accumulates through AddItem, in order, until the next ClearItems.
void TScriptedPlayer::ClearItems() {
    Offered.clear();
}

void TScriptedPlayer::AddItem(std::int32_t value, const std::string &text) {
    Offered.emplace_back(value, text);
}

// The readable line lists every offered phrase, while the JSON lists only the first six, matching
// the check in Answer.
void TScriptedPlayer::ShowSelecter() {
    std::string line;
    std::string items;
    for (size_t at = 0; at < Offered.size(); ++at) {
        const auto &[value, text] = Offered[at];
        line += (line.empty() ? "choices " : " | ") + std::to_string(value) + " " + Readable(text);
        if (at < 6) // the palette shows six
            items += std::string(items.empty() ? "" : ",") + "{\"value\":" + std::to_string(value) +
                     Field("text", Readable(text)) + "}";
    }
    Record(line, Json("choices") + ",\"offered\":[" + items + "]}");
}

// LoadPicture runs first, so an unloadable paper throws before any line is recorded.
void TScriptedPlayer::SetPaper(TLetterPad pad, const std::string &file) {
    LoadPicture(file);
    Record(PadName(pad) + " paper " + file,
           Json("paper") + Field("pad", PadName(pad)) + Field("file", file) + "}");
}

void TScriptedPlayer::AddSheet(TLetterPad pad, const std::string &file) {
    LoadPicture(file);
    Record(PadName(pad) + " sheet " + file,
           Json("sheet") + Field("pad", PadName(pad)) + Field("file", file) + "}");
}

void TScriptedPlayer::WriteLetter(TLetterPad pad, const std::string &text) {
    Record(PadName(pad) + " write " + Readable(text),
           Json("write") + Field("pad", PadName(pad)) + Field("text", Readable(text)) + "}");
}

// These three only set the label that the next Button answer records; they record nothing
// themselves.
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
    Record("notice 郵便が届きました", Json("notice") + Field("text", "郵便が届きました") + "}");
}
void TScriptedPlayer::ShowSendDialog() {
    Record("notice 読んだら返事を書いてあげましょう",
           Json("notice") + Field("text", "読んだら返事を書いてあげましょう") + "}");
}

// Counts Rewrites down. For example, with Rewrites at 2, the first two confirmations rewrite and
// the third sends.
int TScriptedPlayer::ShowSendAccept() {
    if (Rewrites > 0) {
        --Rewrites;
        Record("confirm 書き直す", Json("confirm") + Field("button", "書き直す") + "}");
        return TQMBSend::AcceptRewrite;
    }
    Record("confirm 手紙を送る", Json("confirm") + Field("button", "手紙を送る") + "}");
    return TQMBSend::AcceptSend;
}

namespace {

// Title and body pass through Readable, while header and footer are written as given.
std::string LetterJson(const std::string &box, const std::string &body, const std::string &title,
                       const std::string &header, const std::string &footer, bool filed) {
    return Json("letter") + Field("box", box) + Field("title", Readable(title)) +
           Field("header", header) + Field("footer", footer) + Field("text", Readable(body)) +
           Unfiled(filed) + "}";
}

} // namespace

// File returns false when the title is already in Run.Received; the line is recorded either way.
void TScriptedPlayer::AddReceivedLetter(const std::string &body, const std::string &title,
                                        const std::string &header, const std::string &footer) {
    const bool filed = TPlayRecord::File(Run.Received, {title, header, footer, body});
    Record("filed mailbox " + Readable(title) + " " + header + " " + footer + ": " + Readable(body),
           LetterJson("mailbox", body, title, header, footer, filed));
}

void TScriptedPlayer::AddSentLetter(const std::string &body, const std::string &title,
                                    const std::string &header, const std::string &footer) {
    const bool filed = TPlayRecord::File(Run.Sent, {title, header, footer, body});
    Record("filed posted " + Readable(title) + " " + header + " " + footer + ": " + Readable(body),
           LetterJson("posted", body, title, header, footer, filed));
}
