#pragma once

#include "QMBHost.h"
#include "QMBRecord.h"

#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// A stand-in for the main window and for a player who answers every wait. It records what the
// engines asked for, one readable line each, in order, so that a test is a script in and a
// transcript out:
//
//   picture bg01.bmp           message こんにちは{br}またね     read
//   choices answer: 1 はい | 2 いいえ                           take 2
//   writeing paper header.bmp  writeing write 元気です。        press 手紙を送る
//   confirm 書き直す           filed posted sendmail header.bmp footer.bmp: 元気です。
//   end                        error title.mle: parmset: '1O' is not a number
//
// It runs the story on the calling thread and never sleeps; a subclass can route hand-overs and
// waits through a real story thread. Beside the readable lines it keeps the same events as JSON
// objects, one a line, which the play-tester prints.
//
// What the run owns it keeps as the game's window does, in a play record: the story state, what
// was filed (a title listed already files nothing), the scene and the settings. A save goes back
// into it whole, and its scene is drawn through the same calls as the story's.
class TScriptedPlayer : public TQMBHost {
public:
    // --- what the player will do ---
    std::deque<std::int32_t> Drops; // values of the phrases to drop, in order
    int Rewrites = 0;    // how many times to answer "書き直す" before "手紙を送る"
    bool Answers = true; // false: never click or press anything (waits last forever)
    std::set<std::string> MissingFiles; // pictures that fail to load
    // Whether a picture loads; when set, it decides instead of MissingFiles.
    std::function<bool(const std::string &)> PictureLoads;
    // Gets each JSON line as it is recorded, so that a long run can be followed as it goes.
    std::function<void(const std::string &)> JsonSink;
    // False: the transcript holds only its last line, so that a long run keeps no history.
    bool KeepLines = true;

    // --- running ---
    // Plays the story from "title.mle" to "end" on this thread; the last line is "end" or "error".
    void PlayStory(const std::string &firstFile = "title.mle");
    // Runs one section text with a fresh engine of the given kind: "event", "receive", "send".
    void PlaySection(const std::string &kind, const std::string &text);
    // Goes on from a save, before PlayStory(save.NextFile): the record as the save holds it, then,
    // after a "resume" line, its scene drawn as the game's window draws it as a run begins. For a
    // player that has played nothing yet.
    void Resume(const TSaveGame &save);

    std::vector<std::string> Transcript() const;
    std::string TranscriptText() const;      // the lines joined with '\n'
    std::vector<std::string> Events() const; // the same as JSON objects, one a line

    TPlayRecord Run;
    TStoryState &StoryState = Run.Story; // the record's, by the name the engines' tests use
    TQMBGeneral *ChainEngine = nullptr;

    // --- TQMBHost ---
    TStoryState &State() override { return Run.Story; }
    void DoSync(const std::function<void()> &operation) override;
    void Sleep(TWait reason, int milliseconds) override;
    TQMBGeneral *StoryEngine() override;
    void PictureShow(const std::string &file) override;
    void MIDIPlayerRequest(const std::string &name) override;
    void ShowEventMessage(const std::string &text) override;
    void SetMessageShow(bool on) override;
    void AddAlbum(const std::string &file, const std::string &title) override;
    void SetMailVisible(bool visible) override;
    void ShowReceivePage() override;
    void ClearItems() override;
    void AddItem(std::int32_t value, const std::string &text) override;
    void ShowSelecter() override;
    void SetPaper(TLetterPad pad, const std::string &file) override;
    void AddSheet(TLetterPad pad, const std::string &file) override;
    void WriteLetter(TLetterPad pad, const std::string &text) override;
    void ShowStartWrite() override;
    void ShowSendWrite() override;
    void ShowReadDone() override;
    void ShowReceiveDialog() override;
    void ShowSendDialog() override;
    int ShowSendAccept() override;
    void AddReceivedLetter(const std::string &body, const std::string &title,
                           const std::string &header, const std::string &footer) override;
    void AddSentLetter(const std::string &body, const std::string &title, const std::string &header,
                       const std::string &footer) override;

    void Record(const std::string &line);
    // A readable line and its JSON object.
    void Record(const std::string &line, const std::string &json);

protected:
    // Called as the run ends, before its last line ("end" or "error") is recorded.
    virtual void Ending() {}
    // The scene as the game's window draws it from a record: the message display's background,
    // the display, the screen's picture, the tune and the mail pages, through the host calls.
    // The page in view and its style are the views': a subclass with views draws them from the
    // scene. The player itself lays out no pages, so they stay in its record as restored.
    virtual void DrawScene(const TScene &scene);
    void Answer(TWait reason);
    bool Loads(const std::string &file) const;
    void LoadPicture(const std::string &file) const;

    std::vector<std::pair<std::int32_t, std::string>> Offered; // on the palette now

private:
    mutable std::mutex Lock; // the transcript is written from the story and the GUI thread
    std::vector<std::string> Lines;
    std::vector<std::string> JsonLines;
    std::string Button; // the button the story waits for
};
