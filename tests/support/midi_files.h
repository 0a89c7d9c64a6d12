#pragma once

#include "hostile_file.h"

#include <filesystem>
#include <string>
#include <vector>

// Standard MIDI Files made byte by byte, so a test can hold a sound tune and every way of
// spoiling one side by side.

// A chunk: its four-letter kind, its length, its body.
std::string MidiChunk(const std::string &kind, const std::string &body);
// The header chunk; division is ticks per quarter note.
std::string MidiHeader(int format, int tracks, int division = 96);
// A track chunk around the events, with the end mark added after them.
std::string MidiTrack(const std::string &events);
// A variable-length quantity.
std::string MidiNumber(unsigned value);

// A tune of one track: a piano note of the pitch held for the ticks from the start, then a rest of
// the ticks given, at 120 beats a minute and 96 ticks a beat (a tick is 1/192 s).
std::string MidiTune(int pitch = 69, unsigned held = 96, unsigned rest = 0);
// A tune of the length with no note at all: silence that goes on playing.
std::string MidiSilence(unsigned ticks = 960);
// The events of a track, without its end mark: notes struck a tick apart, never let go.
std::string MidiRun(int notes);
// A crowded tune: the tracks play all at once, each on a channel of its own but the drums' (round
// again after the sixteenth), the notes one after another, each held for the step in ticks, at
// 120 beats a minute and 96 ticks a beat. Each tick where notes change holds two events a track.
std::string MidiCrowd(int tracks, int notes, unsigned step);

// A music file that no playing place may take: what is wrong with it, and how it is made.
struct THostileMidi {
    using TKind = THostileFileKind;
    using enum THostileFileKind;
    std::string What;
    TKind Kind = Bytes;
    std::string Content; // the file's bytes, for Kind Bytes

    void MakeAt(const std::filesystem::path &file) const;
};

// Every hostile music file the game and the checker are tested with: cut files, lying chunk
// lengths, broken events, what the synthesizer's player can't time, and names that are no
// readable file.
std::vector<THostileMidi> HostileMidiFiles();
