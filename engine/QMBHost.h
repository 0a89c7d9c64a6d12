#pragma once

#include "QMBRandom.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TQMBGeneral;

// The story's lasting state, held by the main window and read and written by the engines. The
// parameter store and the names belong to the story thread alone; the flags are polled across
// threads and are therefore atomics.
struct TStoryState {
    static constexpr int ParamCapacity = 513;

    std::vector<std::string> ParamNames;                   // in the order of first assignment
    std::array<std::int32_t, ParamCapacity> ParamValues{}; // same position as in ParamNames

    std::string YouName = "\xA4\xA2\xA4\xCA\xA4\xBF"; // "あなた" in EUC-JP
    std::string MeName = "\xA4\xEF\xA4\xBF\xA4\xB7";  // "わたし" in EUC-JP

    std::atomic<bool> ClickFlag{false};
    std::atomic<bool> WaitFlag{false};
    std::atomic<bool> SelectDone{false};
    std::atomic<std::int32_t> SelectValue{0}; // written before SelectDone is set
    std::atomic<bool> MessageBusy{false};

    TQMBRandom Random;

    // What follows the choice being offered, lowered and joined as areas are: a play-tester tells
    // by it whether it has met this point of the story before.
    std::string SelectRest;

    // How deep areas and included files are nested right now; bounded so that a self-including
    // or absurdly nested script ends with a message instead of exhausting the stack.
    int NestingDepth = 0;

    // Counts what the player got to see or was waited for: pictures, messages, notices and waits.
    // The chain of files compares it across a round, so that a chain which only reads files (an
    // empty "title.mle", misspelled sections) ends with a message instead of spinning forever.
    std::uint64_t Shown = 0;
};

// What a polling wait of the story is waiting for. The real window only sleeps; a scripted player
// in tests uses it to know which answer is due.
enum class TWait {
    MessageRead, // MessageBusy to drop: the player clicks through an event message
    Click,       // ClickFlag for clickwait
    Choice,      // SelectDone: the player drops a phrase
    Button,      // WaitFlag to drop: write, send or read-done button
    Settle,      // the short pause after a choice
};

enum class TLetterPad { Writeing, PostLetter };

// The contract between the engines and the main window. The engines call DoSync and Sleep on the
// story thread; every other operation is called only from inside a DoSync hand-over, on the GUI
// thread. Operations that load a picture throw a TScriptError naming the picture when it can't be
// loaded, unless said otherwise; the engine adds the script file and line.
class TQMBHost {
public:
    virtual ~TQMBHost() = default;

    // --- story thread ---
    virtual TStoryState &State() = 0;
    // Runs the operation on the GUI thread and returns when it has run; an exception thrown
    // there is thrown again here. Throws TStoryStopped once a stop has been requested.
    virtual void DoSync(const std::function<void()> &operation) = 0;
    // One step of a polling wait. Throws TStoryStopped once a stop has been requested.
    virtual void Sleep(TWait reason, int milliseconds) = 0;
    // The story thread's title engine, whose NextFile the event engine's fileread sets; null
    // when no story chain is running (a section run on its own).
    virtual TQMBGeneral *StoryEngine() = 0;
    // True once the program has asked the story to stop; the chain looks between files, where no
    // wait or hand-over would notice.
    virtual bool StopRequested() { return false; }
    // Notes for authors' tools, which the window ignores: a script file has been read, and a
    // section of it ("ml_event", "ml_receive", "ml_send") that starts at the line begins to run.
    virtual void ScriptFileRead(const std::string &) {}
    // The chain is about to read the file: the story state is whole, no section runs. Called on
    // the story thread; the window keeps the player's place here when saving is on.
    virtual void ChainFileStarting(const std::string &) {}
    virtual void SectionStarted(const std::string &, int, const std::string &) {}
    // And, when a tool wants it, the line of each conditional area that ran in a section of the
    // file, told as the section ends.
    virtual bool AreasWanted() const { return false; }
    virtual void AreaRan(const std::string &, int) {}

    // --- GUI thread: the picture screen, music and event messages ---
    // Shows the picture on the screen; a picture that can't be loaded is reported to the player
    // by the window itself and the story goes on (no throw).
    virtual void PictureShow(const std::string &file) = 0;
    virtual void MIDIPlayerRequest(const std::string &name) = 0;
    // Starts showing an event message; sets MessageBusy before it returns.
    virtual void ShowEventMessage(const std::string &text) = 0;
    virtual void SetMessageShow(bool on) = 0;
    // The story waits for a click on the page in view ("clickwait"), or no longer does: the
    // message views show the wait mark meanwhile.
    virtual void ClickWaitMark(bool) {}
    virtual void AddAlbum(const std::string &file, const std::string &title) = 0;

    // --- GUI thread: the mail pages ---
    virtual void SetMailVisible(bool visible) = 0;
    virtual void ShowReceivePage() = 0; // makes the mailbox page the active one

    // --- GUI thread: the choice palette ---
    virtual void ClearItems() = 0;
    virtual void AddItem(std::int32_t value, const std::string &text) = 0;
    virtual void ShowSelecter() = 0;

    // --- GUI thread: the letter pads ---
    virtual void SetPaper(TLetterPad pad, const std::string &file) = 0;
    virtual void AddSheet(TLetterPad pad, const std::string &file) = 0;
    virtual void WriteLetter(TLetterPad pad, const std::string &text) = 0;

    // --- GUI thread: buttons the story waits for; each clears WaitFlag when pressed ---
    virtual void ShowStartWrite() = 0; // "手紙を書く"
    virtual void ShowSendWrite() = 0;  // "手紙を送る"
    virtual void ShowReadDone() = 0;   // "読み終えたら押してください"

    // --- GUI thread: modal dialogs; each returns when the player has closed it ---
    virtual void ShowReceiveDialog() = 0; // "郵便が届きました"
    virtual void ShowSendDialog() = 0;    // "読んだら返事を書いてあげましょう"
    // "手紙の内容はこれでよろしいですか": 1 after "手紙を送る", 6 after "書き直す".
    virtual int ShowSendAccept() = 0;

    // --- GUI thread: filing letters; a title that is listed already changes nothing ---
    virtual void AddReceivedLetter(const std::string &body, const std::string &title,
                                   const std::string &header, const std::string &footer) = 0;
    virtual void AddSentLetter(const std::string &body, const std::string &title,
                               const std::string &header, const std::string &footer) = 0;
};
