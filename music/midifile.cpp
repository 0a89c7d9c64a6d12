#include "midifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A read position that can't run past the end of its bytes: every take checks first.
class TCursor {
public:
    explicit TCursor(std::string_view bytes) : Rest(bytes) {}

    bool AtEnd() const { return Rest.empty(); }
    std::size_t Left() const { return Rest.size(); }

    std::string_view Take(std::size_t length, const char *what) {
        if (length > Rest.size()) throw TMidiError(std::string(what) + " runs past its end");
        const std::string_view taken = Rest.substr(0, length);
        Rest.remove_prefix(length);
        return taken;
    }
    std::uint8_t Byte(const char *what) { return std::uint8_t(Take(1, what)[0]); }
    std::uint8_t Peek() const { return std::uint8_t(Rest[0]); }
    std::uint32_t Big(std::size_t length, const char *what) {
        std::uint32_t value = 0;
        for (const char byte : Take(length, what))
            value = value << 8 | std::uint8_t(byte);
        return value;
    }
    // A variable-length quantity: seven bits a byte, at most four bytes.
    std::uint32_t Variable(const char *what) {
        std::uint32_t value = 0;
        for (int count = 0; count < 4; ++count) {
            const std::uint8_t byte = Byte(what);
            value = value << 7 | (byte & 0x7F);
            if (!(byte & 0x80)) return value;
        }
        throw TMidiError(std::string(what) + ": a number longer than four bytes");
    }

private:
    std::string_view Rest;
};

// Data bytes of a channel message, by its status's high nibble.
int DataBytes(std::uint8_t status) {
    const int kind = status >> 4;
    return kind == 0xC || kind == 0xD ? 1 : 2;
}

struct TTrackWalk {
    std::int64_t Events = 0;
    std::int64_t Notes = 0;
    std::uint64_t Ticks = 0;
};

// A change of tempo where the tune's tracks have reached the tick: microseconds a quarter note.
struct TTempo {
    std::uint64_t Tick;
    std::uint32_t Microseconds;
};

// When things happen in the whole tune, the tracks' own lists laid end to end, each in the order
// of its ticks: the ticks of the messages that reach the synthesizer and the changes of tempo.
struct TMoments {
    std::vector<std::uint64_t> Messages;
    std::vector<std::size_t> MessageRuns; // where each track's messages end
    std::vector<TTempo> Tempos;
    std::vector<std::size_t> TempoRuns;
};

// One track's events, from its first delta time to its end mark, which must close it; their
// moments are added to the tune's.
TTrackWalk WalkTrack(std::string_view body, std::int64_t eventsBefore, TMoments &moments) {
    TCursor in(body);
    TTrackWalk walk;
    std::uint8_t running = 0;
    while (true) {
        if (in.AtEnd()) throw TMidiError("a track ends without its end mark");
        walk.Ticks += in.Variable("a delta time");
        if (++walk.Events + eventsBefore > MaxMidiEvents)
            throw TMidiError("more than " + std::to_string(MaxMidiEvents) + " events");
        if (in.AtEnd()) throw TMidiError("a track ends after a delta time");
        std::uint8_t status = in.Peek();
        if (status & 0x80) {
            in.Byte("an event");
        } else {
            if (!running) throw TMidiError("a data byte with no status before it");
            status = running;
        }
        if (status < 0xF0) {
            running = status;
            std::uint8_t data[2] = {0, 0};
            for (int at = 0; at < DataBytes(status); ++at) {
                data[at] = in.Byte("a channel message");
                if (data[at] & 0x80) throw TMidiError("a channel message cut by a status byte");
            }
            if ((status >> 4) == 0x9 && data[1] > 0) ++walk.Notes;
            moments.Messages.push_back(walk.Ticks);
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            in.Take(in.Variable("a system exclusive length"), "a system exclusive message");
            moments.Messages.push_back(walk.Ticks);
        } else if (status == 0xFF) {
            running = 0;
            const std::uint8_t type = in.Byte("a meta event");
            const std::string_view data =
                in.Take(in.Variable("a meta event length"), "a meta event");
            if (type == 0x51) {
                if (data.size() != 3) throw TMidiError("a tempo event not of three bytes");
                if (data == std::string_view("\0\0\0", 3)) throw TMidiError("a tempo of 0");
                moments.Tempos.push_back(
                    {walk.Ticks, std::uint32_t(TCursor(data).Big(3, "a tempo event"))});
            } else if (type == 0x2F) {
                if (!data.empty()) throw TMidiError("an end mark with data");
                if (!in.AtEnd()) throw TMidiError("events after a track's end mark");
                moments.MessageRuns.push_back(moments.Messages.size());
                moments.TempoRuns.push_back(moments.Tempos.size());
                return walk;
            }
        } else {
            throw TMidiError("a status byte that a file may not hold");
        }
    }
}

// Lays the runs, each in order, into one list in order; of equal items the earlier run's come
// first. Runs are merged pairwise, so a tune of many tracks costs a few passes over its events.
template <typename TItem, typename TLess>
void MergeRuns(std::vector<TItem> &items, std::vector<std::size_t> ends, TLess less) {
    if (ends.size() < 2) return;
    std::vector<TItem> merged(items.size());
    while (ends.size() > 1) {
        std::vector<std::size_t> mergedEnds;
        std::size_t start = 0;
        for (std::size_t at = 0; at < ends.size(); at += 2) {
            const std::size_t middle = ends[at];
            const std::size_t end = at + 1 < ends.size() ? ends[at + 1] : middle;
            std::merge(items.begin() + std::ptrdiff_t(start),
                       items.begin() + std::ptrdiff_t(middle),
                       items.begin() + std::ptrdiff_t(middle), items.begin() + std::ptrdiff_t(end),
                       merged.begin() + std::ptrdiff_t(start), less);
            mergedEnds.push_back(end);
            start = end;
        }
        items.swap(merged);
        ends = std::move(mergedEnds);
    }
}

// The most messages in one tenth of a second of playing time, the tenths counted from the start;
// throws when one holds more than the synthesizer takes at once. The player keeps one tempo for
// all tracks, set by a tempo event in any of them, 120 beats a minute until the first.
std::int64_t FullestTenth(TMoments &moments, int division) {
    MergeRuns(moments.Messages, moments.MessageRuns, std::less<>());
    MergeRuns(moments.Tempos, moments.TempoRuns,
              [](const TTempo &one, const TTempo &other) { return one.Tick < other.Tick; });
    constexpr double Tenth = 100000; // microseconds
    // The tempo in force: from its tick, at its time.
    std::uint64_t tempoTick = 0;
    double tempoStart = 0;
    double tempo = 500000;
    std::size_t nextTempo = 0;
    // The tenth counted in, and the first tick past it at the tempo in force: most messages are
    // counted by a comparison alone.
    double tenth = -1;
    std::uint64_t pastTenth = 0;
    std::int64_t inTenth = 0, crowded = 0;
    for (const std::uint64_t tick : moments.Messages) {
        for (; nextTempo < moments.Tempos.size() && moments.Tempos[nextTempo].Tick <= tick;
             ++nextTempo) {
            const TTempo &change = moments.Tempos[nextTempo];
            tempoStart += double(change.Tick - tempoTick) * tempo / division;
            tempoTick = change.Tick;
            tempo = change.Microseconds;
            pastTenth = 0;
        }
        if (tick >= pastTenth) {
            const double at =
                std::floor((tempoStart + double(tick - tempoTick) * tempo / division) / Tenth);
            if (at != tenth) inTenth = 0;
            tenth = at;
            const double past = std::ceil(((tenth + 1) * Tenth - tempoStart) * division / tempo);
            pastTenth = std::max(tick + 1, tempoTick + std::uint64_t(std::min(past, 1e18)));
        }
        if (++inTenth > MaxMidiEventsInATenth) {
            char from[32];
            std::snprintf(from, sizeof from, "%.1f", tenth / 10);
            throw TMidiError("more than " + std::to_string(MaxMidiEventsInATenth) +
                             " events in the tenth of a second from " + from +
                             " s: too many for the synthesizer at once");
        }
        crowded = std::max(crowded, inTenth);
    }
    return crowded;
}

} // namespace

std::string MidiRefusal(const TMidiError &error) {
    return error.Unreadable ? std::string("is ") + error.what()
                            : std::string("is no MIDI file the game can play: ") + error.what();
}

TMidiFile TMidiFile::Read(std::string_view bytes) {
    if (bytes.size() > std::size_t(MaxMidiFileBytes))
        throw TMidiError("larger than " + std::to_string(MaxMidiFileBytes) + " bytes");
    TCursor in(bytes);
    if (in.Take(std::min<std::size_t>(4, in.Left()), "the header") != "MThd")
        throw TMidiError("not a Standard MIDI File (no MThd header)");
    const std::uint32_t headerLength = in.Big(4, "the header");
    if (headerLength < 6) throw TMidiError("a header shorter than six bytes");
    TCursor header(in.Take(headerLength, "the header"));
    TMidiFile file;
    file.Format = int(header.Big(2, "the header"));
    file.Tracks = int(header.Big(2, "the header"));
    file.Division = int(header.Big(2, "the header"));
    if (file.Format > 2) throw TMidiError("format " + std::to_string(file.Format) + " unknown");
    if (file.Tracks == 0) throw TMidiError("no tracks");
    if (file.Format == 0 && file.Tracks != 1) throw TMidiError("format 0 with several tracks");
    if (file.Tracks > MaxMidiTracks)
        throw TMidiError(std::to_string(file.Tracks) + " tracks, at most " +
                         std::to_string(MaxMidiTracks));
    if (file.Division & 0x8000) throw TMidiError("timed in SMPTE frames, which is not played");
    if (file.Division == 0) throw TMidiError("0 ticks per quarter note");

    // Chunks of other kinds are skipped, as a reader must; each must still lie inside the file.
    int found = 0;
    TMoments moments;
    while (found < file.Tracks) {
        if (in.AtEnd())
            throw TMidiError("holds " + std::to_string(found) + " of its " +
                             std::to_string(file.Tracks) + " tracks");
        const std::string_view kind = in.Take(4, "a chunk");
        const std::string_view body = in.Take(in.Big(4, "a chunk"), "a chunk");
        if (kind != "MTrk") continue;
        const TTrackWalk walk = WalkTrack(body, file.Events, moments);
        file.Events += walk.Events;
        file.Notes += walk.Notes;
        file.LengthTicks = std::max(file.LengthTicks, walk.Ticks);
        ++found;
    }
    if (file.LengthTicks == 0) throw TMidiError("lasts no time at all");
    file.CrowdedTenth = FullestTenth(moments, file.Division);
    return file;
}

std::string ReadMidiFile(const std::string &file) {
    // The name is opened as bytes, not through the locale: script names are EUC-JP.
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        // A link that leads nowhere is there, as the checker's listing shows it.
        if (::lstat(file.c_str(), &status) == 0) throw TMidiError("no regular file", true);
        throw TMidiError("missing", true);
    }
    if (S_ISDIR(status.st_mode)) throw TMidiError("a folder", true);
    if (!S_ISREG(status.st_mode)) throw TMidiError("no regular file", true);
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) throw TMidiError("can't be opened");
    std::string bytes;
    try {
        // Looked at again once open: the name may have been swapped for a pipe in between.
        if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
            throw TMidiError("no regular file", true);
        if (status.st_size == 0) throw TMidiError("empty");
        if (status.st_size > MaxMidiFileBytes)
            throw TMidiError("larger than " + std::to_string(MaxMidiFileBytes) + " bytes");
        bytes.resize(std::size_t(status.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t read = ::read(descriptor, bytes.data() + done, bytes.size() - done);
            if (read < 0 && errno == EINTR) continue;
            if (read < 0) throw TMidiError("can't be read");
            if (read == 0) throw TMidiError("shorter than its size");
            done += std::size_t(read);
        }
    } catch (...) {
        ::close(descriptor);
        throw;
    }
    ::close(descriptor);
    TMidiFile::Read(bytes);
    return bytes;
}
