#pragma once

#include "QMBHost.h"
#include "QMBSave.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

// One play-through of the story: everything a run has that outlives a single request of the
// engines. The window draws from it and the story's requests write to it, so saving, resuming and
// starting again all go through this one object: a save is its snapshot at a file start,
// resuming draws a decoded snapshot, and starting again draws a fresh record.
//
// The story state belongs to the story thread, as the engines use it; the rest is written on the
// GUI thread, inside the hand-overs, and read there.
class TPlayRecord {
public:
    TStoryState Story;
    std::vector<TFiledLetter> Received, Sent; // the mailbox's and the posted letters' lists
    std::vector<TAlbumPicture> Album;
    TScene Scene;
    TPlayerSettings Settings;

    // The snapshot taken as the chain began the file now running, once one has begun: what a save
    // holds, written again at once when the player turns saving on in the middle of a file.
    std::optional<TSaveGame> FileStart;

    // What the story's latest polling wait was for; a test plays the player by it, as a click
    // made before a wait begins does not count.
    std::atomic<TWait> LastWait{TWait::Settle};

    // Filing a letter or an album picture under its title; false, and nothing filed, when the
    // title is listed already. Titles are compared without regard to ASCII case, as names are
    // everywhere in the game.
    static bool File(std::vector<TFiledLetter> &letters, TFiledLetter letter);
    bool FileAlbum(TAlbumPicture picture);

    // The record as a save holds it, the chain about to read the file: taken between files, where
    // no section runs. The windows' places are the window's to add.
    TSaveGame Snapshot(const std::string &nextFile) const;
    // The story's part of a snapshot put into this record: the story state, the filed letters
    // and pictures, the scene and the settings. The window then draws what it holds.
    void Restore(const TSaveGame &snapshot);

    static bool SameTitle(const std::string &listed, const std::string &title);

    // The scene drawn again through the host's own calls, in the order that gives the same screen:
    // the message view's background is the screen as it was when the display came on, so that
    // picture is shown first, and a picture shown since goes around the view, not under it.
    static void DrawScene(TQMBHost &host, const TScene &scene);
};
