// The checker's look at what a story does with its flags, parameters and text: a name read that
// nothing sets (a misspelling, usually), a value compared that nothing gives, text gathered and
// dropped, a page left empty by a pause, a letter that is never waited for.

#include "QMBLint.h"

#include "QMBKernel.h"
#include "euc.h"

#include <algorithm>
#include <limits>

// Bytes inserted, removed or changed.
size_t TQMBLint::Distance(const std::string &from, const std::string &to) {
    std::vector<size_t> row(to.size() + 1);
    for (size_t at = 0; at <= to.size(); ++at)
        row[at] = at;
    for (size_t i = 1; i <= from.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= to.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min(
                {row[j] + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[to.size()];
}

std::string TQMBLint::Nearest(const std::string &name, const std::vector<std::string> &names) {
    std::string nearest;
    size_t best = std::numeric_limits<size_t>::max();
    for (const std::string &other : names) {
        const size_t distance = Distance(name, other);
        if (distance < best) {
            best = distance;
            nearest = other;
        }
    }
    return !nearest.empty() && best <= std::max<size_t>(2, name.size() / 3) ? nearest : "";
}

namespace {

bool IsCondition(const std::string &name) {
    return name == "flagif" || name == "flagunless" || name == "parmeq" || name == "parmge" ||
           name == "parmlt";
}

} // namespace

void TQMBLint::Flow(const TFile &file, const std::string &kind, std::string_view body,
                    const TPlace &section) {
    const bool event = kind == "ml_event";
    std::optional<TPlace> gathered; // letters: text gathered and not on the paper yet
    std::optional<TPlace> pause;    // events: a pause with nothing shown after it yet
    bool readDone = false;
    std::string choice;  // inside <select NAME>: its items give NAME their values
    std::string closing; // inside an area that is not story text: the tag that ends it
    const auto shown = [&] { pause.reset(); };
    while (!body.empty()) {
        const TQMBEngine::TRawPart raw = TQMBEngine::TakePart(body);
        if (raw.Bytes.empty()) break;
        const TPlace place = At(file, raw.Bytes);
        if (!raw.IsTag()) {
            if (!choice.empty() || !closing.empty()) continue; // a phrase, a title, a name
            if (event && !FirstEventText) FirstEventText = place;
            if (!gathered) gathered = place;
            shown();
            continue;
        }
        const std::string part = TQMBEngine::Lowered(raw);
        std::string_view fields = part;
        const std::string name = TQMBEngine::TagParts(fields, ' ');
        const int argc = TQMBEngine::TagArgc(fields, ' ');
        std::vector<std::string> args;
        for (std::string_view rest = fields; args.size() < size_t(argc);)
            args.push_back(TQMBEngine::TagParts(rest, ' '));

        if (!closing.empty()) {
            if (name == closing) closing.clear();
            continue;
        }
        if (!choice.empty()) {
            const auto value =
                name == "item" && argc >= 1 ? TQMBEngine::ParseNumber(args[0]) : std::nullopt;
            if (value) Gives[choice].Ranges.push_back({*value, *value});
            if (name == "/select") choice.clear();
            continue;
        }
        if (name == "title" || name == "setyou" || name == "setme") {
            closing = "/" + name;
        } else if (name == "you" || name == "me") {
            if (!gathered) gathered = place;
            shown();
        } else if (name == "flagset" || name == "flagreset") {
            if (argc >= 1) Gives[args[0]].Ranges.push_back({name == "flagset", name == "flagset"});
        } else if (name == "parmset" && argc == 3) {
            const auto base = TQMBEngine::ParseNumber(args[1]);
            const auto range = TQMBEngine::ParseNumber(args[2]);
            if (base && range) {
                if (*range < 0)
                    Gives[args[0]].Any = true; // the dice take it as a huge range
                else
                    Gives[args[0]].Ranges.push_back(
                        {*base, std::int64_t(*base) + std::max<std::int64_t>(*range - 1, 0)});
            }
        } else if ((name == "parmadd" || name == "parmsub") && argc == 3) {
            Gives[args[0]].Any = true;
        } else if (IsCondition(name)) {
            std::optional<std::int32_t> value = name == "flagif" ? 1 : 0;
            if (name[0] != 'f') value = argc == 2 ? TQMBEngine::ParseNumber(args[1]) : std::nullopt;
            if (value && argc >= 1) Reads.push_back({name, args[0], *value, place});
        } else if (name == "select" && argc >= 1) {
            choice = args[0];
            gathered.reset(); // the text so far is shown, or written on the pad, first
            shown();
        } else if (name == "pause" && event) {
            pause = place;
        } else if (event && (name == "picture" || name == "clickwait" || name == "include")) {
            if (pause)
                Report(*pause, false,
                       "nothing to show follows <pause> before the text is shown: the player "
                       "clicks through an empty page");
            pause.reset();
        } else if (!event && name == "header" && argc >= 1) {
            if (gathered)
                Report(place, false,
                       "<header> drops the text gathered since line " +
                           std::to_string(Position(*gathered).first) +
                           ": it never reaches the paper; put <footer> before it or move the text");
            gathered.reset();
        } else if (!event && name == "footer") {
            gathered.reset();
        } else if (name == "readdone") {
            readDone = true;
        }
    }
    if (pause)
        Report(*pause, false,
               "nothing to show follows <pause> before the section ends: the player clicks "
               "through an empty page");
    if (kind == "ml_receive" && !readDone)
        Report(section, false,
               "the letter has no <readdone>: the story goes on at once, before the player has "
               "read it");
}

void TQMBLint::CheckFlow() {
    // Each name's values merged once into sorted, disjoint ranges: a story that sets and reads a
    // name many times is checked in n log n, not reads times sets.
    for (auto &[name, values] : Gives) {
        std::vector<std::pair<std::int64_t, std::int64_t>> &ranges = values.Ranges;
        std::sort(ranges.begin(), ranges.end());
        std::size_t kept = 0;
        for (const auto &range : ranges) {
            if (kept > 0 && range.first <= ranges[kept - 1].second)
                ranges[kept - 1].second = std::max(ranges[kept - 1].second, range.second);
            else
                ranges[kept++] = range;
        }
        ranges.resize(kept);
    }
    for (const TRead &read : Reads) {
        const auto given = Gives.find(read.Name);
        if (given == Gives.end()) {
            std::vector<std::string> names;
            for (const auto &[name, values] : Gives)
                names.push_back(name);
            const std::string nearest = Nearest(read.Name, names);
            Report(read.Place, false,
                   "<" + read.Tag + "> reads '" + Readable(read.Name) +
                       "', which no tag of the story sets: it is always 0" +
                       (nearest.empty() ? "" : "; did you mean '" + Readable(nearest) + "'?"));
            continue;
        }
        const TValues &values = given->second;
        if (values.Any) continue;
        // Every name starts at 0; the tags give the rest.
        std::int64_t low = 0, high = 0;
        bool equal = read.Value == 0;
        if (!values.Ranges.empty()) {
            low = std::min(low, values.Ranges.front().first);
            high = std::max(high, values.Ranges.back().second);
            // The last range that starts at or before the value is the only one that can hold it.
            const auto after = std::upper_bound(
                values.Ranges.begin(), values.Ranges.end(), read.Value,
                [](std::int64_t value, const auto &range) { return value < range.first; });
            equal = equal || (after != values.Ranges.begin() && read.Value <= (after - 1)->second);
        }
        const bool never = read.Tag == "parmeq" || read.Tag == "flagif" || read.Tag == "flagunless"
                               ? !equal
                           : read.Tag == "parmge" ? high < read.Value
                                                  : low >= read.Value; // parmlt
        if (never)
            Report(read.Place, false,
                   "<" + read.Tag + "> compares '" + Readable(read.Name) + "' with " +
                       std::to_string(read.Value) +
                       ", a value no tag of the story gives it: the area never runs");
    }
}

void TQMBLint::DropAfterEncodingErrors() {
    std::map<std::string, std::pair<int, int>> firstBad;
    for (const TFinding &finding : Findings)
        if (finding.Error && finding.Message.rfind("byte 0x", 0) == 0 &&
            !firstBad.count(finding.File))
            firstBad[finding.File] = {finding.Line, finding.Column};
    Findings.erase(std::remove_if(Findings.begin(), Findings.end(),
                                  [&](const TFinding &finding) {
                                      const auto bad = firstBad.find(finding.File);
                                      return bad != firstBad.end() &&
                                             std::make_pair(finding.Line, finding.Column) >
                                                 bad->second;
                                  }),
                   Findings.end());
}
