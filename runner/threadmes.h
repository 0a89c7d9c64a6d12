#pragma once

#include "StoryThread.h"

#include <QThread>

#include <atomic>

#include <string>

// What drawing a page came to.
struct TPageRest {
    std::string Text;     // not drawn yet; empty when all of it was
    bool Waiting = false; // stopped at a wait code: after the wait, Text goes on on this page
};

// What the event message thread asks of the main window. All run on the GUI thread, through the
// story's hand-over.
class TMessagePages {
public:
    virtual ~TMessagePages() = default;
    // Draws as much of the text as one page takes into both message views, up to the first wait
    // code; gives back the rest.
    virtual TPageRest ShowPage(const std::string &text) = 0;
    // After a wait: the views that stopped at it draw on from where they stopped, up to the next
    // wait code or the page's end.
    virtual TPageRest GoOnPage(const std::string &rest) = 0;
    // Clears both message views for the next page.
    virtual void ClearPage() = 0;
    // The last page waits for the player's click, or no longer does: the wait mark shows on it
    // meanwhile, as on a page with more to come.
    virtual void ClickMark(bool on) = 0;
};

// What the event message thread waits for now.
enum class TPageWait { None, Pause, Click };

// The event message thread: one event message, read page by page. It draws a page through the
// hand-over, waits for the player's click, and ends after the click on the last page; the story
// thread meanwhile waits for MessageBusy to drop. The wait codes of a page are waited out here too,
// one pause for both views, so the GUI thread is never held. It obeys the story's stop request
// like every other wait, so quitting can join it.
class TEventMessage : public QThread {
    Q_OBJECT

public:
    // How long a wait code holds the page.
    static constexpr int WaitMilliseconds = 1000;

    // The text is the window's EventText, taken when the thread is made.
    TEventMessage(TStory &story, TStoryState &state, TMessagePages &pages, std::string text,
                  QObject *parent = nullptr);
    ~TEventMessage() override;

    std::string RestText; // the part of the message not drawn yet
    // What the thread waits for now; a test plays the player by it.
    std::atomic<TPageWait> Waits{TPageWait::None};

protected:
    void run() override;

private:
    void Execute();
    void ShowPage();
    bool Pause();
    void SyncShowPage();
    void SyncGoOnPage();
    void SyncClearPage();
    void WaitForClick();
    void WaitForLastClick();

    TStory &Story;
    TStoryState &State;
    TMessagePages &Pages;
    const std::string Text;
    bool PageWaiting = false; // the page drawn last stopped at a wait code
    // Set last on the thread and read after joining it, as TStory's RunEnded.
    std::atomic<bool> RunEnded{false};
};
