#pragma once

#include "QMBFolder.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The checker behind qmb-lint: reads a scenario folder as the game does, from "title.mle" along
// every fileread and include, with the engine's own scanner, and tells the author at which line
// and column of which file a script does something other than it seems to.
class TQMBLint {
public:
    struct TFinding {
        std::string File;
        int Line = 1;
        int Column = 1; // in characters, a two-byte character counting one
        bool Error = false;
        std::string Message; // UTF-8
        // What the others may follow from (an area left open, a file that includes itself):
        // told first, so the author mends it before anything else.
        bool Cause = false;
    };
    // A section as the title engine meets it.
    struct TSection {
        std::string File;
        int Line = 1;
        std::string Kind; // "ml_event", "ml_receive", "ml_send"
    };

    explicit TQMBLint(std::filesystem::path folder);

    // Checks the whole scenario; the findings come out sorted.
    void Check();

    std::vector<TFinding> Findings;
    std::vector<TSection> Sections;
    // Every conditional area (flagif, flagunless, parmeq, parmge, parmlt) inside a section, by
    // its opening tag; Kind is the tag's name.
    std::vector<TSection> Areas;
    std::vector<std::string> ScriptFiles; // script files reached, in the order first met
    // What a place in a script does that the story's map shows beside its section: "sets" or
    // "tests" a flag or parameter, files a "letter" ("mailbox/" or "posted/" and its title), adds
    // an "album" picture (its title), reads a file with "fileread" or "include" in a section, or
    // with "next", the top-level fileread. Names and titles are EUC-JP as in the script.
    struct TUse {
        std::string File;
        int Line = 1;
        std::string What;
        std::string Name;
    };
    std::vector<TUse> Uses;

    // 0 clean, 1 warnings only, 2 errors.
    int ExitStatus() const;
    static std::string Text(const TFinding &finding); // file:line:column: error|warning: message
    static std::string Json(const std::vector<TFinding> &findings);

private:
    struct TFile {
        std::string Name;
        std::string Raw;
        std::string Joined;                  // lines trimmed and joined as the engine does
        std::vector<std::size_t> LineStarts; // where each line starts in Joined
        std::vector<std::size_t> RawStarts;  // and in Raw
        std::vector<std::size_t> Leading;    // blanks trimmed from its front
    };
    struct TPlace {
        const TFile *File;
        std::size_t Offset; // in Joined
    };
    struct TArea {
        std::string_view Body;
        bool Closed = false;
    };
    // A tag that adds a level of nesting when it runs: an area, or an include and its file.
    struct TNestingSite {
        TPlace Place;
        std::string Tag;
        int Depth = 0;      // areas around it in its file
        std::string Target; // the file an include reads
    };
    // Bold and colour switched on in a section and not off again yet.
    struct TStyle {
        std::optional<TPlace> Bold, Colour;
    };

    void Report(const TPlace &place, bool error, const std::string &message, bool cause = false);
    void Report(const std::string &file, bool error, const std::string &message);
    std::pair<int, int> Position(const TPlace &place) const;

    // Reads a script file named by a script (or the first one) and checks it at its top level.
    void ScriptFile(const std::string &name, const TPlace *askedBy, const std::string &tag);
    void CheckBytes(const TFile &file);
    void Join(TFile &file);
    void TopLevel(const TFile &file);
    void Section(const TFile &file, const std::string &kind, std::string_view text, int depth,
                 std::string &letterTitle, TStyle &style);
    // Reports where areas and included files run past the engine's nesting limit.
    void CheckNesting();
    // Reports every round of the chain of files that shows nothing and waits for nothing.
    void CheckQuietRounds(const std::map<std::string, std::set<std::string>> &chain);
    // Warns of a phrase that takes more than the two lines of a palette tile.
    void CheckPhrase(const std::string &phrase, const TPlace &place);
    void Select(const TFile &file, std::string_view text, const TPlace &place);
    TArea CutArea(const TFile &file, std::string_view &text, const std::string &name,
                  const TPlace &opening);

    // Whether a file that a script names is there under that very name; reports it otherwise.
    bool NeedFile(const std::string &name, const TPlace &place, const std::string &tag, bool error);
    void NeedPicture(const std::string &name, const TPlace &place, const std::string &tag,
                     bool error);
    // A music file: there, and a Standard MIDI File our reader takes; a warning otherwise, as the
    // game plays nothing and goes on.
    void NeedMusic(const std::string &name, const TPlace &place);
    void UseName(const std::string &name, bool number, bool assigns, const TPlace &place);
    TPlace At(const TFile &file, std::string_view bytes) const {
        return {&file, std::size_t(bytes.data() - file.Joined.data())};
    }

    std::filesystem::path Folder;
    TScenarioFolder Source;
    std::map<std::string, std::string> Listing; // lowered name -> name on disk
    std::map<std::string, TFile> Files;         // script files read
    std::deque<std::string> Pending;            // read, not checked yet
    std::set<std::string> Reached;              // every file named, as named
    std::map<std::string, bool> PictureLoads;
    std::map<std::string, std::string> MusicReads; // name -> why it can't be played, or empty
    std::map<std::string, std::pair<bool, TPlace>> Names; // name -> (used as a number, first use)
    std::set<std::string> Assigned;
    std::map<std::string, TPlace> AlbumTitles;
    std::map<std::string, TPlace> LetterTitles; // "mailbox/title" or "posted/title"
    // The chain: for each script file, the files the story may read after it.
    std::map<std::string, std::set<std::string>> Next;
    std::map<std::string, std::set<std::string>> Includes;
    std::map<std::string, std::set<std::string>> EventNext;
    // The first letter section of either kind, and the first reply: they need the fixed pictures.
    std::optional<TPlace> FirstLetter;
    std::optional<TPlace> FirstReply;
    std::string FirstLetterKind;
    // For each script file: its includes, and the first area tag at each depth.
    std::map<std::string, std::vector<TNestingSite>> Nesting;
    std::set<std::pair<std::string, int>> AreaDepths; // (file, depth) with an area recorded
    std::set<std::string> Shows; // script files with a section that may show or wait
    // The filereads inside a file's events, in order: the file named, and whether a condition
    // is around the tag.
    std::map<std::string, std::vector<std::pair<std::string, bool>>> EventFilereads;
    std::map<std::string, std::string> TopFileread; // a file's top-level fileread, if any

    // --- what the sections do with flags, parameters and their text (QMBLintFlow.cpp) ---
    // The values a tag can give a name: closed ranges, or any value at all.
    struct TValues {
        bool Any = false;
        std::vector<std::pair<std::int64_t, std::int64_t>> Ranges;
    };
    // A name read by a condition, and the value it is compared with.
    struct TRead {
        std::string Tag;
        std::string Name;
        std::int64_t Value = 0;
        TPlace Place;
    };
    std::map<std::string, TValues> Gives;
    std::vector<TRead> Reads;
    // Notes what the section reads and sets; warns of text it drops, of a page left empty by a
    // pause, and of a letter that is never waited for.
    void Flow(const TFile &file, const std::string &kind, std::string_view body,
              const TPlace &section);
    // Names read and set nowhere, and values compared that nothing gives.
    void CheckFlow();
    // Edits from one name to the other; the nearest of the names within a few edits, or empty.
    static std::size_t Distance(const std::string &from, const std::string &to);
    static std::string Nearest(const std::string &name, const std::vector<std::string> &names);
    // Every name a script file in the folder gives to a file, by a tag anywhere in it, reached
    // or not; a file names itself for nothing.
    std::set<std::string> NamedByOthers() const;
    // After a byte that is not EUC-JP a file is read as garbage: its further findings are noise.
    void DropAfterEncodingErrors();

    // --- the message display across the story (QMBLintDisplay.cpp) ---
    // For each file, the states the display may be in when the story enters it (1 off, 2 on).
    std::map<std::string, int> DisplayEntries;
    // For a file entered in a state, the states it may leave; both while it is being read.
    std::map<std::pair<std::string, int>, int> DisplayExits;
    // The first text of an event: it is drawn on the message window's background.
    std::optional<TPlace> FirstEventText;
    // Warns of text shown while the display is off and of a letter that begins while it is on.
    void CheckDisplay();
    // Walks a file's sections from a state of the display; gives the states it leaves and adds
    // to the entries of the files it leads to. Reports only when told to.
    int DisplayFile(const std::string &name, int state, bool report, int depth);
    int DisplayEvent(const TFile &file, std::string_view text, int state,
                     std::optional<TPlace> &gathered, bool report, int depth,
                     std::vector<std::string> &next);
    void HiddenText(const TPlace &place);
};
