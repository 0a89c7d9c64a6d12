#include "threadmes.h"

#include <cstdio>
#include <utility>

TEventMessage::TEventMessage(TStory &story, TStoryState &state, TMessagePages &pages,
                             std::string text, QObject *parent)
    : QThread(parent), Story(story), State(state), Pages(pages), Text(std::move(text)) {}

TEventMessage::~TEventMessage() {
    // Deleted once it has ended, or after the owner asked the story to stop, which ends its wait.
    if (!wait(QDeadlineTimer(TStory::JoinMilliseconds))) TStory::EndUnjoinable("event message");
    (void)RunEnded.load(std::memory_order_acquire); // the thread's writes are ours now
}

void TEventMessage::run() {
    try {
        Execute();
    } catch (const TStoryStopped &) {
        // Quitting: the message is left unread.
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "lunaletta: event message: %s\n", failure.what());
    }
    RunEnded.store(true, std::memory_order_release);
}

void TEventMessage::Execute() {
    State.ClickFlag = false;
    RestText = Text;
    while (!RestText.empty()) {
        ShowPage();
        if (!RestText.empty()) {
            WaitForClick();
            Story.DoSync([this] { SyncClearPage(); });
        }
    }
    WaitForLastClick();
}

// A page with wait codes is drawn a part at a time, with one pause after each part. A click in a pause
// ends it and the page's later pauses, so the rest shows at once; it does not also turn the page.
void TEventMessage::ShowPage() {
    Story.DoSync([this] { SyncShowPage(); });
    bool hurried = false;
    while (PageWaiting) {
        if (!hurried) hurried = Pause();
        Story.DoSync([this] { SyncGoOnPage(); });
    }
}

// True when the player clicked to end it. A click just after the pause, before the rest is drawn,
// is dropped too: it was meant for the pause, not for a page the player has not seen.
bool TEventMessage::Pause() {
    Waits = TPageWait::Pause;
    Story.Sleep(WaitMilliseconds, [this] { return State.ClickFlag.load(); });
    Waits = TPageWait::None;
    return State.ClickFlag.exchange(false);
}

void TEventMessage::SyncShowPage() {
    const TPageRest rest = Pages.ShowPage(RestText);
    RestText = rest.Text;
    PageWaiting = rest.Waiting;
}

void TEventMessage::SyncGoOnPage() {
    const TPageRest rest = Pages.GoOnPage(RestText);
    RestText = rest.Text;
    PageWaiting = rest.Waiting;
}

void TEventMessage::SyncClearPage() {
    Pages.ClearPage();
}

// The last page has no mark of its own: it gets one for as long as the click is awaited, and the
// page stays as it was, as the next message may go on on it.
void TEventMessage::WaitForLastClick() {
    Story.DoSync([this] { Pages.ClickMark(true); });
    WaitForClick();
    Story.DoSync([this] { Pages.ClickMark(false); });
}

void TEventMessage::WaitForClick() {
    Waits = TPageWait::Click;
    while (!State.ClickFlag)
        Story.Sleep(TQMBEngine::PollInterval, [this] { return State.ClickFlag.load(); });
    // The wait ends before the click is taken: whoever sees the wait and no click must never see a
    // wait that already has its click, or the skipper would click again.
    Waits = TPageWait::None;
    State.ClickFlag = false;
}
