#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// What is wrong with a MIDI file a scenario names, in words an author can act on.
class TMidiError : public std::runtime_error {
public:
    // Unreadable: the name leads to no file that can be read (missing, a folder, a pipe), as
    // against a file whose bytes are refused.
    explicit TMidiError(const std::string &what, bool unreadable = false)
        : std::runtime_error(what), Unreadable(unreadable) {}
    bool Unreadable;
};

// Why the game does not play a music file, after the file's name, as the game's box and the
// checker both say it: "is missing", "is a folder", "is no regular file", or "is no MIDI file the
// game can play: " and what the reader found.
std::string MidiRefusal(const TMidiError &error);

// Limits of one music file. A scenario's tune is a few kilobytes; 4 MiB leaves room for any
// Standard MIDI File a scenario means while bounding the time the check takes. The synthesizer's
// player takes at most 128 tracks and keeps every event in memory, about 40 bytes each.
constexpr std::int64_t MaxMidiFileBytes = 4 << 20;
constexpr int MaxMidiTracks = 128;
constexpr std::int64_t MaxMidiEvents = 1 << 19;
// The synthesizer's player hands the synthesizer every event that falls in one block of sound
// (64 frames) before the block is rendered, and each costs a scan of the voices: a crowd of events
// at one moment holds the sound, and the program's quitting, for as long as they take. So a tune
// holds at most this many channel and system exclusive messages in each tenth of a second of its
// playing time (counted from its start, at its tempos): any block then takes a few milliseconds.
constexpr std::int64_t MaxMidiEventsInATenth = 1000;

// The shape of a Standard MIDI File as our own reader found it, walked event by event before
// the synthesizer sees a byte: chunks that lie inside the file, a header the synthesizer's player
// can time (ticks per quarter note, not SMPTE frames), every event whole, running status only
// after a channel message, no status byte that a file may not hold, no tempo of 0, each track
// closed by its end mark, some time to play, so a loop of it never spins, and no tenth of a second
// more crowded than MaxMidiEventsInATenth.
struct TMidiFile {
    int Format = 0;
    int Tracks = 0;
    int Division = 0;              // ticks per quarter note
    std::int64_t Events = 0;       // in all tracks, end marks included
    std::int64_t Notes = 0;        // note-ons of a velocity above 0
    std::uint64_t LengthTicks = 0; // of the longest track
    std::int64_t CrowdedTenth = 0; // channel and system exclusive messages in the fullest tenth

    // Reads the bytes; throws TMidiError saying what is wrong.
    static TMidiFile Read(std::string_view bytes);
};

// A scenario's music file by its bare name (bytes as the script wrote them), read whole and
// checked: throws TMidiError when it is missing, is no regular file (a folder, a pipe, a device),
// is empty or larger than MaxMidiFileBytes, or fails TMidiFile::Read. Only a regular file is
// opened, without waiting, so a pipe or a device never holds the caller.
std::string ReadMidiFile(const std::string &file);
