// The engine base: reading a script file, the common tag set, the story state and the display
// requests that hand screen work to the GUI thread.

#include "QMBKernel.h"

using namespace std::literals;

#include "QMBFolder.h"
#include "QMBUtf8.h"

#include <algorithm>
#include <charconv>

namespace {

// Lines are joined with nothing between them after every byte of 0x20 or less is trimmed from
// both ends of each; a CR is never part of a line, so CR LF files read as LF files. Where each
// line starts in the joined text is kept for error messages.
std::string JoinLines(const std::string &raw, std::vector<size_t> &lineStarts) {
    std::string joined;
    // The joined text can only be shorter than the raw bytes, since bytes are dropped and never
    // added, so one reservation is enough.
    joined.reserve(raw.size());
    lineStarts.clear();
    for (size_t start = 0; start < raw.size();) {
        const TQMBEngine::TFileLine line = TQMBEngine::LineAt(raw, start);
        // The entry is pushed before the line's bytes are appended, so it holds the offset of the
        // line's first kept byte. An all-blank line still gets an entry, equal to the next line's,
        // which keeps the line count true for LineOf.
        lineStarts.push_back(joined.size());
        for (size_t at = line.First; at < line.Last; ++at)
            if (raw[at] != '\r') joined += raw[at];
        // End is the LF's position or raw.size(), so adding 1 steps past the LF, or past the end
        // on the last line, which ends the loop. A file ending in LF gets no empty trailing entry.
        start = line.End + 1;
    }
    return joined;
}

} // namespace

// The trimmed bounds come from raw itself, not from a copy. Example: " ab \r" followed by an LF at
// 5, read from 0, gives Start 0, End 5, First 1, Last 3, because the CR and the blank are both
// 0x20 or less.
TQMBEngine::TFileLine TQMBEngine::LineAt(const std::string &raw, size_t start) {
    size_t end = raw.find('\n', start);
    if (end == std::string::npos) end = raw.size();
    size_t first = start;
    size_t last = end;
    // Without the unsigned cast, EUC-JP bytes of 0x80 and above would be negative chars and be
    // trimmed as blanks.
    while (first < last && static_cast<unsigned char>(raw[first]) <= 0x20)
        ++first;
    while (last > first && static_cast<unsigned char>(raw[last - 1]) <= 0x20)
        --last;
    return {start, end, first, last};
}

// State is bound once to the host's story state, so every engine on the same host shares one
// parameter store, one set of names and one set of flags.
TQMBEngine::TQMBEngine(TQMBHost &host) : Host(host), State(host.State()) {}

void TQMBEngine::ReadFile(const std::string &fileName, const std::string &askedBy, int line) {
    // FileName is set before anything can throw, so errors raised while this text runs name this
    // file.
    FileName = fileName;
    const TScenarioFolder folder;
    std::string raw;
    // The refusal is checked first, and ReadScript is tried only for a name that passes; on
    // failure ReadScript fills why itself.
    std::string why = folder.Refusal(fileName);
    if (!why.empty() || !folder.ReadScript(fileName, raw, why)) {
        // The error names the file that asked for this one, and the line where that can be told.
        TScriptError error(askedBy.empty() ? fileName : askedBy,
                           askedBy.empty()
                               ? "can't open the script file: " + why
                               : "can't open the script file '" + fileName + "': " + why,
                           line);
        // ExecuteText adds a trail only to an error that is not Located, and PictureSync passes a
        // located error on unchanged.
        error.Located = line > 0 || askedBy.empty();
        throw error;
    }
    // Authors write UTF-8: such a file is read through the game's own table, and a character
    // the game can't show ends the run at its place rather than showing as something else.
    if (TUtf8Script::IsUtf8Script(raw)) {
        std::vector<TUtf8Script::TRefusal> refusals;
        raw = TUtf8Script::Convert(raw, refusals);
        if (!refusals.empty()) {
            // Only the first refusal is reported, at its line and column in the file as written.
            TScriptError error(fileName, refusals.front().Plain, refusals.front().Line,
                               refusals.front().Column);
            error.Located = true;
            throw error;
        }
    }
    // LineStarts is rebuilt together with the text, so LineOf always answers for the file read
    // last.
    ScriptText = JoinLines(raw, LineStarts);
    raw = std::string(); // a large file is not held twice while it runs
    Host.ScriptFileRead(fileName);
    // Running starts only after the host has been told the file was read.
    ReadString(ScriptText);
}

void TQMBEngine::CheckName(std::string_view tagName, const std::string &name) const {
    const std::string why = TScenarioFolder().Refusal(name);
    // The tag name leads the reason.
    if (!why.empty()) throw TScriptError(FileName, std::string(tagName) + ": " + why);
}

void TQMBEngine::PictureSync(const std::string &file, const std::function<void()> &operation) {
    try {
        Host.DoSync(operation);
    } catch (TScriptError &error) {
        // The window names only the picture; the author needs the script and the line too.
        if (error.Located || error.FileName != file) throw;
        // The error is rebuilt with this engine's file and the picture name leading the reason. An
        // error that is already located, or that concerns another file, is passed on unchanged.
        throw TScriptError(FileName, file + ": " + error.Reason);
    }
}

int TQMBEngine::LineOf(size_t offset) const {
    const auto after = std::upper_bound(LineStarts.begin(), LineStarts.end(), offset);
    return std::max(1, int(after - LineStarts.begin()));
}

void TQMBEngine::ReadString(std::string_view text) {
    // Message text left over from an earlier run is dropped before the file's events start.
    Telling.clear();
    std::string part;
    while (!text.empty()) {
        NextParts(text, part);
        // At top level only tags matter; loose text between events is passed over.
        if (part.empty() || part.front() != '<') continue;
        std::string_view fields = part;
        if (TagField(fields, ' ') == "ml_event"sv) {
            std::string spare;
            // TagAreaToRun takes the area off text, so scanning resumes after its closing tag. The
            // spare keeps a copied area alive while it runs.
            ExecuteArea("ml_event", TagAreaToRun(text, "ml_event", spare));
            // Whatever the event left in Telling is shown before the next event starts.
            DispTelling();
        }
    }
}

void TQMBEngine::Execute(std::string_view text) {
    ExecuteText(text, TextInPlace);
}

void TQMBEngine::ExecuteText(std::string_view text, bool inPlace) {
    const std::string_view whole = text;
    std::string tag;
    // Indexed, not referenced: the areas this one runs push frames of their own.
    const size_t frame = Running.size();
    // Tag starts at the text's beginning, so an error thrown before any tag counts zero parts.
    Running.push_back({whole, whole.data(), inPlace});
    try {
        while (!text.empty()) {
            const TRawPart part = TakePart(text);
            if (part.IsTag()) {
                // The tag's position is recorded before the tag runs, so CurrentTrail and the
                // catch below can count the parts before it.
                Running[frame].Tag = part.Bytes.data();
                tag.clear();
                AppendLowered(part, tag);
                // TagExecute is virtual and may consume more of text, such as an area that follows
                // the tag.
                TagExecute(text, tag);
            } else {
                AppendLowered(part, Telling); // AddTelling, without a copy of the part on the way
            }
        }
    } catch (TScriptError &error) {
        // Counting the parts before the tag costs time only when the run ends anyway.
        if (!error.Located)
            error.Trail.push_back(
                PartCount(whole.substr(0, size_t(Running[frame].Tag - whole.data()))));
        // The frame is popped on every way out, so Running always matches the texts still running.
        Running.pop_back();
        throw;
    } catch (...) {
        Running.pop_back();
        throw;
    }
    Running.pop_back();
}

std::vector<size_t> TQMBEngine::CurrentTrail() const {
    std::vector<size_t> trail;
    // Frames are walked innermost first, the same order in which nested ExecuteText catches fill
    // an error's Trail.
    for (auto frame = Running.rbegin(); frame != Running.rend(); ++frame)
        trail.push_back(
            PartCount(frame->Text.substr(0, size_t(frame->Tag - frame->Text.data()))));
    return trail;
}

void TQMBEngine::ExecuteArea(std::string_view tagName, const TArea &area) {
    Nested(tagName, [&] { ExecuteText(area.Text, area.InPlace); });
}

void TQMBEngine::Nested(std::string_view what, const std::function<void()> &run) {
    // Depth is checked before it is raised. Depths 0 to 199 may run, so 200 levels nest and the
    // 201st throws.
    if (State.NestingDepth >= MaxNesting)
        throw TScriptError(FileName, std::string(what) +
                                         ": areas and included files are nested more than " +
                                         std::to_string(MaxNesting) + " deep");
    ++State.NestingDepth;
    try {
        run();
    } catch (...) {
        // The depth is restored on a throw as well, so an error caught further out leaves the
        // count right.
        --State.NestingDepth;
        throw;
    }
    --State.NestingDepth;
}

void TQMBEngine::AddCode(char code) {
    // Each display code takes two bytes in Telling: the Lead byte, then the code.
    Telling += QMBCode::Lead;
    Telling += code;
}

std::optional<std::int32_t> TQMBEngine::ParseNumber(std::string_view text) {
    const char *first = text.data();
    const char *last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    std::int32_t value = 0;
    // Examples: "+12" gives 12; "+" and "" give nothing; "12a" fails because end stops short of
    // last; "2147483648" fails with an out-of-range error.
    const auto [end, error] = std::from_chars(first, last, value, 10);
    // from_chars takes a '-' but no '+'; a second sign after a '+' must still fail.
    const bool signAfterPlus = first != text.data() && first != last && *first == '-';
    if (first == last || error != std::errc() || end != last || signAfterPlus) return std::nullopt;
    return value;
}

std::int32_t TQMBEngine::TagNumber(std::string_view tagName, std::string_view text) const {
    const std::optional<std::int32_t> value = ParseNumber(text);
    if (!value)
        throw TScriptError(FileName, std::string(tagName) + ": '" + std::string(text) +
                                         "' is not a number");
    return *value;
}

void TQMBEngine::TagExecute(std::string_view &rest, const std::string &tag) {
    std::string_view args = tag;
    // The tag arrives lowered. Name is its first field and argc counts the fields after it. Names
    // this base doesn't know fall through with no effect.
    const std::string_view name = TagField(args, ' ');
    const int argc = TagArgc(args, ' ');

    static constexpr struct {
        std::string_view name;
        char code;
    } codeTags[] = {{"br", QMBCode::LineBreak}, {"p", QMBCode::Paragraph},
                    {"w", QMBCode::Wait},       {"pause", QMBCode::Pause},
                    {"b", QMBCode::BoldOn},     {"/b", QMBCode::BoldOff},
                    {"col", QMBCode::ColourOn}, {"/col", QMBCode::ColourOff}};
    for (const auto &codeTag : codeTags) {
        if (name == codeTag.name) {
            AddCode(codeTag.code);
            return;
        }
    }

    if (name == "picture"sv) {
        // A pending message is shown first, so text written before the picture is read before the
        // picture changes.
        DispTelling();
        if (argc >= 1) {
            const std::string file = TagParts(args, ' ');
            CheckName(name, file);
            PictureScreen(file);
        }
    } else if (name == "bgm"sv) {
        if (argc >= 1) {
            const std::string file = TagParts(args, ' ');
            CheckName(name, file);
            MIDIPlay(file);
        }
    } else if (name == "select"sv) {
        if (argc >= 1) {
            const std::string parameter = TagParts(args, ' ');
            // The area is taken off rest before SelectRest is kept, so SelectRest starts after the
            // area's closing tag.
            const std::string area = TagAreaGet(rest, name);
            // Kept as the rest of the joined copy of the area running would read.
            State.SelectRest = !Running.empty() && Running.back().InPlace ? Joined(rest)
                                                                          : std::string(rest);
            SelectExecute(area, parameter);
        }
    } else if (name == "you"sv) {
        AddTelling(State.YouName);
    } else if (name == "me"sv) {
        AddTelling(State.MeName);
    } else if (name == "setyou"sv) {
        State.YouName = TagAreaGet(rest, name);
    } else if (name == "setme"sv) {
        State.MeName = TagAreaGet(rest, name);
    } else if (name == "flagset"sv || name == "flagreset"sv) {
        // flagset stores 1 and flagreset stores 0. A parameter holding 2 satisfies neither flagif
        // nor flagunless.
        if (argc >= 1) SetParameter(TagParts(args, ' '), name == "flagset"sv ? 1 : 0);
    } else if (name == "flagif"sv || name == "flagunless"sv) {
        if (argc >= 1) {
            const std::int32_t wanted = name == "flagif"sv ? 1 : 0;
            if (GetParameter(TagField(args, ' ')) == wanted) {
                // The trail is taken before the area runs, so it points at this tag.
                if (Host.AreasWanted()) AreaTrails.push_back(CurrentTrail());
                std::string spare;
                ExecuteArea(name, TagAreaToRun(rest, name, spare));
            } else
                TagAreaSkip(rest, name);
        }
    } else if (name == "parmset"sv || name == "parmadd"sv || name == "parmsub"sv) {
        // Fewer or more than three arguments leave the tag without effect. The result is base plus
        // r for parmset, current plus base plus r for parmadd, and current minus base plus r for
        // parmsub, where r comes from Random.Next(range). Example: current 10, base 5, r 2 gives
        // 17 for parmadd and 7 for parmsub.
        if (argc == 3) {
            const std::string_view parameter = TagField(args, ' ');
            const std::int32_t base = TagNumber(name, TagField(args, ' '));
            const std::int32_t range = TagNumber(name, TagField(args, ' '));
            // Arithmetic wraps at 32 bits, so it is done unsigned.
            std::uint32_t value = name == "parmset"sv ? 0u : std::uint32_t(GetParameter(parameter));
            // 2147483647 plus 1 wraps to -2147483648.
            value = name == "parmsub"sv ? value - std::uint32_t(base) : value + std::uint32_t(base);
            value += std::uint32_t(State.Random.Next(range));
            SetParameter(parameter, std::int32_t(value));
        }
    } else if (name == "parmeq"sv || name == "parmge"sv || name == "parmlt"sv) {
        if (argc == 2) {
            const std::int32_t current = GetParameter(TagField(args, ' '));
            const std::int32_t value = TagNumber(name, TagField(args, ' '));
            const bool holds = name == "parmeq"sv   ? current == value
                               : name == "parmge"sv ? current >= value
                                                    : current < value;
            if (holds) {
                if (Host.AreasWanted()) AreaTrails.push_back(CurrentTrail());
                std::string spare;
                ExecuteArea(name, TagAreaToRun(rest, name, spare));
            } else
                TagAreaSkip(rest, name);
        }
    }
}

void TQMBEngine::SelectExecute(const std::string &area, const std::string &name) {
    DispTelling();
    // The palette is cleared before items are added, so choices from an earlier select don't
    // remain.
    SelItemClear();
    std::string_view rest = area;
    std::string part;
    int items = 0;
    size_t partsBefore = 0; // in the area, before the item being read
    try {
        while (!rest.empty()) {
            const TRawPart raw = TakePart(rest);
            if (!raw.IsTag()) {
                // A part with empty bytes adds nothing to partsBefore, so the count matches what
                // PartCount gives for the same text.
                partsBefore += raw.Bytes.empty() ? 0 : 1;
                continue;
            }
            part.clear();
            AppendLowered(raw, part);
            std::string_view args = part;
            if (TagField(args, ' ') != "item"sv || TagArgc(args, ' ') < 1) {
                ++partsBefore;
                continue;
            }
            const std::int32_t value = TagNumber("item", TagField(args, ' '));
            const std::string_view before = rest;
            SelItemAdd(value, TagAreaGet(rest, "item"));
            ++items;
            // The count is one for the item tag plus the parts TagAreaGet consumed for the item's
            // area and closing tag.
            partsBefore += 1 + PartCount(before.substr(0, before.size() - rest.size()));
        }
    } catch (TScriptError &error) {
        // The error is the item's, at its own line: the area's parts lead there.
        if (!error.Located) error.Trail.push_back(partsBefore);
        throw;
    }
    // A select with no items shows nothing, waits for nothing and leaves the parameter unset.
    if (items == 0) return;
    // SelectDone is reset before the palette is shown, so a true left by an earlier choice can't
    // end this wait at once.
    State.SelectDone = false;
    SelDoDisp();
    WaitUntil(State.SelectDone, true, TWait::Choice);
    Host.Sleep(TWait::Settle, 300);
    // SelectValue is read only after SelectDone has been seen, which the story state says is
    // written after the value.
    SetParameter(name, State.SelectValue);
}

size_t TQMBEngine::PartCount(std::string_view text) {
    size_t parts = 0;
    // Parts are taken from a local copy of the view until one comes back empty.
    while (!TakePart(text).Bytes.empty())
        ++parts;
    return parts;
}

void TQMBEngine::WaitUntil(const std::atomic<bool> &flag, bool value, TWait reason) {
    // Shown rises once per wait, however many polls the wait takes.
    ++State.Shown;
    while (flag.load() != value)
        Host.Sleep(reason, PollInterval);
}

namespace {

// Names reach the store lowered by the scanner; the lookup ignores ASCII case all the same.
bool SameName(std::string_view left, std::string_view right) {
    // Only ASCII A to Z is folded. Bytes of 0x80 and above must match exactly, so "Flag" and
    // "fLAG" are one name.
    if (left.size() != right.size()) return false;
    for (size_t at = 0; at < left.size(); ++at) {
        char a = left[at], b = right[at];
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (b >= 'A' && b <= 'Z') b = char(b + 32);
        if (a != b) return false;
    }
    return true;
}

int FindName(const std::vector<std::string> &names, std::string_view name) {
    // The search is linear; with the store capped at 513 names, a lookup makes at most 513
    // comparisons.
    for (size_t at = 0; at < names.size(); ++at)
        if (SameName(names[at], name)) return int(at);
    return -1;
}

} // namespace

void TQMBEngine::SetParameter(std::string_view name, std::int32_t value) {
    int at = FindName(State.ParamNames, name);
    if (at < 0) {
        // A full store ends the run: quietly dropping the name would steer the story wrongly.
        if (int(State.ParamNames.size()) >= TStoryState::ParamCapacity)
            throw TScriptError(FileName, "'" + std::string(name) + "': the story already has " +
                                             std::to_string(TStoryState::ParamCapacity) +
                                             " flags and parameters, no room for another");
        State.ParamNames.emplace_back(name);
        at = int(State.ParamNames.size()) - 1;
    }
    State.ParamValues[size_t(at)] = value;
}

std::int32_t TQMBEngine::GetParameter(std::string_view name) const {
    const int at = FindName(State.ParamNames, name);
    // An unknown name reads as 0 and is not added, so reading never fills the store.
    return at < 0 ? 0 : State.ParamValues[size_t(at)];
}

void TQMBEngine::DispTelling() {
    // An empty buffer neither shows nor waits, and it doesn't count toward Shown.
    if (Telling.empty()) return;
    Host.DoSync([this] { DoMesDisp(); });
    // Together with the rise in WaitUntil, one message adds 2 to Shown.
    ++State.Shown;
    WaitUntil(State.MessageBusy, false, TWait::MessageRead);
    // Telling is cleared only after the hand-over has run, so DoMesDisp can read it on the GUI
    // thread.
    Telling.clear();
}

void TQMBEngine::MIDIPlay(const std::string &name) {
    // The lambda captures only this, so the name reaches the GUI thread through the field. DoSync
    // returns only after the operation ran, so the field isn't overwritten meanwhile.
    MusicName = name;
    Host.DoSync([this] { DoSoundPlay(); });
}

void TQMBEngine::DoSoundPlay() {
    Host.MIDIPlayerRequest(MusicName);
}

void TQMBEngine::SelItemClear() {
    Host.DoSync([this] { SyncItemClear(); });
}

void TQMBEngine::SyncItemClear() {
    Host.ClearItems();
}

void TQMBEngine::SelItemAdd(std::int32_t value, const std::string &text) {
    ItemValue = value;
    // ItemValue and ItemText carry one item to the GUI-thread half. Each item takes its own
    // hand-over, so the fields hold one item at a time.
    ItemText = text;
    Host.DoSync([this] { SyncItemAdd(); });
}

void TQMBEngine::SyncItemAdd() {
    Host.AddItem(ItemValue, ItemText);
}

void TQMBEngine::SelDoDisp() {
    Host.DoSync([this] { SyncSelectDisp(); });
}

void TQMBEngine::SyncSelectDisp() {
    Host.ShowSelecter();
}

void TQMBEngine::MailBoxDisp(bool visible) {
    // Set before the hand-over, because SyncMailDisp reads the field on the GUI thread.
    MailVisible = visible;
    Host.DoSync([this] { SyncMailDisp(); });
}

void TQMBEngine::SyncMailDisp() {
    Host.SetMailVisible(MailVisible);
}

void TQMBEngine::PictureScreen(const std::string &file) {
    PictureName = file;
    Host.DoSync([this] { PicScr(); });
    // A picture is counted as shown only after the hand-over returns without a throw.
    ++State.Shown;
}

void TQMBEngine::PicScr() {
    // PicScr runs on the GUI thread inside the hand-over PictureScreen makes.
    Host.PictureShow(PictureName);
}
