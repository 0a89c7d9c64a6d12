#include "QMBSave.h"

#include <zlib.h>

#include <algorithm>

namespace {

// Mark, version and (from version 2 on) the checksum of what follows.
constexpr std::size_t HeadBytes = sizeof TSaveGame::Magic + 4 + 4;

std::uint32_t Checksum(std::string_view body) {
    return std::uint32_t(
        crc32_z(crc32_z(0, Z_NULL, 0), reinterpret_cast<const Bytef *>(body.data()), body.size()));
}

// Walks a save from its start; every read is checked against what is left, so a cut or lying
// file throws instead of reading past its end, and a count is checked before anything is built.
// As the reading half of Walk it fills the save in.
class TSaveCursor {
public:
    static constexpr bool Reading = true;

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
    template <class TNumber> void Number(TNumber &value, const char *field) {
        value = static_cast<TNumber>(U32(field));
    }
    void Text(std::string &text, const char *field, std::uint32_t limit) {
        const std::uint32_t length = U32(field);
        if (length > limit)
            throw TSaveError(std::string(field) + " holds " + std::to_string(length) +
                             " bytes, at most " + std::to_string(limit) + " are allowed");
        text = std::string(Take(length, field));
    }
    void Flag(bool &value, const char *field) {
        const char byte = Take(1, field)[0];
        if (byte != '\0' && byte != '\1')
            throw TSaveError(std::string(field) + " is neither on nor off (" +
                             std::to_string(static_cast<unsigned char>(byte)) + ")");
        value = byte == '\1';
    }
    // A count of entries each at least minimum bytes long: checked against the limit and against
    // the bytes left, so that no vector is sized from a number the file merely claims.
    std::uint32_t Count(std::size_t, const char *field, std::uint32_t limit, std::size_t minimum) {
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
    template <class TEntry> void Size(std::vector<TEntry> &list, std::uint32_t count) {
        list.resize(count);
    }
    template <class TValue> void Set(TValue &target, TValue value) { target = std::move(value); }

    bool AtEnd() const { return Rest.empty(); }
    std::size_t Left() const { return Rest.size(); }
    std::string_view Remaining() const { return Rest; }

    std::uint32_t Version = TSaveGame::Version;

private:
    std::string_view Rest;
};

// The writing half of Walk: appends each field as the save holds it, refusing what is beyond a
// limit.
class TSaveOutput {
public:
    static constexpr bool Reading = false;
    static constexpr std::uint32_t Version = TSaveGame::Version;

    void U32(std::uint32_t value) {
        for (int at = 0; at < 4; ++at)
            Bytes.push_back(char(value >> (8 * at) & 0xFF));
    }
    template <class TNumber> void Number(const TNumber &value, const char *) {
        U32(static_cast<std::uint32_t>(value));
    }
    void Text(const std::string &text, const char *field, std::uint32_t limit) {
        if (text.size() > limit)
            throw TSaveError(std::string(field) + " holds " + std::to_string(text.size()) +
                             " bytes, more than the " + std::to_string(limit) + " a save may hold");
        U32(std::uint32_t(text.size()));
        Bytes += text;
    }
    void Flag(const bool &value, const char *) { Bytes.push_back(value ? '\1' : '\0'); }
    std::uint32_t Count(std::size_t count, const char *field, std::uint32_t limit, std::size_t) {
        if (count > limit)
            throw TSaveError(std::string(field) + " holds " + std::to_string(count) +
                             " entries, more than the " + std::to_string(limit) +
                             " a save may hold");
        U32(std::uint32_t(count));
        return std::uint32_t(count);
    }
    template <class TEntry> void Size(const std::vector<TEntry> &, std::uint32_t) {}
    template <class TValue> void Set(const TValue &, const TValue &) {}

    std::string Bytes;
};

void CheckPosition(std::int32_t value, const char *field) {
    if (value < -TSaveGame::MaxPosition || value > TSaveGame::MaxPosition)
        throw TSaveError(std::string(field) + " is at " + std::to_string(value) +
                         ", outside any screen");
}

// A window's place. Version 1 had no switch and wrote 0, 0 for a window never placed, so that
// place reads as not placed; version 2 writes a window not placed at 0, 0 and takes no other
// coordinates for it, so that each save has one way to be written.
template <class TArchive, class TPlace>
void WalkPlace(TArchive &archive, TPlace &place, const char *field, const char *placedField) {
    bool placed = place.Placed;
    std::int32_t x = placed ? place.X : 0, y = placed ? place.Y : 0;
    if (archive.Version >= 2) archive.Flag(placed, placedField);
    archive.Number(x, field);
    archive.Number(y, field);
    if (archive.Version < 2) placed = x != 0 || y != 0;
    if (!placed && (x != 0 || y != 0))
        throw TSaveError(std::string(field) + " is at " + std::to_string(x) + ", " +
                         std::to_string(y) + " for a window not placed");
    CheckPosition(x, field);
    CheckPosition(y, field);
    archive.Set(place, TWindowPlace{placed, x, y});
}

// Every field of a save in the order of the file, for reading (TSaveCursor fills the save in) and
// writing (TSaveOutput reads it): a field is written and read by the same line, in the version it
// arrived in, and a limit checked here holds both ways, so the game never writes a save it would
// refuse to read.
template <class TArchive, class TSave> void Walk(TArchive &archive, TSave &save) {
    archive.Text(save.NextFile, "the script file name", TSaveGame::MaxNameBytes);
    // A parameter takes at least its name's length and its value.
    const std::uint32_t params =
        archive.Count(save.ParamNames.size(), "the parameter store", TSaveGame::MaxParams, 8);
    archive.Size(save.ParamNames, params);
    archive.Size(save.ParamValues, params);
    for (std::uint32_t at = 0; at < params; ++at) {
        archive.Text(save.ParamNames[at], "a parameter name", TSaveGame::MaxNameBytes);
        if (save.ParamNames[at].empty()) throw TSaveError("a parameter name is empty");
        archive.Number(save.ParamValues[at], "a parameter value");
    }
    archive.Text(save.YouName, "the player's name", TSaveGame::MaxNameBytes);
    archive.Text(save.MeName, "the pen friend's name", TSaveGame::MaxNameBytes);
    archive.Number(save.RandomState, "the dice");
    for (auto *letters : {&save.Received, &save.Sent}) {
        const std::uint32_t count =
            archive.Count(letters->size(), "a letter list", TSaveGame::MaxFiled, 16);
        archive.Size(*letters, count);
        for (auto &letter : *letters) {
            archive.Text(letter.Title, "a letter title", TSaveGame::MaxNameBytes);
            archive.Text(letter.Header, "a header picture name", TSaveGame::MaxNameBytes);
            archive.Text(letter.Footer, "a footer picture name", TSaveGame::MaxNameBytes);
            archive.Text(letter.Body, "a letter body", TSaveGame::MaxBodyBytes);
        }
    }
    const std::uint32_t pictures =
        archive.Count(save.Album.size(), "the album", TSaveGame::MaxFiled, 8);
    archive.Size(save.Album, pictures);
    for (auto &picture : save.Album) {
        archive.Text(picture.Title, "an album title", TSaveGame::MaxNameBytes);
        archive.Text(picture.File, "an album picture name", TSaveGame::MaxNameBytes);
    }
    auto &settings = save.Settings;
    archive.Text(settings.EventFont, "the event font", TSaveGame::MaxNameBytes);
    archive.Text(settings.ReceivedFont, "the received letters' font", TSaveGame::MaxNameBytes);
    archive.Text(settings.SentFont, "the posted letters' font", TSaveGame::MaxNameBytes);
    archive.Flag(settings.MessageWindowOn, "the message-window switch");
    WalkPlace(archive, save.MainPlace, "the main window's place",
              "the main window's placed switch");
    WalkPlace(archive, save.MessagePlace, "the message window's place",
              "the message window's placed switch");
    if (archive.Version < 2) return; // a version 1 save ends here; its scene is the defaults

    auto &scene = save.Scene;
    archive.Text(scene.Picture, "the scene's picture", TSaveGame::MaxNameBytes);
    archive.Text(scene.MessageBackground, "the message view's background", TSaveGame::MaxNameBytes);
    archive.Flag(scene.MessageShow, "the message display switch");
    archive.Text(scene.Tune, "the tune", TSaveGame::MaxNameBytes);
    archive.Flag(scene.MailVisible, "the mail pages' switch");
    archive.Number(scene.MailPage, "the mail page");
    if (scene.MailPage >= TScene::MailPages)
        throw TSaveError("the mail page is " + std::to_string(scene.MailPage) +
                         "; there are only pages 0 to " + std::to_string(TScene::MailPages - 1));
    archive.Flag(scene.Bold, "the bold switch");
    archive.Flag(scene.Coloured, "the colour switch");
    archive.Text(scene.Page, "the page in view", TSaveGame::MaxBodyBytes);
}

} // namespace

std::string TSaveGame::Encode() const {
    if (ParamValues.size() != ParamNames.size())
        throw TSaveError("the parameter values do not match the names");
    // Sized once: a save is mostly letter bodies, copied in a single pass.
    std::size_t size = 256 + NextFile.size() + YouName.size() + MeName.size() +
                       Settings.EventFont.size() + Settings.ReceivedFont.size() +
                       Settings.SentFont.size() + Scene.Picture.size() +
                       Scene.MessageBackground.size() + Scene.Tune.size() + Scene.Page.size();
    for (const std::string &name : ParamNames)
        size += 8 + name.size();
    for (const auto *letters : {&Received, &Sent})
        for (const TFiledLetter &letter : *letters)
            size += 16 + letter.Title.size() + letter.Header.size() + letter.Footer.size() +
                    letter.Body.size();
    for (const TAlbumPicture &picture : Album)
        size += 8 + picture.Title.size() + picture.File.size();
    TSaveOutput out;
    out.Bytes.reserve(size);
    out.Bytes.append(Magic, sizeof Magic);
    out.U32(Version);
    out.U32(0); // the checksum, once the body is written
    Walk(out, *this);
    if (out.Bytes.size() > MaxSaveBytes)
        throw TSaveError("the save would hold " + std::to_string(out.Bytes.size()) +
                         " bytes, more than the " + std::to_string(MaxSaveBytes) + " allowed");
    const std::uint32_t checksum = Checksum(std::string_view(out.Bytes).substr(HeadBytes));
    for (std::size_t at = 0; at < 4; ++at)
        out.Bytes[HeadBytes - 4 + at] = char(checksum >> (8 * at) & 0xFF);
    return std::move(out.Bytes);
}

TSaveGame TSaveGame::Decode(std::string_view bytes) {
    if (bytes.size() > MaxSaveBytes)
        throw TSaveError("the save holds " + std::to_string(bytes.size()) + " bytes, at most " +
                         std::to_string(MaxSaveBytes) + " are allowed");
    TSaveCursor in(bytes);
    if (in.Take(sizeof Magic, "the mark at its head") != std::string_view(Magic, sizeof Magic))
        throw TSaveError("it is not a save of this game (wrong mark at its head)");
    in.Version = in.U32("the version");
    if (in.Version != 1 && in.Version != Version)
        throw TSaveError("it is a save of version " + std::to_string(in.Version) +
                         "; this game reads versions 1 and " + std::to_string(Version));
    if (in.Version >= 2) {
        // Before any field: a damaged count or length would otherwise be believed.
        const std::uint32_t checksum = in.U32("the checksum");
        if (Checksum(in.Remaining()) != checksum)
            throw TSaveError("the save is damaged: its checksum does not match what it holds");
    }
    TSaveGame save;
    Walk(in, save);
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
        for (const TFiledLetter &letter : *letters) {
            refuse(letter.Header, "a letter's header picture");
            refuse(letter.Footer, "a letter's footer picture");
        }
    for (const TAlbumPicture &picture : Album)
        refuse(picture.File, "an album picture");
    // An empty name, nothing shown or played yet, passes as it does for a letter's pictures.
    refuse(Scene.Picture, "the scene's picture");
    refuse(Scene.MessageBackground, "the message view's background");
    refuse(Scene.Tune, "the tune");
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
