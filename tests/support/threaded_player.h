#pragma once

#include "StoryThread.h"
#include "scripted_player.h"

// The scripted player on a real story thread: hand-overs go through the story thread to the event
// loop, and waits really sleep, so that a test sees the threads meet as in the game.
class TThreadedPlayer : public TScriptedPlayer {
public:
    TStory *Story = nullptr;

    void DoSync(const std::function<void()> &operation) override {
        if (Story)
            Story->DoSync(operation);
        else
            TScriptedPlayer::DoSync(operation);
    }
    void Sleep(TWait reason, int milliseconds) override {
        TScriptedPlayer::Sleep(reason, milliseconds);
        if (Story) Story->Sleep(milliseconds);
    }
    TQMBGeneral *StoryEngine() override {
        return Story ? Story->Engine.load() : TScriptedPlayer::StoryEngine();
    }
};
