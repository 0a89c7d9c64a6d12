// The checker's look at the scenario as a whole, once every file is read: where areas and
// includes run past the engine's nesting limit through any number of files, which rounds of the
// chain of files show nothing, and how phrases fit the palette.

#include "QMBLint.h"

#include "QMBKernel.h"
#include "QMBUtf8.h"
#include "tile_fit.h"

#include <algorithm>
#include <tuple>

void TQMBLint::CheckPhrase(const std::string &phrase, const TPlace &place) {
    // The palette shows the item's text as it stands between the tags, blanks and all.
    const int lines = TTileFit::LinesOf(phrase);
    if (lines > TTileFit::Lines)
        Report(place, false,
               "the phrase takes " + std::to_string(lines) +
                   " lines in the palette's font; a tile shows " + std::to_string(TTileFit::Lines) +
                   ", the rest is cut off");
}

void TQMBLint::CheckNesting() {
    // The engine counts areas and included files as they run; a file is entered as deep as the
    // includes that lead to it. Walked without recursion, each file at each depth once.
    const int limit = TQMBEngine::MaxNesting;
    struct TEntry {
        std::string File;
        int Depth; // levels the file is entered at
        bool Sure; // no condition on the way
    };
    // A file that includes itself is the cause of the nesting that follows: told at its
    // <include>, and the limit it runs into is not told again.
    std::set<std::string> selfIncluding;
    for (const auto &[file, sites] : Nesting)
        for (const TNestingSite &site : sites) {
            if (site.Target != file) continue;
            selfIncluding.insert(file);
            if (site.Depth == 0)
                Report(site.Place, true,
                       "<include> reads '" + file + "', the file it stands in, inside itself "
                       "again and again, until areas and included files are nested more than " +
                           std::to_string(limit) + " deep, which ends the story run",
                       true);
            else
                Report(site.Place, false,
                       "<include> reads '" + file + "', the file it stands in, inside itself: "
                       "when the conditions around it hold each time, areas and included files "
                       "are nested more than " +
                           std::to_string(limit) + " deep, which ends the story run",
                       true);
        }
    std::vector<TEntry> work;
    std::set<std::string> roots = {"title.mle"};
    for (const auto &[file, next] : Next)
        roots.insert(next.begin(), next.end());
    for (const std::string &root : roots)
        work.push_back({root, 0, true});
    std::set<std::tuple<std::string, int, bool>> seen;
    std::set<std::pair<const TFile *, std::size_t>> told;
    while (!work.empty()) {
        const TEntry entry = work.back();
        work.pop_back();
        if (!seen.insert({entry.File, entry.Depth, entry.Sure}).second) continue;
        const auto sites = Nesting.find(entry.File);
        if (sites == Nesting.end()) continue;
        // The first tag that would run one level past the limit; the run ends there.
        const TNestingSite *stop = nullptr;
        for (const TNestingSite &site : sites->second)
            if (entry.Depth + site.Depth >= limit &&
                (!stop || site.Place.Offset < stop->Place.Offset))
                stop = &site;
        for (const TNestingSite &site : sites->second)
            if (!site.Target.empty() && entry.Depth + site.Depth < limit &&
                (!stop || site.Place.Offset < stop->Place.Offset) && Files.count(site.Target))
                work.push_back(
                    {site.Target, entry.Depth + site.Depth + 1, entry.Sure && site.Depth == 0});
        if (!stop || selfIncluding.count(entry.File) ||
            !told.insert({stop->Place.File, stop->Place.Offset}).second)
            continue;
        const std::string past = "areas and included files are nested more than " +
                                 std::to_string(limit) + " deep here, which ends the story run";
        if (entry.Sure)
            Report(stop->Place, true, "<" + stop->Tag + "> goes past the limit: " + past);
        else
            Report(stop->Place, false,
                   "<" + stop->Tag +
                       "> may go past the limit: when the conditions on the way "
                       "hold, " +
                       past);
    }
}

void TQMBLint::CheckQuietRounds(const std::map<std::string, std::set<std::string>> &chain) {
    // A file that surely shows nothing leads surely to one next file: its top-level fileread, or
    // else the last fileread of its events when no condition is around it, or title.mle when it
    // has no fileread at all. Following those, a file met again is a round the
    // game ends with "came back without showing anything".
    const auto quietNext = [&](const std::string &file) -> std::string {
        if (!Files.count(file) || Shows.count(file)) return {};
        if (TopFileread.count(file))
            return TopFileread.at(file) == "end" ? "" : TopFileread.at(file);
        const auto onward = EventFilereads.find(file);
        if (onward == EventFilereads.end()) return "title.mle";
        const auto &[last, conditional] = onward->second.back();
        return conditional || last == "end" ? "" : last;
    };
    std::map<std::string, int> state; // 1 on the walk now, 2 done
    std::vector<std::vector<std::string>> rounds;
    for (const auto &[start, next] : chain) {
        std::vector<std::string> walk;
        for (std::string file = start; !file.empty() && !state[file]; file = quietNext(file)) {
            state[file] = 1;
            walk.push_back(file);
            const std::string after = quietNext(file);
            if (!after.empty() && state[after] == 1) // the walk closes a round
                rounds.emplace_back(std::find(walk.begin(), walk.end(), after), walk.end());
        }
        for (const std::string &file : walk)
            state[file] = 2;
    }
    for (const std::vector<std::string> &round : rounds) {
        const std::set<std::string> members(round.begin(), round.end());
        std::string path;
        for (const std::string &file : round)
            path += file + " -> ";
        path += round.front();
        for (const std::string &file : round) {
            // The game names the file of the round it comes back to: where the chain enters.
            bool entered = file == "title.mle";
            for (const auto &[from, next] : chain)
                entered = entered || (!members.count(from) && next.count(file));
            if (entered)
                Report(file, true,
                       "the story comes back to this file without showing anything or waiting "
                       "for the player (" +
                           path +
                           "), which ends the story run; a file that names no next file with "
                           "<fileread NAME> leads back to title.mle, and <fileread end> ends the "
                           "story");
        }
    }
}

std::set<std::string> TQMBLint::NamedByOthers() const {
    static const std::set<std::string> naming = {"fileread", "include", "picture", "album",
                                                 "header",   "footer",  "bgm"};
    std::set<std::string> named;
    for (const auto &[lower, onDisk] : Listing) {
        if (lower.size() <= 4 || lower.compare(lower.size() - 4, 4, ".mle") != 0) continue;
        std::string joined;
        const auto read = Files.find(lower);
        if (read != Files.end()) {
            joined = read->second.Joined;
        } else {
            // A file the story never reaches, read only for the names it gives.
            std::string raw, why;
            if (!Source.Refusal(onDisk).empty() || !Source.ReadScript(onDisk, raw, why)) continue;
            if (TUtf8Script::IsUtf8Script(raw)) {
                std::vector<TUtf8Script::TRefusal> refusals;
                raw = TUtf8Script::Convert(raw, refusals);
            }
            for (size_t start = 0; start < raw.size();) {
                const TQMBEngine::TFileLine line = TQMBEngine::LineAt(raw, start);
                joined.append(raw, line.First, line.Last - line.First);
                start = line.End + 1;
            }
        }
        for (std::string_view text = joined; !text.empty();) {
            const TQMBEngine::TRawPart raw = TQMBEngine::TakePart(text);
            if (raw.Bytes.empty()) break;
            if (!raw.IsTag()) continue;
            const std::string part = TQMBEngine::Lowered(raw);
            std::string_view fields = part;
            const int argc = TQMBEngine::TagArgc(fields, ' ');
            if (!naming.count(TQMBEngine::TagParts(fields, ' ')) || argc < 2) continue;
            const std::string target = TQMBEngine::TagParts(fields, ' ');
            if (target != lower) named.insert(target);
        }
    }
    return named;
}
