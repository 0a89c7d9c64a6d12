#include "QMBSave.h"

#include <algorithm>
#include <cstring>

namespace {

// Walks a save from its start; every read is checked against what is left, so a cut or lying
// file throws instead of reading past its end, and a count is checked before anything is built.
class TSaveCursor {
public:
    explicit TSaveCursor(std::string_view bytes) : Rest(bytes) {}

    std::string_view Take(std::size_t length, const char *field) {
        if (length > Rest.size())
            throw TSaveError(std::string("the save ends inside ") + field + " (" +
                             std::to_string(Rest.size()) + " bytes left, " +
                             std::to_string(length) + " needed)");
        const std::string_view taken = Rest.substr(0, length);
        Rest.remove_prefix(length);
        return taken;
    }
    std::uint32_t U32(const char *field) {
        const std::string_view bytes = Take(4, field);
        std::uint32_t value = 0;
        for (int at = 3; at >= 0; --at)
            value = value << 8 | static_cast<unsigned char>(bytes[std::size_t(at)]);
        return value;
    }
    std::int32_t I32(const char *field) { return static_cast<std::int32_t>(U32(field)); }
    std::string String(const char *field, std::uint32_t limit) {
        const std::uint32_t length = U32(field);
        if (length > limit)
            throw TSaveError(std::string(field) + " holds " + std::to_string(length) +
                             " bytes, at most " + std::to_string(limit) + " are allowed");
        return std::string(Take(length, field));
    }
    // A count of entries each at least minimum bytes long: checked against the limit and against
    // the bytes left, so that no vector is sized from a number the file merely claims.
    std::uint32_t Count(const char *field, std::uint32_t limit, std::size_t minimum) {
        const std::uint32_t count = U32(field);
        if (count > limit)
            throw TSaveError(std::string(field) + " holds " + std::to_string(count) +
                             " entries, at most " + std::to_string(limit) + " are allowed");
        if (std::uint64_t(count) * minimum > Rest.size())
            throw TSaveError(std::string("the save ends inside ") + field + " (" +
                             std::to_string(count) + " entries claimed, " +
                             std::to_string(Rest.size()) + " bytes left)");
        return count;
    }
    bool AtEnd() const { return Rest.empty(); }
    std::size_t Left() const { return Rest.size(); }

private:
    std::string_view Rest;
};

void PutU32(std::string &out, std::uint32_t value) {
    for (int at = 0; at < 4; ++at)
        out.push_back(char(value >> (8 * at) & 0xFF));
}

void PutString(std::string &out, const std::string &text, const char *field, std::uint32_t limit) {
    if (text.size() > limit)
        throw TSaveError(std::string(field) + " holds " + std::to_string(text.size()) +
                         " bytes, more than the " + std::to_string(limit) + " a save may hold");
    PutU32(out, std::uint32_t(text.size()));
    out += text;
}

void PutCount(std::string &out, std::size_t count, const char *field, std::uint32_t limit) {
    if (count > limit)
        throw TSaveError(std::string(field) + " holds " + std::to_string(count) +
                         " entries, more than the " + std::to_string(limit) + " a save may hold");
    PutU32(out, std::uint32_t(count));
}

void CheckPosition(std::int32_t value, const char *field) {
    if (value < -TSaveGame::MaxPosition || value > TSaveGame::MaxPosition)
        throw TSaveError(std::string(field) + " is " + std::to_string(value) +
                         ", outside any screen");
}

} // namespace

std::string TSaveGame::Encode() const {
    if (ParamValues.size() != ParamNames.size())
        throw TSaveError("the parameter values do not match the names");
    for (std::int32_t position : {MainX, MainY, MessageX, MessageY})
        CheckPosition(position, "a window position");
    // Sized once: a save is mostly letter bodies, copied in a single pass.
    std::size_t size = 128;
    for (const std::string &name : ParamNames)
        size += 8 + name.size();
    for (const auto *letters : {&Received, &Sent})
        for (const TSavedLetter &letter : *letters)
            size += 16 + letter.Title.size() + letter.Header.size() + letter.Footer.size() +
                    letter.Body.size();
    for (const TSavedPicture &picture : Album)
        size += 8 + picture.Title.size() + picture.File.size();
    std::string out;
    out.reserve(size + NextFile.size() + YouName.size() + MeName.size() + EventFont.size() +
                ReceivedFont.size() + SentFont.size());
    out.append(Magic, sizeof Magic);
    PutU32(out, Version);
    PutString(out, NextFile, "the script file name", MaxNameBytes);
    PutCount(out, ParamNames.size(), "the parameter store", MaxParams);
    for (std::size_t at = 0; at < ParamNames.size(); ++at) {
        PutString(out, ParamNames[at], "a parameter name", MaxNameBytes);
        PutU32(out, static_cast<std::uint32_t>(ParamValues[at]));
    }
    PutString(out, YouName, "the player's name", MaxNameBytes);
    PutString(out, MeName, "the pen friend's name", MaxNameBytes);
    PutU32(out, RandomState);
    for (const auto *letters : {&Received, &Sent}) {
        PutCount(out, letters->size(), "a letter list", MaxFiled);
        for (const TSavedLetter &letter : *letters) {
            PutString(out, letter.Title, "a letter title", MaxNameBytes);
            PutString(out, letter.Header, "a header picture name", MaxNameBytes);
            PutString(out, letter.Footer, "a footer picture name", MaxNameBytes);
            PutString(out, letter.Body, "a letter body", MaxBodyBytes);
        }
    }
    PutCount(out, Album.size(), "the album", MaxFiled);
    for (const TSavedPicture &picture : Album) {
        PutString(out, picture.Title, "an album title", MaxNameBytes);
        PutString(out, picture.File, "an album picture name", MaxNameBytes);
    }
    PutString(out, EventFont, "the event font", MaxNameBytes);
    PutString(out, ReceivedFont, "the received letters' font", MaxNameBytes);
    PutString(out, SentFont, "the posted letters' font", MaxNameBytes);
    out.push_back(MessageWindowOn ? '\1' : '\0');
    for (std::int32_t position : {MainX, MainY, MessageX, MessageY})
        PutU32(out, static_cast<std::uint32_t>(position));
    if (out.size() > MaxSaveBytes)
        throw TSaveError("the save would hold " + std::to_string(out.size()) +
                         " bytes, more than the " + std::to_string(MaxSaveBytes) + " allowed");
    return out;
}

TSaveGame TSaveGame::Decode(std::string_view bytes) {
    if (bytes.size() > MaxSaveBytes)
        throw TSaveError("the save holds " + std::to_string(bytes.size()) + " bytes, at most " +
                         std::to_string(MaxSaveBytes) + " are allowed");
    TSaveCursor in(bytes);
    if (in.Take(sizeof Magic, "the mark at its head") != std::string_view(Magic, sizeof Magic))
        throw TSaveError("it is not a save of this game (wrong mark at its head)");
    const std::uint32_t version = in.U32("the version");
    if (version != Version)
        throw TSaveError("it is a save of version " + std::to_string(version) +
                         "; this game reads version " + std::to_string(Version));
    TSaveGame save;
    save.NextFile = in.String("the script file name", MaxNameBytes);
    // A parameter takes at least its name's length and its value.
    const std::uint32_t params = in.Count("the parameter store", MaxParams, 8);
    save.ParamNames.reserve(params);
    save.ParamValues.reserve(params);
    for (std::uint32_t at = 0; at < params; ++at) {
        save.ParamNames.push_back(in.String("a parameter name", MaxNameBytes));
        if (save.ParamNames.back().empty()) throw TSaveError("a parameter name is empty");
        save.ParamValues.push_back(in.I32("a parameter value"));
    }
    save.YouName = in.String("the player's name", MaxNameBytes);
    save.MeName = in.String("the pen friend's name", MaxNameBytes);
    save.RandomState = in.U32("the dice");
    for (auto *letters : {&save.Received, &save.Sent}) {
        const std::uint32_t count = in.Count("a letter list", MaxFiled, 16);
        letters->reserve(count);
        for (std::uint32_t at = 0; at < count; ++at) {
            TSavedLetter letter;
            letter.Title = in.String("a letter title", MaxNameBytes);
            letter.Header = in.String("a header picture name", MaxNameBytes);
            letter.Footer = in.String("a footer picture name", MaxNameBytes);
            letter.Body = in.String("a letter body", MaxBodyBytes);
            letters->push_back(std::move(letter));
        }
    }
    const std::uint32_t pictures = in.Count("the album", MaxFiled, 8);
    save.Album.reserve(pictures);
    for (std::uint32_t at = 0; at < pictures; ++at) {
        TSavedPicture picture;
        picture.Title = in.String("an album title", MaxNameBytes);
        picture.File = in.String("an album picture name", MaxNameBytes);
        save.Album.push_back(std::move(picture));
    }
    save.EventFont = in.String("the event font", MaxNameBytes);
    save.ReceivedFont = in.String("the received letters' font", MaxNameBytes);
    save.SentFont = in.String("the posted letters' font", MaxNameBytes);
    const char switchByte = in.Take(1, "the message-window switch")[0];
    if (switchByte != '\0' && switchByte != '\1')
        throw TSaveError("the message-window switch is neither on nor off");
    save.MessageWindowOn = switchByte == '\1';
    save.MainX = in.I32("the main window's position");
    save.MainY = in.I32("the main window's position");
    save.MessageX = in.I32("the message window's position");
    save.MessageY = in.I32("the message window's position");
    for (std::int32_t position : {save.MainX, save.MainY, save.MessageX, save.MessageY})
        CheckPosition(position, "a window position");
    if (!in.AtEnd())
        throw TSaveError("the save goes on for " + std::to_string(in.Left()) +
                         " bytes past its last field");
    return save;
}

void TSaveGame::CheckFolder(const TScenarioFolder &folder) const {
    const auto refuse = [&](const std::string &name, const char *what) {
        const std::string why = folder.Refusal(name);
        if (!why.empty()) throw TSaveError(std::string(what) + ": " + why);
    };
    if (NextFile.empty()) throw TSaveError("the save names no script file to go on with");
    refuse(NextFile, "the script file to go on with");
    for (const auto *letters : {&Received, &Sent})
        for (const TSavedLetter &letter : *letters) {
            refuse(letter.Header, "a letter's header picture");
            refuse(letter.Footer, "a letter's footer picture");
        }
    for (const TSavedPicture &picture : Album)
        refuse(picture.File, "an album picture");
    std::string why;
    if (!folder.CanOpenScript(NextFile, why))
        throw TSaveError("the script file '" + NextFile + "' to go on with can't be read: " + why);
}

void TSaveGame::TakeStory(const TStoryState &state) {
    ParamNames = state.ParamNames;
    ParamValues.assign(state.ParamValues.begin(),
                       state.ParamValues.begin() + std::ptrdiff_t(state.ParamNames.size()));
    YouName = state.YouName;
    MeName = state.MeName;
    RandomState = state.Random.SeedValue();
}

void TSaveGame::PutStory(TStoryState &state) const {
    // Decode has held the names to the store's size.
    state.ParamNames = ParamNames;
    state.ParamValues.fill(0);
    std::copy(ParamValues.begin(), ParamValues.end(), state.ParamValues.begin());
    state.YouName = YouName;
    state.MeName = MeName;
    state.Random.Seed(RandomState);
}
