#include "entries.h"

#include "QMBSave.h"

std::string FuzzSave(std::string_view input) {
    TSaveGame save;
    try {
        save = TSaveGame::Decode(input);
    } catch (const TSaveError &) {
        return {}; // refused with a reason: what a damaged save should get
    }
    // What is read is what was written: the format has one way to write each save.
    std::string again;
    try {
        again = save.Encode();
    } catch (const TSaveError &error) {
        return std::string("a save that was read can't be written again: ") + error.what();
    }
    if (again != input) return "a save read and written again comes out other than it went in";
    // The story state takes it whole, within the store's slots.
    TStoryState state;
    save.PutStory(state);
    if (state.ParamNames.size() > TStoryState::ParamCapacity) return "more names than slots";
    return {};
}
