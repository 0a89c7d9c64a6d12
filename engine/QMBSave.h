#pragma once

#include "QMBFolder.h"
#include "QMBHost.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

// Why a save can't be read or written: what is wrong, in words the player's box can show.
class TSaveError : public std::exception {
public:
    explicit TSaveError(std::string reason) : Reason(std::move(reason)) {}
    const char *what() const noexcept override { return Reason.c_str(); }
    std::string Reason;
};

// A filed letter as the mailbox and posted-letter pages keep it; script bytes, EUC-JP.
struct TFiledLetter {
    std::string Title, Header, Footer, Body;
    bool operator==(const TFiledLetter &) const = default;
};

struct TAlbumPicture {
    std::string Title, File;
    bool operator==(const TAlbumPicture &) const = default;
};

// What the window shows between two requests of the story, and so what one script file hands the
// next: the story asks for none of it again, so a resumed game draws it from here.
struct TScene {
    static constexpr std::uint32_t MailPages = 4;

    std::string Picture;           // on the picture screen; empty: none shown yet
    std::string MessageBackground; // the picture under the message view when the display came on
    bool MessageShow = false;      // the story's message display switch (meswinon, meswinoff)
    std::string Tune;              // the tune last asked for; empty: none
    bool MailVisible = false;      // the mail pages cover the picture screen
    std::uint32_t MailPage = 1;    // the page in front: 書斎, 郵便箱, 投函文章, アルバム
    // The page of the message views as it stands: the text drawn on it since it was last
    // cleared (script bytes with display codes), which the next message goes on from, and the
    // style it began in.
    std::string Page;
    bool Bold = false;
    bool Coloured = false;

    bool operator==(const TScene &) const = default;
};

// The player's choices of the configuration dialog that a save carries.
struct TPlayerSettings {
    // Font families, UTF-8 as the desktop names them; empty: the view's own.
    std::string EventFont, ReceivedFont, SentFont;
    bool MessageWindowOn = true;

    bool operator==(const TPlayerSettings &) const = default;
};

// Where a window's frame stood on the desktop; a window never placed yet has no place to keep.
struct TWindowPlace {
    bool Placed = false;
    std::int32_t X = 0, Y = 0;

    bool operator==(const TWindowPlace &) const = default;
};

// The player's place in a scenario: the script file the chain was about to read, the story state,
// what the pages have filed, the scene on the screen, the configuration and where the windows
// stood. Encoded in the small versioned format that docs/saving.md describes; script strings are
// kept byte for byte.
struct TSaveGame {
    static constexpr char Magic[8] = {'L', 'N', 'L', 'T', 'S', 'A', 'V', 'E'};
    static constexpr std::uint32_t Version = 2;

    // What a save may hold. Every string of a save comes from a script file or a font name, so a
    // body is held to a script file's size, and every other string to what a name can sensibly be.
    static constexpr std::uint64_t MaxSaveBytes = std::uint64_t(64) << 20;
    static constexpr std::uint32_t MaxBodyBytes = std::uint32_t(TScenarioFolder::MaxScriptBytes);
    static constexpr std::uint32_t MaxNameBytes = 4096;
    static constexpr std::uint32_t MaxParams = TStoryState::ParamCapacity; // the story's store
    static constexpr std::uint32_t MaxFiled = 10000;    // letters or pictures on one page
    static constexpr std::int32_t MaxPosition = 100000; // a window's place, in pixels either way

    std::string NextFile;
    std::vector<std::string> ParamNames;
    std::vector<std::int32_t> ParamValues; // same length as ParamNames
    std::string YouName, MeName;
    std::uint32_t RandomState = 0;
    std::vector<TFiledLetter> Received, Sent;
    std::vector<TAlbumPicture> Album;
    TScene Scene;
    TPlayerSettings Settings;
    TWindowPlace MainPlace, MessagePlace; // the frames' top left corners

    bool operator==(const TSaveGame &) const = default;

    // The story state's part of a save: parameters, names and dice. Taken on the story thread
    // between files, put back before the story starts.
    void TakeStory(const TStoryState &state);
    void PutStory(TStoryState &state) const;

    // The bytes of the save. Throws TSaveError when the state is beyond what a save may hold, so
    // that nothing is written that could not be read back.
    std::string Encode() const;
    // Reads a save; throws TSaveError naming the field that is cut short, too long or wrong.
    static TSaveGame Decode(std::string_view bytes);
    // Throws TSaveError when a file the save names may not be read from the scenario folder, or
    // the script file to go on with is not there any more.
    void CheckFolder(const TScenarioFolder &folder) const;
};
