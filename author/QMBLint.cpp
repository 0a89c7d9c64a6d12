/*
 * Checks a scenario folder against what the game will do with it and collects findings, each a
 * file, line, column, severity and message. Check lists the folder under lowercased names, queues
 * title.mle, and takes each queued script through CheckBytes, Join and TopLevel in turn. TopLevel
 * and Section walk sections and their areas, and each fileread or include they meet queues one
 * more script through ScriptFile, so the queue grows while it is drained. They fill shared records
 * of names, uses, areas, titles and links between files, which the checks after the queue read.
 * Join must run on a file before a place in it is told right, since Position maps joined offsets
 * back through the starts Join keeps.
 */
#include "QMBLint.h"

#include "QMBKernel.h"
#include "QMBUtf8.h"
#include "bitmap.h"
#include "euc.h"
#include "json.h"
#include "midifile.h"

#include <QImage>

#include <algorithm>
#include <tuple>

using namespace std::literals;

namespace {

// True for the bytes 0xA1 to 0xFE, which are taken as the first of a two-byte character: the walks
// below step over two bytes and count one column for it.
bool IsLead(unsigned char byte) {
    return byte >= 0xA1 && byte <= 0xFE;
}

// What a tag needs to do anything: its argument count (exact or at least), and which of its
// arguments must be numbers (1-based).
struct TTagRule {
    std::string_view Name;
    // Without Exact this is a minimum, so a tag such as picture takes extra arguments without a
    // finding.
    int Arguments;
    bool Exact;
    // Section reads args[index - 1] for each of these, which is in range only because the argument
    // count has already passed the check, as with parmset's 3 exact arguments and indices 2 and 3.
    std::vector<int> Numbers;
};

// Tags that every section kind understands; the list is built once, on the first call, and the
// same one is returned ever after.
const std::vector<TTagRule> &CommonTags() {
    static const std::vector<TTagRule> rules = {
        {"br", 0, false, {}},         {"p", 0, false, {}},          {"w", 0, false, {}},
        {"pause", 0, false, {}},      {"b", 0, false, {}},          {"/b", 0, false, {}},
        {"col", 0, false, {}},        {"/col", 0, false, {}},       {"picture", 1, false, {}},
        {"bgm", 1, false, {}},        {"select", 1, false, {}},     {"you", 0, false, {}},
        {"me", 0, false, {}},         {"setyou", 0, false, {}},     {"setme", 0, false, {}},
        {"flagset", 1, false, {}},    {"flagreset", 1, false, {}},  {"flagif", 1, false, {}},
        {"flagunless", 1, false, {}}, {"parmset", 3, true, {2, 3}}, {"parmadd", 3, true, {2, 3}},
        {"parmsub", 3, true, {2, 3}}, {"parmeq", 2, true, {2}},     {"parmge", 2, true, {2}},
        {"parmlt", 2, true, {2}},
    };
    return rules;
}

// Tags that only one section kind understands; the keys are also the only tags TopLevel takes as a
// section's start, and Section looks its kind up here with at(), so kind must be one of them.
const std::map<std::string, std::vector<TTagRule>> &SectionTags() {
    static const std::map<std::string, std::vector<TTagRule>> rules = {
        {"ml_event",
         {{"include", 1, false, {}},
          {"clickwait", 0, false, {}},
          {"meswinon", 0, false, {}},
          {"meswinoff", 0, false, {}},
          {"album", 2, true, {}},
          {"fileread", 1, false, {}}}},
        {"ml_receive",
         {{"header", 0, false, {}},
          {"footer", 0, false, {}},
          {"title", 0, false, {}},
          {"readdone", 0, false, {}}}},
        {"ml_send", {{"header", 0, false, {}}, {"footer", 0, false, {}}, {"title", 0, false, {}}}},
    };
    return rules;
}

// A linear search returning the first rule of that name, or nullptr when none has it.
const TTagRule *FindRule(const std::vector<TTagRule> &rules, std::string_view name) {
    for (const TTagRule &rule : rules)
        if (rule.Name == name) return &rule;
    return nullptr;
}

// Keeps findings short: at most the first 60 bytes, made readable, with "…" added only when
// something was cut, so a 75-byte tag shows 60 bytes and the mark.
std::string Shown(std::string_view bytes) {
    std::string text = Readable(std::string(bytes.substr(0, 60)));
    return bytes.size() > 60 ? text + "…" : text;
}

// Tests the whole buffer as Shift_JIS: ASCII and 0xA1–0xDF stand alone, 0x81–0x9F and 0xE0–0xFC
// need a following byte in 0x40–0xFC other than 0x7F, and any other byte, or a lead byte at the
// very end, fails it. It only decides whether CheckBytes adds its hint.
bool ValidShiftJis(const std::string &raw) {
    for (size_t at = 0; at < raw.size();) {
        const auto byte = static_cast<unsigned char>(raw[at]);
        if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF)) {
            ++at;
            continue;
        }
        if (!((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) ||
            at + 1 >= raw.size())
            return false;
        const auto trail = static_cast<unsigned char>(raw[at + 1]);
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
        at += 2;
    }
    return true;
}

} // namespace

// Folder is used for paths and the listing, Source for reading scripts and judging names; both
// start from the same folder.
TQMBLint::TQMBLint(std::filesystem::path folder) : Folder(folder), Source(std::move(folder)) {}

// A place is an offset into a file's joined text; Position turns it into the raw line and column.
// A true cause sorts the finding ahead of all others in Check.
void TQMBLint::Report(const TPlace &place, bool error, const std::string &message, bool cause) {
    const auto [line, column] = Position(place);
    Findings.push_back({place.File->Name, line, column, error, message, cause});
}

void TQMBLint::Report(const std::string &file, bool error, const std::string &message) {
    Findings.push_back({file, 1, 1, error, message});
}

std::pair<int, int> TQMBLint::Position(const TPlace &place) const {
    const TFile &file = *place.File;
    if (file.LineStarts.empty()) return {1, 1};
    const auto after =
        std::upper_bound(file.LineStarts.begin(), file.LineStarts.end(), place.Offset);
    const size_t line = size_t(std::max<std::ptrdiff_t>(1, after - file.LineStarts.begin())) - 1;
    const size_t rawStart = file.RawStarts[line];
    const size_t rawAt = rawStart + file.Leading[line] + (place.Offset - file.LineStarts[line]);
    int column = 1;
    for (size_t at = rawStart; at < rawAt && at < file.Raw.size(); ++column)
        at += IsLead(static_cast<unsigned char>(file.Raw[at])) ? 2 : 1;
    return {int(line) + 1, column};
}

void TQMBLint::Check() {
    std::error_code failure;
    // A folder that can't be listed leaves the error in failure and lists nothing, so the first
    // script is then reported missing.
    for (const auto &entry : std::filesystem::directory_iterator(Folder, failure)) {
        std::string name = entry.path().filename().string();
        std::string lower = name;
        // Only ASCII capitals are lowered; other bytes stay as they are.
        for (char &byte : lower)
            if (byte >= 'A' && byte <= 'Z') byte = char(byte + 32);
        // Where two entries differ only in capitals, an all-small one replaces any other, and
        // otherwise the first one found stays: "Title.mle" then "title.mle" leaves "title.mle"
        // under its key.
        if (!Listing.count(lower) || lower == name) Listing[lower] = name;
    }
    // Files are checked one after the other as they are found, never one inside another, so
    // that no chain of includes, however long, deepens the checker's own stack.
    ScriptFile("title.mle", nullptr, "");
    // ScriptFile appends to Pending while TopLevel runs, so each script found is checked in a
    // later round of this loop, and a script named twice is queued once.
    while (!Pending.empty()) {
        TFile &file = Files[Pending.front()];
        Pending.pop_front();
        CheckBytes(file);
        Join(file);
        TopLevel(file);
    }
    CheckNesting();
    CheckFlow();
    CheckDisplay();
    if (FirstEventText) {
        // The message window draws the story's text on this picture; the game falls back to a
        // plain dark one, which is not the author's.
        // A link out of the folder is told of the picture itself, above, and never opened.
        QImage back;
        // The first reason that applies wins: a refused name gives no reason here, a name missing
        // or present only with other capitals is missing, and one the game's reader rejects fails
        // to load; an empty reason means no finding.
        const std::string why =
            !Source.Refusal("mesback.bmp").empty() ? ""
            : !Listing.count("mesback.bmp") || Listing["mesback.bmp"] != "mesback.bmp"
                ? "is missing"
            : !LoadBitmap((Folder / "mesback.bmp").string(), back) ? "fails to load as a picture"
                                                                  : "";
        if (!why.empty())
            Report(*FirstEventText, false,
                   "event text is drawn in the message window on 'mesback.bmp', which " + why +
                       ": the game draws it on a plain dark background instead");
    }

    // The chain reaches "end" only if some file along fileread names it.
    std::map<std::string, std::set<std::string>> chain;
    // Each script is expanded once, so files that read each other in a circle end the walk.
    std::set<std::string> seen;
    std::vector<std::string> work = {"title.mle"};
    bool ends = false;
    while (!work.empty()) {
        const std::string file = work.back();
        work.pop_back();
        // "end" is tested before the lookup because it is never read as a script and so is never
        // in Files.
        if (file == "end") ends = true;
        if (!Files.count(file) || !seen.insert(file).second) continue;
        // A copy, so that the fileread targets of included files can be added to it without
        // changing Next.
        std::set<std::string> next = Next[file];
        std::vector<std::string> included(Includes[file].begin(), Includes[file].end());
        std::set<std::string> includedSeen;
        while (!included.empty()) { // a fileread in an included file's event names the story's
            const std::string name = included.back();
            included.pop_back();
            // Guards against includes that name each other in a circle.
            if (!includedSeen.insert(name).second) continue;
            next.insert(EventNext[name].begin(), EventNext[name].end());
            included.insert(included.end(), Includes[name].begin(), Includes[name].end());
        }
        work.insert(work.end(), next.begin(), next.end());
        // Keeps for each reached script every file it can lead to, directly or through what it
        // includes, for CheckQuietRounds.
        chain[file] = std::move(next);
    }
    CheckQuietRounds(chain);
    if (Files.count("title.mle") && !ends)
        Report("title.mle", false,
               "no chain of fileread from title.mle reaches 'end': the story "
               "never ends");

    // The game does not start when a picture it opens by a name of its own leads out of the
    // folder, whatever the story shows: told once, of the picture itself.
    std::set<std::string> refused;
    // Each refused fixed picture is reported once, as an error, and kept in refused so that the
    // letter checks below don't report it a second time; adding it to Reached keeps it out of the
    // unused-file warnings.
    for (const std::string_view fixed : TScenarioFolder::FixedPictures) {
        const std::string name(fixed), why = Source.Refusal(name);
        if (why.empty()) continue;
        Report(name, true, why);
        refused.insert(name);
        Reached.insert(name);
    }
    // Letter paper and the closed pad are loaded without a check of the game's own: a missing
    // one ends the run.
    if (FirstLetter)
        for (const char *paper : {"header.bmp", "footer.bmp"})
            if (!refused.count(paper)) NeedPicture(paper, *FirstLetter, FirstLetterKind, true);
    if (FirstReply && !refused.count("shuter01.bmp"))
        NeedPicture("shuter01.bmp", *FirstReply, "ml_send", true);
    // These two are opened by the game itself, so they are never warned of as named by no script.
    for (const char *fixed : {"shuter01.bmp", "mesback.bmp"})
        Reached.insert(fixed);
    // A file named only where the story never reads is told at that place, not here.
    const std::set<std::string> named = NamedByOthers();
    // Only .mle and .bmp files are judged, by their lowercased name, and a file counts as used
    // when either its listed name or its lowercased one was reached.
    for (const auto &[lower, name] : Listing) {
        if (named.count(lower)) continue;
        const bool script = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".mle") == 0;
        const bool picture = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".bmp") == 0;
        if ((script || picture) && !Reached.count(name) && !Reached.count(lower))
            Report(name, false, "no script of the story names this file");
    }
    // Causes first, then by place: what follows from an open area comes after it.
    std::sort(Findings.begin(), Findings.end(), [](const TFinding &left, const TFinding &right) {
        // A cause has After false, and false sorts before true, so causes come first; the message
        // is in the key so that equal findings end up next to each other for unique.
        const bool leftAfter = !left.Cause, rightAfter = !right.Cause;
        return std::tie(leftAfter, left.File, left.Line, left.Column, left.Message) <
               std::tie(rightAfter, right.File, right.Line, right.Column, right.Message);
    });
    // Two findings are the same when file, place and message agree, whatever their severity or
    // cause.
    Findings.erase(std::unique(Findings.begin(), Findings.end(),
                               [](const TFinding &left, const TFinding &right) {
                                   return left.File == right.File && left.Line == right.Line &&
                                          left.Column == right.Column &&
                                          left.Message == right.Message;
                               }),
                   Findings.end());
    DropAfterEncodingErrors();
}

// 0 when there are no findings, 1 when all are warnings, 2 as soon as one is an error.
int TQMBLint::ExitStatus() const {
    int status = 0;
    for (const TFinding &finding : Findings)
        status = std::max(status, finding.Error ? 2 : 1);
    return status;
}

// One finding on one line, as in "a.mle:3:5: warning: …".
std::string TQMBLint::Text(const TFinding &finding) {
    return finding.File + ":" + std::to_string(finding.Line) + ":" +
           std::to_string(finding.Column) + ": " + (finding.Error ? "error" : "warning") + ": " +
           finding.Message;
}

std::string TQMBLint::Json(const std::vector<TFinding> &findings) {
    std::string out = "[";
    for (const TFinding &finding : findings) {
        // out holds only "[" until the first element is written, so size() > 1 tells whether a
        // comma is needed.
        out += std::string(out.size() > 1 ? ",\n " : "\n ") +
               "{\"file\":" + JsonString(finding.File) +
               ",\"line\":" + std::to_string(finding.Line) +
               ",\"column\":" + std::to_string(finding.Column) +
               ",\"severity\":" + (finding.Error ? "\"error\"" : "\"warning\"") +
               ",\"message\":" + JsonString(finding.Message) + "}";
    }
    // An empty list gives "[]"; otherwise the closing bracket goes on its own line.
    return out + (findings.empty() ? "]" : "\n]");
}

// Returns true only for a regular file whose name is listed with these very letters. The name
// counts as reached even when it fails, so a file named with a fault is not also warned of as
// unused. A refusal is always an error; the other faults take the caller's severity.
bool TQMBLint::NeedFile(const std::string &name, const TPlace &place, const std::string &tag,
                        bool error) {
    Reached.insert(name);
    if (name.empty()) {
        Report(place, error, "<" + tag + "> names an empty file name");
        return false;
    }
    // The game refuses such a name whatever the tag, and the story run ends.
    const std::string refusal = Source.Refusal(name);
    if (!refusal.empty()) {
        Report(place, true, "<" + tag + ">: " + refusal);
        return false;
    }
    std::error_code failure;
    const auto path = Folder / name;
    // In the folder itself the listing tells the name's very letters, also where the file system
    // ignores capitals; a name in a subfolder is taken as the file system finds it.
    const bool nameAsListed =
        name.find('/') != std::string::npos || (Listing.count(name) && Listing[name] == name);
    if (std::filesystem::is_regular_file(path, failure) && nameAsListed) return true;
    if (std::filesystem::is_directory(path, failure)) {
        Report(place, error, "<" + tag + "> names '" + name + "', which is a folder");
        return false;
    }
    // symlink_status doesn't follow a link, so a link to nothing still exists here while
    // is_regular_file above was false for it.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, failure)) &&
        nameAsListed) { // a pipe, a device, a link to nothing
        Report(place, error, "<" + tag + "> names '" + name + "', which is no regular file");
        return false;
    }
    const std::string other = Source.OtherLetters(name);
    if (!other.empty())
        Report(place, error,
               "<" + tag + "> names '" + name + "', which is there only as '" + other +
                   "', with other letters; names in scripts are read in small letters, rename "
                   "the file");
    else {
        // A script name misspelled is offered the script it most likely meant, as a flag is.
        std::string guess;
        // Candidates are only listed .mle names that are already in small letters, the only ones a
        // script can name as written.
        if (tag == "fileread" || tag == "include") {
            std::vector<std::string> scripts;
            for (const auto &[lower, onDisk] : Listing)
                if (lower == onDisk && lower.size() > 4 &&
                    lower.compare(lower.size() - 4, 4, ".mle") == 0)
                    scripts.push_back(lower);
            guess = Nearest(name, scripts);
        }
        Report(place, error,
               "<" + tag + "> names '" + name + "', which is missing" +
                   (guess.empty() ? "" : "; did you mean '" + guess + "'?"));
    }
    return false;
}

// Each picture is decoded once, and the result is kept in PictureLoads, yet a picture that fails
// is reported at every place that names it.
void TQMBLint::NeedPicture(const std::string &name, const TPlace &place, const std::string &tag,
                           bool error) {
    if (!NeedFile(name, place, tag, error)) return;
    auto found = PictureLoads.find(name);
    if (found == PictureLoads.end()) {
        // The game's own reader, so the checker refuses exactly what the game can't show.
        QImage picture;
        found = PictureLoads.emplace(name, LoadBitmap((Folder / name).string(), picture)).first;
    }
    if (!found->second)
        Report(place, error,
               "<" + tag + "> names '" + name + "', which fails to load as a picture");
}

// Music faults are only warnings. MusicReads keeps the game's refusal text for each name, with an
// empty text for a file that plays, so each file is read once.
void TQMBLint::NeedMusic(const std::string &name, const TPlace &place) {
    if (!NeedFile(name, place, "bgm", false)) return;
    auto found = MusicReads.find(name);
    if (found == MusicReads.end()) {
        // The game's own reader, so the checker warns of exactly what the game refuses to play.
        std::string reason;
        try {
            ReadMidiFile((Folder / name).string());
        } catch (const TMidiError &error) {
            reason = MidiRefusal(error); // as the game's box says it
        }
        found = MusicReads.emplace(name, reason).first;
    }
    if (!found->second.empty())
        Report(place, false, "<bgm> names '" + name + "', which " + found->second);
}

// A script is read once whatever names it; one that fails is never put in Files, so it is checked
// again at each place that names it.
void TQMBLint::ScriptFile(const std::string &name, const TPlace *askedBy, const std::string &tag) {
    if (Files.count(name)) return;
    if (askedBy) {
        if (!NeedFile(name, *askedBy, tag, true)) return;
    } else {
        // The first script has no naming tag, so NeedFile's checks are done here by hand and told
        // of the file itself.
        Reached.insert(name);
        if (!Listing.count(name) || Listing[name] != name) {
            Report(name, true,
                   Listing.count(name)
                       ? "the first script file is there only as '" + Listing[name] + "'"
                       : "the first script file is missing");
            return;
        }
        // As the game's engine reads it: a link out of the folder is refused, not followed.
        const std::string refusal = Source.Refusal(name);
        if (!refusal.empty()) {
            Report(name, true, "the first script file can't be read: " + refusal);
            return;
        }
        std::error_code failure;
        if (!std::filesystem::is_regular_file(Folder / name, failure)) {
            Report(name, true, "the first script file is no regular file");
            return;
        }
    }
    // Read as the game reads it, so a file the game can't read is an error here too.
    std::string raw;
    std::string why;
    if (!Source.ReadScript(name, raw, why)) {
        if (askedBy)
            Report(*askedBy, true,
                   "<" + tag + "> names '" + name + "', which can't be read: " + why);
        else
            Report(name, true, "the first script file can't be read: " + why);
        return;
    }
    // A file in UTF-8 is read as the game reads it: converted, a character it can't show told
    // where it stands and then read as the mark that stands for it.
    if (TUtf8Script::IsUtf8Script(raw)) {
        std::vector<TUtf8Script::TRefusal> refusals;
        raw = TUtf8Script::Convert(raw, refusals);
        for (const TUtf8Script::TRefusal &refusal : refusals)
            Findings.push_back({name, refusal.Line, refusal.Column, true, refusal.Message});
    }
    // The file is registered only once it has been read, then queued for Check's loop.
    TFile &file = Files[name];
    file.Name = name;
    file.Raw = std::move(raw);
    ScriptFiles.push_back(name);
    Pending.push_back(name);
}

void TQMBLint::CheckBytes(const TFile &file) {
    const std::string &raw = file.Raw;
    for (size_t at = 0; at < raw.size();) {
        const auto byte = static_cast<unsigned char>(raw[at]);
        if (byte < 0x80) {
            ++at;
            continue;
        }
        if (IsLead(byte) && at + 1 < raw.size() &&
            IsLead(static_cast<unsigned char>(raw[at + 1]))) {
            at += 2;
            continue;
        }
        // Tell the place in the raw file: the line and column as an editor shows them.
        const size_t lineStart =
            raw.rfind('\n', at) == std::string::npos ? 0 : raw.rfind('\n', at) + 1;
        int line = 1 + int(std::count(raw.begin(), raw.begin() + std::ptrdiff_t(lineStart), '\n'));
        int column = 1;
        for (size_t walk = lineStart; walk < at; ++column)
            walk += IsLead(static_cast<unsigned char>(raw[walk])) ? 2 : 1;
        std::string hint;
        if (ValidShiftJis(raw))
            hint = "; the file looks like Shift_JIS: save it as EUC-JP";
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", byte);
        Findings.push_back({file.Name, line, column, true,
                            std::string("byte ") + hex +
                                " is not EUC-JP (only ASCII and JIS X "
                                "0208 characters show as written)" +
                                hint});
        return; // one finding a file: the rest is most likely the same mistake
    }
}

// Builds Joined from each line's span between first and last, with no line break between lines and
// every '\r' left out, and for each line records where it starts in Joined, where it starts in Raw
// and how many bytes were trimmed before it; Position needs all three.
void TQMBLint::Join(TFile &file) {
    // The same trimming and joining as the engine's, keeping where every line went.
    const std::string &raw = file.Raw;
    file.Joined.reserve(raw.size());
    bool inTag = false;
    size_t tagOpen = 0;
    int previousLine = -1;
    size_t previousEnd = 0;
    for (size_t start = 0; start < raw.size();) {
        const auto [lineStart, end, first, last] = TQMBEngine::LineAt(raw, start);
        // inTag is still set when a '<' on an earlier line had no '>', so a tag that runs over a
        // line break is warned of; empty lines neither trigger the warning nor clear it.
        if (inTag && first < last) {
            // The tag goes on on this line, and the line break that looked like a separator is
            // dropped with the blanks around it.
            std::string joinedTag =
                file.Joined.substr(tagOpen) + raw.substr(first, std::min(last, first + 40) - first);
            joinedTag = joinedTag.substr(0, joinedTag.find('>') == std::string::npos
                                                ? joinedTag.size()
                                                : joinedTag.find('>') + 1);
            // previousLine is 0-based, so adding one gives the line as told, and previousEnd is
            // the column just past its last character.
            Findings.push_back({file.Name, previousLine + 1, int(previousEnd), false,
                                "the tag goes on on the next line and the line break is dropped "
                                "with the blanks around it: it reads as '" +
                                    Readable(joinedTag) + "'"});
        }
        file.LineStarts.push_back(file.Joined.size());
        file.RawStarts.push_back(start);
        file.Leading.push_back(first - start);
        for (size_t at = first; at < last; ++at) {
            const auto byte = static_cast<unsigned char>(raw[at]);
            if (byte == '\r') continue;
            // A two-byte character is copied whole, so its second byte is never taken for '<' or
            // '>'.
            if (IsLead(byte) && at + 1 < last) {
                file.Joined += raw[at];
                file.Joined += raw[++at];
                continue;
            }
            if (byte == '<' && !inTag) {
                inTag = true;
                tagOpen = file.Joined.size();
            } else if (byte == '>') {
                inTag = false;
            }
            file.Joined += raw[at];
        }
        if (first < last) {
            previousLine = int(file.LineStarts.size()) - 1;
            int column = 1;
            // The walk starts at the raw line start, blanks included, so the column is the one an
            // editor shows.
            for (size_t walk = start; walk < last; ++column)
                walk += IsLead(static_cast<unsigned char>(raw[walk])) ? 2 : 1;
            previousEnd = size_t(column);
        }
        start = end + 1;
    }
}

// Takes parts from text up to the matching close and leaves text after that close, so the caller
// never reads the area's contents again. Body runs from where text stood to the start of the
// closing tag, and the closing tag is not in it. Matching is by substring, checked for closing
// first, so "</flagif>" closes and never opens, while any part holding "flagif", text included,
// opens one more level.
TQMBLint::TArea TQMBLint::CutArea(const TFile &file, std::string_view &text,
                                  const std::string &name, const TPlace &opening) {
    // The engine's matching: a tag holding "/name" closes, any part holding the name opens.
    const std::string closingMark = "/" + name;
    int depth = 0;
    TArea area;
    const char *start = text.data();
    while (!text.empty()) {
        const TQMBEngine::TRawPart raw = TQMBEngine::TakePart(text);
        if (raw.Bytes.empty()) break;
        const std::string part = TQMBEngine::Lowered(raw);
        std::string_view fields = part;
        const std::string first = TQMBEngine::TagParts(fields, ' ');
        if (raw.IsTag() && part.find(closingMark) != std::string::npos) {
            if (depth == 0) {
                area.Body = std::string_view(start, size_t(raw.Bytes.data() - start));
                area.Closed = true;
                if (first != closingMark)
                    Report(At(file, raw.Bytes), false,
                           "'" + Shown(part) + "' closes the <" + name + "> area, as it holds '" +
                               closingMark + "'");
                return area;
            }
            --depth;
        } else if (part.find(name) != std::string::npos) {
            ++depth;
            if (!(raw.IsTag() && first == name))
                Report(At(file, raw.Bytes), false,
                       "'" + Shown(part) + "' holds '" + name + "' and opens one more level of <" +
                           name + ">: the area runs on past its next </" + name + ">");
        }
    }
    // Without a close the body is all that was left and text is left empty; the finding is a
    // cause, so it sorts ahead of what the open area brings about.
    area.Body = std::string_view(start, size_t(text.data() - start));
    Report(opening, true,
           "<" + name + "> has no </" + name + ">: the area takes the rest of the text", true);
    return area;
}

// Walks a file's joined text outside any section. A section tag cuts its area, which Section then
// checks; a top-level fileread ends the walk of the file; any other part is warned of, because it
// does nothing here.
void TQMBLint::TopLevel(const TFile &file) {
    std::string_view text = file.Joined;
    while (!text.empty()) {
        const TQMBEngine::TRawPart raw = TQMBEngine::TakePart(text);
        if (raw.Bytes.empty()) break;
        const TPlace place = At(file, raw.Bytes);
        if (!raw.IsTag()) {
            Report(place, false, "text outside a section is never shown");
            continue;
        }
        const std::string part = TQMBEngine::Lowered(raw);
        std::string_view args = part;
        // Counted before the name is taken, so the name is included: a fileread with one target
        // has 2.
        const int fields = TQMBEngine::TagArgc(args, ' ');
        const std::string name = TQMBEngine::TagParts(args, ' ');
        if (SectionTags().count(name)) {
            Sections.push_back({file.Name, Position(place).first, name});
            // The first letter section and the first reply are kept for the checks on the letter
            // papers and the closed pad in Check.
            if (name != "ml_event" && !FirstLetter) {
                FirstLetter = place;
                FirstLetterKind = name;
            }
            if (name == "ml_send" && !FirstReply) FirstReply = place;
            const TArea area = CutArea(file, text, name, place);
            // The default letter title, replaced by the text of a title area that Section finds.
            std::string title = name == "ml_receive" ? "mail" : "sendmail";
            TStyle style;
            Section(file, name, area.Body, 0, title, style);
            Flow(file, name, area.Body, place);
            if (name != "ml_event") Shows.insert(file.Name); // a letter comes with a notice
            // The views keep the switch on past the section, into what comes next.
            if (style.Bold)
                Report(*style.Bold, false,
                       "<b> is not switched off with </b> before the section ends: what follows "
                       "stays bold");
            if (style.Colour)
                Report(*style.Colour, false,
                       "<col> is not switched off with </col> before the section ends: what "
                       "follows stays in colour");
            if (name != "ml_event") {
                // Received and sent letters are filed apart, so the same title in both kinds is no
                // duplicate.
                const std::string key = (name == "ml_receive" ? "mailbox/" : "posted/") + title;
                Uses.push_back({file.Name, Position(place).first, "letter", key});
                const auto [earlier, fresh] = LetterTitles.emplace(key, place);
                if (!fresh)
                    Report(place, false,
                           "a letter titled '" + Readable(title) + "' was filed before (line " +
                               std::to_string(Position(earlier->second).first) + " of " +
                               earlier->second.File->Name + "): this one is not filed");
            }
        } else if (name == "fileread") {
            if (fields < 2) {
                Report(place, false, "<fileread> without a file name does nothing");
                continue;
            }
            const std::string target = TQMBEngine::TagParts(args, ' ');
            if (target.empty()) {
                TopFileread[file.Name] = ""; // the run ends here
                // The place is the blank before '>', as the offset in the tag goes two back from
                // its end.
                Report({&file, place.Offset + raw.Bytes.size() - 2}, true,
                       "a blank before '>' gives <fileread> an empty file name, which ends the "
                       "story run");
                return;
            }
            if (part.size() >= 2 && part[part.size() - 2] == ' ')
                Report({&file, place.Offset + raw.Bytes.size() - 2}, false,
                       "a blank before '>' counts as one more argument");
            Next[file.Name].insert(target);
            Uses.push_back({file.Name, Position(place).first, "next", target});
            TopFileread[file.Name] = target;
            // "end" closes the story and is never read as a script.
            if (target != "end") ScriptFile(target, &place, "fileread");
            std::string_view rest = text;
            const TQMBEngine::TRawPart after = TQMBEngine::TakePart(rest);
            if (!after.Bytes.empty())
                Report(At(file, after.Bytes), false,
                       "the story never reads what follows a top-level <fileread>");
            // Everything after a top-level fileread is ignored, and the file gets no link back to
            // title.mle.
            return;
        } else if (FindRule(CommonTags(), name)) {
            Report(place, false, "<" + name + "> does nothing outside a section");
        } else {
            for (const auto &[kind, rules] : SectionTags())
                if (FindRule(rules, name)) {
                    Report(place, false, "<" + name + "> does nothing outside a section");
                    break;
                }
        }
    }
    // Reached only when the walk runs to the end of the file.
    Next[file.Name].insert("title.mle"); // a file without a top-level fileread leads back
}

// The first use of a name decides whether it is a flag or a number; each later use of the other
// kind warns and takes over, so number, flag, number gives two findings.
void TQMBLint::UseName(const std::string &name, bool number, bool assigns, const TPlace &place) {
    Uses.push_back({place.File->Name, Position(place).first, assigns ? "sets" : "tests", name});
    const auto [known, fresh] = Names.emplace(name, std::make_pair(number, place));
    if (!fresh && known->second.first != number) {
        Report(place, false,
               "'" + Readable(name) + "' is used as a " + (number ? "number" : "flag") +
                   " here and as a " + (number ? "flag" : "number") + " at line " +
                   std::to_string(Position(known->second.second).first) + " of " +
                   known->second.second.File->Name +
                   ": a flag is set only at exactly 1 and unset only at exactly 0");
        known->second.first = number; // one finding for each change of use
    }
    // Assigned counts distinct names that are set, so only the 514th new one is reported; a 515th
    // gives no more.
    if (assigns && Assigned.insert(name).second && Assigned.size() == 514)
        Report(place, true,
               "'" + Readable(name) +
                   "' is the 514th flag or parameter name; the "
                   "story holds 513, and the run ends here");
}

// Checks one section body, or an area inside it at the given depth, reading each tag's name and
// arguments and checking each against its rule. Areas are cut from text and checked by calling
// this again one level deeper. letterTitle and style are shared across the recursion, so a title
// or an open <b> inside an area still counts for the section.
void TQMBLint::Section(const TFile &file, const std::string &kind, std::string_view text, int depth,
                       std::string &letterTitle, TStyle &style) {
    const std::vector<TTagRule> &own = SectionTags().at(kind);
    while (!text.empty()) {
        const TQMBEngine::TRawPart raw = TQMBEngine::TakePart(text);
        if (raw.Bytes.empty()) break;
        if (!raw.IsTag()) {
            Shows.insert(file.Name);
            continue;
        }
        const TPlace place = At(file, raw.Bytes);
        const std::string part = TQMBEngine::Lowered(raw);
        std::string_view argsView = part;
        const std::string name = TQMBEngine::TagParts(argsView, ' ');
        const int argc = TQMBEngine::TagArgc(argsView, ' ');
        std::vector<std::string> args;
        // argc is counted after the name was taken, so args holds exactly argc arguments, possibly
        // empty ones.
        for (std::string_view rest = argsView; args.size() < size_t(argc);)
            args.push_back(TQMBEngine::TagParts(rest, ' '));

        const TTagRule *rule = FindRule(CommonTags(), name);
        // A common tag wins over a section's own tag of the same name.
        if (!rule) rule = FindRule(own, name);
        if (!rule) {
            std::string where;
            for (const auto &[otherKind, rules] : SectionTags())
                if (otherKind != kind && FindRule(rules, name))
                    where += (where.empty() ? "" : " and ") + otherKind;
            if (!where.empty())
                Report(place, false,
                       "<" + name + "> does nothing in an " + kind + " section; only " + where +
                           " knows it");
            else if (!name.empty() && name[0] == '/')
                Report(place, false, "<" + Shown(name) + "> closes no area here and does nothing");
            else
                Report(place, false, "unknown tag <" + Shown(name) + ">; it does nothing");
            continue;
        }

        // A blank right before '>' is taken as one more, empty argument, so it can make a tag fail
        // its count.
        const bool blankBeforeEnd =
            part.size() >= 2 && part.back() == '>' && part[part.size() - 2] == ' ' && argc > 0;
        const bool countFails = rule->Exact ? argc != rule->Arguments : argc < rule->Arguments;
        if (countFails) {
            const std::string need = std::string(rule->Exact ? "exactly " : "at least ") +
                                     std::to_string(rule->Arguments) + " argument" +
                                     (rule->Arguments == 1 ? "" : "s");
            std::string message = "<" + name + "> needs " + need + " and has " +
                                  std::to_string(argc) + ": it does nothing";
            const bool area = name == "flagif" || name == "flagunless" || name == "parmeq" ||
                              name == "parmge" || name == "parmlt";
            // These tags make an area, so when they do nothing their contents are no longer
            // conditional.
            if (area) message += ", and what it encloses runs every time";
            if (blankBeforeEnd)
                Report({&file, place.Offset + raw.Bytes.size() - 2}, false,
                       "a blank before '>' counts as one more argument: " + message);
            else
                Report(place, false, message);
            continue;
        }
        if (blankBeforeEnd)
            Report({&file, place.Offset + raw.Bytes.size() - 2}, false,
                   "a blank before '>' counts as one more argument");
        bool numbersOk = true;
        // Each argument that is not a number is reported on its own, and the tag's effect is then
        // skipped.
        for (int index : rule->Numbers)
            if (!TQMBEngine::ParseNumber(args[size_t(index - 1)])) {
                Report(place, true,
                       "<" + name + ">: '" + Shown(args[size_t(index - 1)]) +
                           "' is not a number, which ends the story run");
                numbersOk = false;
            }
        if (!numbersOk) continue;

        static const std::set<std::string> showing = {"br", "p",         "w",      "pause",   "b",
                                                      "/b", "col",       "/col",   "picture", "you",
                                                      "me", "clickwait", "include"};
        if (showing.count(name)) Shows.insert(file.Name);
        // Only the first <b> of a run is kept, so an unclosed bold is told where it began.
        if (name == "b" && !style.Bold) style.Bold = place;
        if (name == "/b") style.Bold.reset();
        if (name == "col" && !style.Colour) style.Colour = place;
        if (name == "/col") style.Colour.reset();

        if (name == "picture") {
            NeedPicture(args[0], place, name, false);
        } else if (name == "bgm") {
            NeedMusic(args[0], place);
        } else if (name == "flagset" || name == "flagreset") {
            UseName(args[0], false, true, place);
        } else if (name == "parmset" || name == "parmadd" || name == "parmsub") {
            UseName(args[0], true, true, place);
        } else if (name == "flagif" || name == "flagunless" || name == "parmeq" ||
                   name == "parmge" || name == "parmlt") {
            // Only the parm tags start with 'p', so they test a number and the flag tags test a
            // flag.
            UseName(args[0], name[0] == 'p', false, place);
            Areas.push_back({file.Name, Position(place).first, name});
            const TArea area = CutArea(file, text, name, place);
            // Only the first area at each depth can be the one past the limit; nothing deeper
            // than the limit is looked into, so the checker's own recursion stays bounded.
            if (AreaDepths.insert({file.Name, depth}).second)
                Nesting[file.Name].push_back({place, name, depth, {}});
            // Areas deeper than the engine's limit are not looked into, so tags in them are not
            // checked.
            if (depth < TQMBEngine::MaxNesting)
                Section(file, kind, area.Body, depth + 1, letterTitle, style);
        } else if (name == "select") {
            UseName(args[0], true, true, place);
            const TArea area = CutArea(file, text, name, place);
            Select(file, area.Body, place);
        } else if (name == "setyou" || name == "setme") {
            // The area is cut so its contents are not read as this section's tags, and is not
            // checked.
            CutArea(file, text, name, place);
        } else if (name == "title") {
            const TArea area = CutArea(file, text, name, place);
            std::string title;
            for (std::string_view body = area.Body; !body.empty();)
                TQMBEngine::AppendLowered(TQMBEngine::TakePart(body), title);
            letterTitle = title;
        } else if (name == "header" || name == "footer") {
            // A header or footer without an argument names no picture and is skipped, as is an
            // ml_send footer with an empty name.
            if (argc >= 1 && !(kind == "ml_send" && name == "footer" && args[0].empty()))
                NeedPicture(args[0], place, name, true);
        } else if (name == "album") {
            NeedPicture(args[0], place, name, false);
            Uses.push_back({file.Name, Position(place).first, "album", args[1]});
            // The album is one list across all files: a title already there keeps its first
            // picture.
            const auto [earlier, fresh] = AlbumTitles.emplace(args[1], place);
            if (!fresh)
                Report(place, false,
                       "the album has a picture titled '" + Readable(args[1]) + "' (line " +
                           std::to_string(Position(earlier->second).first) + " of " +
                           earlier->second.File->Name + "): this one is not added");
        } else if (name == "include") {
            Includes[file.Name].insert(args[0]);
            Uses.push_back({file.Name, Position(place).first, "include", args[0]});
            Nesting[file.Name].push_back({place, name, depth, args[0]});
            ScriptFile(args[0], &place, name);
        } else if (name == "fileread") {
            EventNext[file.Name].insert(args[0]);
            Uses.push_back({file.Name, Position(place).first, "fileread", args[0]});
            // The flag tells whether this fileread stands inside a conditional area.
            EventFilereads[file.Name].emplace_back(args[0], depth > 0);
            Next[file.Name].insert(args[0]);
            if (args[0] != "end") ScriptFile(args[0], &place, name);
        }
    }
}

// Checks the items of a select area. Only tags named item with at least one argument count, and
// anything else in the area is passed over. An item whose value is not a number is still cut and
// counted, and only the first six have their phrase checked.
void TQMBLint::Select(const TFile &file, std::string_view text, const TPlace &place) {
    int items = 0;
    while (!text.empty()) {
        const TQMBEngine::TRawPart raw = TQMBEngine::TakePart(text);
        if (raw.Bytes.empty()) break;
        if (!raw.IsTag()) continue;
        const std::string part = TQMBEngine::Lowered(raw);
        std::string_view args = part;
        if (TQMBEngine::TagParts(args, ' ') != "item" || TQMBEngine::TagArgc(args, ' ') < 1)
            continue;
        const std::string value = TQMBEngine::TagParts(args, ' ');
        if (!TQMBEngine::ParseNumber(value))
            Report(At(file, raw.Bytes), true,
                   "<item>: '" + Shown(value) + "' is not a number, which ends the story run");
        const TArea item = CutArea(file, text, "item", At(file, raw.Bytes));
        if (items < 6) CheckPhrase(std::string(item.Body), At(file, raw.Bytes));
        ++items;
    }
    // Items shown count as showing something in the file, which an empty select does not.
    if (items > 0) Shows.insert(file.Name);
    if (items == 0)
        Report(place, false, "<select> offers no <item>: it shows nothing and doesn't wait");
    else if (items > 6)
        Report(place, false,
               "<select> has " + std::to_string(items) +
                   " items; the palette offers only the first six");
}
