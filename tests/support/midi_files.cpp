/*
 * Assembles Standard MIDI Files from chunks: MidiChunk frames a body with its kind and big-endian
 * length, MidiHeader and MidiTrack build on it, and MidiNumber writes delta times. MidiTune,
 * MidiSilence, MidiRun and MidiCrowd make playable content. HostileMidiFiles spoils such files by
 * cutting them, overwriting length bytes or building broken events, and adds the kinds that are no
 * file of bytes; THostileMidi::MakeAt writes one case to disk through MakeHostileFile.
 */
#include "midi_files.h"

#include "midifile.h"

namespace fs = std::filesystem;

namespace {

// Writes the low bytes of value, as many as asked, most significant first; Big(6, 2) gives 00 06.
std::string Big(unsigned value, int bytes) {
    std::string out;
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
    return out;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values)
        bytes += char(value);
    return bytes;
}

// Delta 0, then the end-of-track meta event with no data; MidiTrack appends it to every track.
const std::string EndMark = Bytes({0x00, 0xFF, 0x2F, 0x00});

} // namespace

// Seven bits a byte, built from the low end, with the top bit set on every byte but the last. 96
// gives the single byte 0x60, 200 gives 0x81 0x48, and 0 still gives one byte.
std::string MidiNumber(unsigned value) {
    std::string out(1, char(value & 0x7F));
    while (value >>= 7)
        out.insert(out.begin(), char(0x80 | (value & 0x7F)));
    return out;
}

std::string MidiChunk(const std::string &kind, const std::string &body) {
    return kind + Big(unsigned(body.size()), 4) + body;
}

// The body is always 6 bytes, so the header chunk takes 14 and the first track chunk starts at
// offset 14.
std::string MidiHeader(int format, int tracks, int division) {
    return MidiChunk("MThd", Big(unsigned(format), 2) + Big(unsigned(tracks), 2) +
                                 Big(unsigned(division), 2));
}

std::string MidiTrack(const std::string &events) {
    return MidiChunk("MTrk", events + EndMark);
}

// The track lasts held + rest ticks: the rest's delta must precede some event, and MidiTrack's end
// mark follows at delta 0.
std::string MidiTune(int pitch, unsigned held, unsigned rest) {
    const std::string events = Bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}) + // 120 bpm
                               Bytes({0x00, 0xC0, 0x00, 0x00, 0x90, pitch, 100}) +
                               MidiNumber(held) + Bytes({0x80, pitch, 0}) + MidiNumber(rest) +
                               Bytes({0xFF, 0x01, 0x00}); // an empty text event ends the rest
    return MidiHeader(0, 1) + MidiTrack(events);
}

std::string MidiSilence(unsigned ticks) {
    // One delta of the given ticks before an empty text event makes a track of that length with no
    // note in it.
    return MidiHeader(0, 1) + MidiTrack(MidiNumber(ticks) + Bytes({0xFF, 0x01, 0x00}));
}

std::string MidiRun(int notes) {
    // Only the first note carries the note-on status; later ones rely on running status, one tick
    // apart, with pitches cycling from 60 to 71.
    std::string events = Bytes({0x00, 0x90, 60, 100});
    for (int note = 1; note < notes; ++note)
        events += Bytes({0x01, 60 + note % 12, 100});
    return events;
}

std::string MidiCrowd(int tracks, int notes, unsigned step) {
    std::string tune = MidiHeader(1, tracks);
    for (int track = 0; track < tracks; ++track) {
        // Channels follow the track number modulo 16, with 9 moved to 0, so tracks 9 and 25 share
        // channel 0 with tracks 0 and 16.
        const int channel = track % 16 == 9 ? 0 : track % 16;
        std::string events;
        for (int note = 0; note < notes; ++note) {
            // Pitches stay within 36 to 95, and each track starts seven higher than the one
            // before.
            const int pitch = 36 + (track * 7 + note) % 60;
            // Each note-on has delta 0 right after the previous note-off, so at step 1 each tick
            // after the first holds one off and one on per track.
            events += Bytes({0x00, 0x90 | channel, pitch, 100}) + MidiNumber(step) +
                      Bytes({0x80 | channel, pitch, 0});
        }
        tune += MidiTrack(events);
    }
    return tune;
}

void THostileMidi::MakeAt(const fs::path &file) const {
    // A HugeFile starts with the default tune and is grown past MaxMidiFileBytes; every other kind
    // uses Content.
    MakeHostileFile(file, Kind, Kind == HugeFile ? MidiTune() : Content,
                    std::uintmax_t(MaxMidiFileBytes));
}

namespace {

std::string Cut(const std::string &bytes, std::size_t length) {
    return bytes.substr(0, length);
}

std::string OneTrack(const std::string &events, int division = 96) {
    return MidiHeader(0, 1, division) + MidiTrack(events);
}

// A track chunk whose events are taken as they are, with no end mark added.
std::string Raw(const std::string &events) {
    return MidiHeader(0, 1) + MidiChunk("MTrk", events);
}

// One note at pitch 60 held 96 ticks, with no end mark, so MidiTrack can close it or Raw can leave
// it open.
const std::string Note = Bytes({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0});

} // namespace

std::vector<THostileMidi> HostileMidiFiles() {
    using M = THostileMidi;
    const std::string tune = MidiTune();
    // The header chunk is 14 bytes, so byte 21 is the low byte of the track length; the 26-byte
    // track of MidiTune() then claims 127.
    std::string lyingTrack = tune;
    lyingTrack[14 + 7] = char(0x7F); // the track's length claims far more than there is
    std::string longHeader = tune;
    // Byte 7 is the low byte of the header length, which rises from 6 to 64.
    longHeader[7] = char(0x40);
    const auto made = [](const std::string &what, M::TKind kind) {
        M file;
        file.What = what;
        file.Kind = kind;
        return file;
    };
    std::string tooManyEvents;
    // Runs MaxMidiEvents + 1 times, one more than the limit, each a three-byte program change at
    // delta 0.
    for (std::int64_t at = 0; at <= MaxMidiEvents; ++at)
        tooManyEvents += Bytes({0x00, 0xC0, 0x00});
    // The first delta becomes 1, so the events do not all fall on tick 0.
    tooManyEvents[0] = 0x01;

    // Byte cases give their Content; made leaves it empty. The cut at 10 stops inside the 14-byte
    // header, the cut at 18 keeps only the track's kind, and the case with more tracks than the
    // player takes has a header and no track at all.
    return {
        {"an empty file", M::Bytes, ""},
        {"a text file", M::Bytes, "<ml_event>not a tune</ml_event>\n"},
        {"a RIFF-wrapped MIDI file", M::Bytes, MidiChunk("RIFF", "RMIDdata" + tune)},
        {"cut in the header", M::Bytes, Cut(tune, 10)},
        {"cut in the track's chunk head", M::Bytes, Cut(tune, 18)},
        {"cut in the track", M::Bytes, Cut(tune, tune.size() - 6)},
        {"cut by its last byte", M::Bytes, Cut(tune, tune.size() - 1)},
        {"a header shorter than six bytes", M::Bytes, MidiChunk("MThd", Bytes({0, 0, 0, 1}))},
        {"a header longer than the file", M::Bytes, longHeader},
        {"a track longer than the file", M::Bytes, lyingTrack},
        {"format 3", M::Bytes, MidiHeader(3, 1) + MidiTrack(Note)},
        {"no tracks", M::Bytes, MidiHeader(1, 0)},
        {"format 0 with two tracks", M::Bytes, MidiHeader(0, 2) + MidiTrack(Note) + MidiTrack(Note)},
        {"fewer tracks than the header counts", M::Bytes, MidiHeader(1, 3) + MidiTrack(Note)},
        {"more tracks than the player takes", M::Bytes, MidiHeader(1, MaxMidiTracks + 1)},
        {"timed in SMPTE frames", M::Bytes, OneTrack(Note, 0xE728)},
        {"0 ticks a quarter note", M::Bytes, OneTrack(Note, 0)},
        {"no end mark", M::Bytes, Raw(Note)},
        {"events after the end mark", M::Bytes, Raw(Bytes({0x00, 0xFF, 0x2F, 0x00}) + Note)},
        {"an end mark with data", M::Bytes, Raw(Note + Bytes({0x00, 0xFF, 0x2F, 0x01, 0x00}))},
        {"a delta time of five bytes", M::Bytes,
         OneTrack(Bytes({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100}))},
        {"running status with no status before", M::Bytes, OneTrack(Bytes({0x00, 60, 100}))},
        {"running status after a meta event", M::Bytes,
         OneTrack(Note + Bytes({0x00, 0xFF, 0x01, 0x00, 0x00, 60, 100}))},
        {"a channel message cut by a status byte", M::Bytes,
         OneTrack(Bytes({0x00, 0x90, 60, 0x90, 60, 100}))},
        {"a realtime status byte in a track", M::Bytes, OneTrack(Note + Bytes({0x00, 0xF8}))},
        {"a system common status byte", M::Bytes, OneTrack(Note + Bytes({0x00, 0xF2, 1, 2}))},
        {"a meta event longer than its track", M::Bytes,
         Raw(Note + Bytes({0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F}))},
        {"a system exclusive message longer than its track", M::Bytes,
         Raw(Note + Bytes({0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 0xF7}))},
        {"a tempo of 0", M::Bytes, OneTrack(Bytes({0x00, 0xFF, 0x51, 0x03, 0, 0, 0}) + Note)},
        {"a tempo event of two bytes", M::Bytes,
         OneTrack(Bytes({0x00, 0xFF, 0x51, 0x02, 7, 0xA1}) + Note)},
        {"no time to play", M::Bytes, OneTrack(Bytes({0x00, 0x90, 60, 100, 0x00, 0x80, 60, 0}))},
        {"more events than the limit", M::Bytes, OneTrack(tooManyEvents)},
        // 127 tracks of 400 notes, a note a tick: 4,900 events in a tenth of a second.
        {"more events at once than the synthesizer takes", M::Bytes, MidiCrowd(127, 400, 1)},
        {"a tempo in one track that crowds another", M::Bytes,
         MidiHeader(1, 2) + MidiTrack(Bytes({0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x01})) +
             MidiTrack(MidiRun(1100))},
        made("a directory", M::Directory),
        made("a pipe, which no one writes", M::Fifo),
        made("an endless device", M::EndlessDevice),
        made("a link to nothing", M::DanglingLink),
        made("a file larger than the limit", M::HugeFile),
        made("a missing file", M::Missing),
    };
}
