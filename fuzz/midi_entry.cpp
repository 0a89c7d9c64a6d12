/*
 * Reads the input as a MIDI file; a thrown TMidiError is a refusal and counts as handled, while a
 * file the reader takes must meet every bound checked below.
 */
#include "entries.h"

#include "midifile.h"

std::string FuzzMidi(std::string_view input) {
    TMidiFile file;
    try {
        file = TMidiFile::Read(input);
    } catch (const TMidiError &) {
        return {};
    }
    // What the synthesizer is promised of a file the reader lets through.
    if (input.substr(0, 4) != "MThd") return "a file without its header was taken";
    if (file.Tracks < 1 || file.Tracks > MaxMidiTracks) return "a track count out of bounds";
    if (file.Division <= 0 || file.Division >= 0x8000) return "a division that can't be timed";
    if (file.Events < file.Tracks || file.Events > MaxMidiEvents) return "an event count out of bounds";
    // Notes must be strictly fewer than Events.
    if (file.Notes >= file.Events) return "more notes than events";
    if (file.LengthTicks == 0) return "a file that lasts no time was taken";
    return {};
}
