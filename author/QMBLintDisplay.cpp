// The checker's look at the message display across the story: text shown while the display is
// off, and a letter that begins while it is on. The display's switch carries from scene to scene
// and from file to file, so each file is entered with every state the files before it may leave.

#include "QMBLint.h"

#include "QMBKernel.h"

namespace {

constexpr int Off = 1, On = 2; // the states the display may be in, as a set

bool IsCondition(const std::string &name) {
    return name == "flagif" || name == "flagunless" || name == "parmeq" || name == "parmge" ||
           name == "parmlt";
}

// The area after an opening tag, up to and with its closing tag, cut as the engine cuts it.
std::string_view Area(std::string_view &text, const std::string &name) {
    const std::string_view before = text;
    TQMBEngine::TagAreaSkip(text, name);
    return before.substr(0, before.size() - text.size());
}

} // namespace

void TQMBLint::CheckDisplay() {
    // The entries only grow, each to at most both states: the walks settle within a few rounds.
    DisplayEntries = {{"title.mle", Off}};
    for (bool changed = true; changed;) {
        const std::map<std::string, int> before = DisplayEntries;
        DisplayExits.clear();
        for (const auto &[name, state] : before)
            DisplayFile(name, state, false, 0);
        changed = DisplayEntries != before;
    }
    DisplayExits.clear();
    for (const auto &[name, state] : std::map<std::string, int>(DisplayEntries))
        DisplayFile(name, state, true, 0);
}

int TQMBLint::DisplayFile(const std::string &name, int state, bool report, int depth) {
    const auto file = Files.find(name);
    if (file == Files.end() || depth > TQMBEngine::MaxNesting) return state;
    // A file read again in the same state leaves the same state; one being read now (an include
    // of itself) may leave either.
    const auto known = DisplayExits.find({name, state});
    if (known != DisplayExits.end() && !report) return known->second;
    DisplayExits[{name, state}] = Off | On;
    std::vector<std::string> next;
    bool topFileread = false;
    std::string_view text = file->second.Joined;
    while (!text.empty()) {
        const TQMBEngine::TRawPart raw = TQMBEngine::TakePart(text);
        if (raw.Bytes.empty()) break;
        if (!raw.IsTag()) continue;
        const std::string part = TQMBEngine::Lowered(raw);
        std::string_view fields = part;
        const int argc = TQMBEngine::TagArgc(fields, ' ') - 1;
        const std::string tag = TQMBEngine::TagParts(fields, ' ');
        if (tag == "ml_event") {
            std::optional<TPlace> gathered;
            state = DisplayEvent(file->second, Area(text, tag), state, gathered, report, depth,
                                 next);
            if (gathered && state == Off && report) HiddenText(*gathered);
        } else if (tag == "ml_receive" || tag == "ml_send") {
            if (state == On && report)
                Report(At(file->second, raw.Bytes), false,
                       "the letter begins with the message display on: the message window stays "
                       "in front of the mail pages; end the scene before it with <meswinoff>");
            Area(text, tag);
        } else if (tag == "fileread" && argc >= 1) {
            const std::string target = TQMBEngine::TagParts(fields, ' ');
            if (!target.empty()) next.push_back(target);
            topFileread = true;
            break;
        }
    }
    if (!topFileread) next.push_back("title.mle");
    for (const std::string &target : next)
        if (target != "end") DisplayEntries[target] |= state;
    DisplayExits[{name, state}] = state;
    return state;
}

int TQMBLint::DisplayEvent(const TFile &file, std::string_view text, int state,
                           std::optional<TPlace> &gathered, bool report, int depth,
                           std::vector<std::string> &next) {
    // Gathered text is shown at the next flush, with the display as it is then.
    const auto flush = [&] {
        if (gathered && state == Off && report) HiddenText(*gathered);
        gathered.reset();
    };
    while (!text.empty()) {
        const TQMBEngine::TRawPart raw = TQMBEngine::TakePart(text);
        if (raw.Bytes.empty()) break;
        if (!raw.IsTag()) {
            if (!gathered) gathered = At(file, raw.Bytes);
            continue;
        }
        const std::string part = TQMBEngine::Lowered(raw);
        std::string_view fields = part;
        const int argc = TQMBEngine::TagArgc(fields, ' ') - 1;
        const std::string tag = TQMBEngine::TagParts(fields, ' ');
        const std::string argument = argc >= 1 ? TQMBEngine::TagParts(fields, ' ') : "";
        if (tag == "you" || tag == "me") {
            if (!gathered) gathered = At(file, raw.Bytes);
        } else if (tag == "meswinon") {
            state = On;
        } else if (tag == "meswinoff") {
            state = Off;
        } else if (tag == "picture" || tag == "clickwait") {
            flush();
        } else if (tag == "select" && argc >= 1) {
            flush();
            Area(text, tag);
        } else if (tag == "include") {
            flush();
            if (argc >= 1) {
                DisplayEntries[argument] |= state;
                state = DisplayFile(argument, state, false, depth + 1);
            }
        } else if (tag == "fileread" && argc >= 1) {
            next.push_back(argument);
        } else if (tag == "title" || tag == "setyou" || tag == "setme") {
            Area(text, tag);
        } else if (IsCondition(tag)) {
            // The area may or may not run: what follows meets either outcome.
            std::optional<TPlace> inside = gathered;
            const int after = depth < TQMBEngine::MaxNesting
                                  ? DisplayEvent(file, Area(text, tag), state, inside, report,
                                                 depth + 1, next)
                                  : state;
            if (!gathered) gathered = inside;
            state |= after;
        }
    }
    return state;
}

void TQMBLint::HiddenText(const TPlace &place) {
    Report(place, false,
           "this text is shown while the message display is off: the player clicks through pages "
           "that can't be seen; switch the display on with <meswinon> before it is shown");
}
