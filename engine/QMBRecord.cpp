/*
 * Keeps the filed letters, album and scene of a play-through. It files items under titles compared
 * without regard to ASCII case, and copies the record into and out of a save. It also redraws a
 * stored scene through the host.
 */
#include "QMBRecord.h"

#include <algorithm>

bool TPlayRecord::SameTitle(const std::string &listed, const std::string &title) {
    // Different lengths can never match, so the byte loop may index both strings freely.
    if (listed.size() != title.size()) return false;
    const auto lowered = [](char byte) {
        // Only ASCII A to Z is folded; every other byte, EUC-JP ones included, must match exactly.
        // For example, "Mail" matches "mAIL".
        return byte >= 'A' && byte <= 'Z' ? char(byte + ('a' - 'A')) : byte;
    };
    for (std::size_t at = 0; at < title.size(); ++at)
        if (lowered(listed[at]) != lowered(title[at])) return false;
    return true;
}

bool TPlayRecord::File(std::vector<TFiledLetter> &letters, TFiledLetter letter) {
    const bool listed = std::any_of(letters.begin(), letters.end(), [&](const TFiledLetter &filed) {
        return SameTitle(filed.Title, letter.Title);
    });
    // A duplicate leaves the list untouched, so the first letter filed under a title is kept.
    if (listed) return false;
    letters.push_back(std::move(letter));
    return true;
}

bool TPlayRecord::FileAlbum(TAlbumPicture picture) {
    const bool listed = std::any_of(Album.begin(), Album.end(), [&](const TAlbumPicture &filed) {
        return SameTitle(filed.Title, picture.Title);
    });
    if (listed) return false;
    Album.push_back(std::move(picture));
    return true;
}

TSaveGame TPlayRecord::Snapshot(const std::string &nextFile) const {
    TSaveGame snapshot;
    snapshot.NextFile = nextFile;
    // TakeStory copies only as many values as there are names, not the whole store.
    snapshot.TakeStory(Story);
    snapshot.Received = Received;
    snapshot.Sent = Sent;
    snapshot.Album = Album;
    snapshot.Scene = Scene;
    snapshot.Settings = Settings;
    return snapshot;
}

void TPlayRecord::Restore(const TSaveGame &snapshot) {
    snapshot.PutStory(Story);
    Received = snapshot.Received;
    Sent = snapshot.Sent;
    Album = snapshot.Album;
    Scene = snapshot.Scene;
    Settings = snapshot.Settings;
}

void TPlayRecord::DrawScene(TQMBHost &host, const TScene &scene) {
    std::string shown;
    if (scene.MessageShow) {
        if (!scene.MessageBackground.empty()) host.PictureShow(shown = scene.MessageBackground);
        host.SetMessageShow(true);
    }
    if (!scene.Picture.empty() && scene.Picture != shown) host.PictureShow(scene.Picture);
    if (!scene.Tune.empty()) host.MIDIPlayerRequest(scene.Tune);
    // Visibility is set last, whether or not anything else was drawn.
    host.SetMailVisible(scene.MailVisible);
}
