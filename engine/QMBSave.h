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
struct TSavedLetter {
    std::string Title, Header, Footer, Body;
    bool operator==(const TSavedLetter &) const = default;
};

struct TSavedPicture {
    std::string Title, File;
    bool operator==(const TSavedPicture &) const = default;
};

// The player's place in a scenario: the script file the chain was about to read, the story state,
// what the pages have filed and the configuration. Encoded in the small versioned format that
// docs/saving.md describes; script strings are kept byte for byte.
struct TSaveGame {
    static constexpr char Magic[8] = {'L', 'N', 'L', 'T', 'S', 'A', 'V', 'E'};
    static constexpr std::uint32_t Version = 1;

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
    std::vector<TSavedLetter> Received, Sent;
    std::vector<TSavedPicture> Album;
    // The configuration: font families (UTF-8, as the desktop names them; empty for the view's
    // default), the message-window switch, and the two windows' top left corners.
    std::string EventFont, ReceivedFont, SentFont;
    bool MessageWindowOn = true;
    std::int32_t MainX = 0, MainY = 0, MessageX = 0, MessageY = 0;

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
