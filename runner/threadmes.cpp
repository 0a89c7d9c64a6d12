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
        Story.DoSync([this] { SyncShowPage(); });
        if (!RestText.empty()) {
            WaitForClick();
            Story.DoSync([this] { SyncClearPage(); });
        }
    }
    WaitForClick();
}

void TEventMessage::SyncShowPage() {
    RestText = Pages.ShowPage(RestText);
}

void TEventMessage::SyncClearPage() {
    Pages.ClearPage();
}

void TEventMessage::WaitForClick() {
    while (!State.ClickFlag)
        Story.Sleep(TQMBEngine::PollInterval, [this] { return State.ClickFlag.load(); });
    State.ClickFlag = false;
}
