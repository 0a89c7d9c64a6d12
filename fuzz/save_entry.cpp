#include "entries.h"

#include "QMBSave.h"

#include <zlib.h>

namespace {

// The bytes as a save: refused with a reason, or read and then written again the same.
std::string ReadAndWriteAgain(std::string_view input) {
    TSaveGame save;
    try {
        save = TSaveGame::Decode(input);
    } catch (const TSaveError &) {
        return {}; // refused with a reason: what a damaged save should get
    }
    std::string again;
    try {
        again = save.Encode();
    } catch (const TSaveError &error) {
        return std::string("a save that was read can't be written again: ") + error.what();
    }
    // What is read is what was written: the format has one way to write each save. An older
    // version is written as the current one, which must read back as the same save.
    const bool current = input.substr(8, 4) == std::string_view(again).substr(8, 4);
    if (current && again != input)
        return "a save read and written again comes out other than it went in";
    if (!current) {
        try {
            if (!(TSaveGame::Decode(again) == save))
                return "an older save written again reads back as another save";
        } catch (const TSaveError &error) {
            return std::string("an older save written again can't be read: ") + error.what();
        }
    }
    // The story state takes it whole, within the store's slots.
    TStoryState state;
    save.PutStory(state);
    if (state.ParamNames.size() > TStoryState::ParamCapacity) return "more names than slots";
    return {};
}

// The bytes as the body of a save of this version with its checksum right: a changed byte
// otherwise stops at the checksum, and the fields behind it are never reached.
std::string Sealed(std::string_view body) {
    std::string save(TSaveGame::Magic, sizeof TSaveGame::Magic);
    const std::uint32_t checksum =
        std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef *>(body.data()), body.size()));
    for (const std::uint32_t value : {TSaveGame::Version, checksum})
        for (int at = 0; at < 4; ++at)
            save.push_back(char(value >> (8 * at) & 0xFF));
    save += body;
    return save;
}

} // namespace

std::string FuzzSave(std::string_view input) {
    std::string finding = ReadAndWriteAgain(input);
    if (finding.empty()) finding = ReadAndWriteAgain(Sealed(input));
    return finding;
}
