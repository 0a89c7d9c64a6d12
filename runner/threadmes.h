#pragma once

#include "StoryThread.h"

#include <QThread>

#include <atomic>

#include <string>

// What the event message thread asks of the main window. Both run on the GUI thread, through the
// story's hand-over.
class TMessagePages {
public:
    virtual ~TMessagePages() = default;
    // Draws as much of the text as one page takes into both message views; gives back the rest,
    // empty when all of it was drawn.
    virtual std::string ShowPage(const std::string &text) = 0;
    // Clears both message views for the next page.
    virtual void ClearPage() = 0;
};

// The event message thread: one event message, read page by page. It draws a page through the
// hand-over, waits for the player's click, and ends after the click on the last page; the story
// thread meanwhile waits for MessageBusy to drop. It obeys the story's stop request like every
// other wait, so quitting can join it.
class TEventMessage : public QThread {
    Q_OBJECT

public:
    // The text is the window's EventText, taken when the thread is made.
    TEventMessage(TStory &story, TStoryState &state, TMessagePages &pages, std::string text,
                  QObject *parent = nullptr);
    ~TEventMessage() override;

    std::string RestText; // the part of the message not drawn yet

protected:
    void run() override;

private:
    void Execute();
    void SyncShowPage();
    void SyncClearPage();
    void WaitForClick();

    TStory &Story;
    TStoryState &State;
    TMessagePages &Pages;
    const std::string Text;
    // Set last on the thread and read after joining it, as TStory's RunEnded.
    std::atomic<bool> RunEnded{false};
};
