// Our reader of MIDI files: sound files of each shape are read with their counts, and every
// hostile file of the table is refused, by its bytes and by its name in a folder, quickly.

#include "midi_files.h"
#include "midifile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Events(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values)
        bytes += char(value);
    return bytes;
}

// A fresh folder, removed afterwards.
struct TFolder {
    TFolder() {
        std::string pattern = fs::temp_directory_path() / "midi-test-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        Path = pattern;
    }
    ~TFolder() { fs::remove_all(Path); }
    fs::path Path;
};

TEST(MidiFile, SoundFilesAreReadWithTheirShape) {
    struct Case {
        const char *What;
        std::string Bytes;
        int Format, Tracks;
        std::int64_t Notes;
        std::uint64_t Ticks;
        std::int64_t Crowded; // channel and system exclusive messages in the fullest tenth
    };
    const std::string twoTracks = MidiHeader(1, 2) + MidiTrack(Events({0x60, 0xFF, 0x01, 0x00})) +
                                  MidiTrack(Events({0x00, 0x90, 60, 90, 0x30, 0x80, 60, 0}));
    // Running status through notes, a note-on of velocity 0 as a note-off, a system exclusive
    // message, an unknown chunk before the track, a longer header and bytes after the tracks.
    const std::string running =
        MidiHeader(0, 1) + MidiChunk("XFIH", "anything") +
        MidiTrack(Events({0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0x91, 60, 90, 0x10, 64, 90,
                          0x10, 60, 0, 0x00, 64, 0, 0x00, 0xE1, 0x00, 0x40}));
    const std::string longHeader = MidiChunk("MThd", Events({0, 0, 0, 1, 0, 96, 9, 9})) +
                                   MidiTrack(Events({0x40, 0xC0, 0x05})) + "trailing";
    // The notes of a tempo crowd at the tempo of 120 beats a minute: a tick is 1/192 s, 20 of
    // them in the first tenth.
    const std::string steady = MidiHeader(1, 2) +
                               MidiTrack(Events({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})) +
                               MidiTrack(MidiRun(1100));
    const Case cases[] = {
        {"a held note and a rest", MidiTune(69, 96, 96), 0, 1, 1, 192, 2},
        {"silence", MidiSilence(960), 0, 1, 0, 960, 0},
        {"two tracks, the longer counting", twoTracks, 1, 2, 1, 96, 1},
        {"running status and chunks to skip", running, 0, 1, 2, 32, 3},
        {"a header longer than six bytes and bytes after the tracks", longHeader, 0, 1, 0, 64, 1},
        {"1,100 notes a tick apart", steady, 1, 2, 1100, 1099, 20},
        // Every voice in use all along, and three changes of all 127 notes in some tenths: as
        // crowded as the reader lets a tune be, near enough.
        {"127 tracks of 400 notes, one every 7 ticks", MidiCrowd(127, 400, 7), 1, 127, 50800, 2800,
         3 * 2 * 127},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.What);
        TMidiFile file;
        ASSERT_NO_THROW(file = TMidiFile::Read(test.Bytes));
        EXPECT_EQ(file.Format, test.Format);
        EXPECT_EQ(file.Tracks, test.Tracks);
        EXPECT_EQ(file.Notes, test.Notes);
        EXPECT_EQ(file.LengthTicks, test.Ticks);
        EXPECT_EQ(file.CrowdedTenth, test.Crowded);
    }
}

// A crowd is found where the tune plays it, at the tempos of all its tracks, and told with its
// time.
TEST(MidiFile, ACrowdIsRefusedWithItsTime) {
    struct Case {
        const char *What;
        std::string Bytes;
        const char *Reason;
    };
    const std::string fastest = Events({0xFF, 0x51, 0x03, 0x00, 0x00, 0x01}); // 1 us a beat
    const Case cases[] = {
        {"127 tracks changing notes every tick", MidiCrowd(127, 400, 1),
         "more than 1000 events in the tenth of a second from 0.0 s: too many for the "
         "synthesizer at once"},
        {"a fast tempo in the first track",
         MidiHeader(1, 2) + MidiTrack(Events({0x00}) + fastest) + MidiTrack(MidiRun(1100)),
         "more than 1000 events in the tenth of a second from 0.0 s: too many for the "
         "synthesizer at once"},
        // A second of the usual tempo, then the fast one: 192 ticks later.
        {"a fast tempo after a second",
         MidiHeader(1, 2) + MidiTrack(MidiNumber(192) + fastest) +
             MidiTrack(MidiNumber(192) + MidiRun(1100).substr(1)),
         "more than 1000 events in the tenth of a second from 1.0 s: too many for the "
         "synthesizer at once"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.What);
        try {
            TMidiFile::Read(test.Bytes);
            ADD_FAILURE() << "read";
        } catch (const TMidiError &error) {
            EXPECT_STREQ(error.what(), test.Reason);
        }
    }
}

TEST(MidiFile, EveryHostileFileIsRefusedByItsBytesAndByItsName) {
    TFolder folder;
    int at = 0;
    for (const THostileMidi &hostile : HostileMidiFiles()) {
        SCOPED_TRACE(hostile.What);
        if (hostile.Kind == THostileMidi::Bytes) {
            EXPECT_THROW(TMidiFile::Read(hostile.Content), TMidiError);
        }
        const fs::path file = folder.Path / ("h" + std::to_string(at++) + ".mid");
        hostile.MakeAt(file);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(ReadMidiFile(file.string()), TMidiError);
        // A pipe or a device would hold the reader for ever; a refused file takes no time.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

TEST(MidiFile, ReadByNameGivesTheBytesOfASoundFile) {
    TFolder folder;
    const std::string tune = MidiTune(72, 48, 48);
    const fs::path file = folder.Path / "曲.mid";
    std::ofstream(file, std::ios::binary) << tune;
    EXPECT_EQ(ReadMidiFile(file.string()), tune);
}

// Every cut of a sound file is refused, and none reads past the bytes it is given (the
// sanitizer builds watch that).
TEST(MidiFile, EveryCutOfASoundFileIsRefused) {
    const std::string tune = MidiHeader(1, 2) + MidiTrack(Events({0x00, 0xF0, 0x02, 0x7E, 0xF7})) +
                             MidiTrack(Events({0x00, 0x90, 60, 90, 0x81, 0x00, 60, 0}));
    ASSERT_NO_THROW(TMidiFile::Read(tune));
    for (std::size_t length = 0; length < tune.size(); ++length) {
        const std::string cut = tune.substr(0, length);
        EXPECT_THROW(TMidiFile::Read(cut), TMidiError) << length;
    }
}

} // namespace
