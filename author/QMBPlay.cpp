#include "QMBPlay.h"

#include "QMBFolder.h"
#include "QMBKernel2.h"
#include "QMBLint.h"
#include "bitmap.h"
#include "euc.h"
#include "json.h"
#include "midifile.h"
#include "page_shots.h"
#include "scripted_player.h"
#include "shots_index.h"

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

// Thrown at a choice met before in the same state.
struct TMerged {};

// The scripted player as a play-tester: pictures load from the folder as in the game, a run
// that needs a choice beyond the given ones takes the first phrase and, when it walks every path,
// notes the others to be walked from the start later; and what was
// read is noted for the summary.
class TPathPlayer : public TScriptedPlayer {
public:
    bool Branching = false;
    bool BoundReached = false;        // the run ended at --max-shown or --max-files
    std::vector<std::int32_t> Chosen; // every phrase taken in this run, in order
    // The phrases taken as {"value":...,"text":...}, for the path's line in the summary.
    std::vector<std::string> Taken;
    // Where the walk goes next: the choices of each phrase not taken, the last to be walked
    // first, so that the paths come in depth-first order.
    std::vector<std::vector<std::int32_t>> Alternatives;
    bool MergeStates = false;
    bool WithParameters = false; // the parameters line before the last
    std::uint64_t MaxShown = 0;
    int MaxFiles = 0;
    std::set<std::string> *Seen = nullptr;
    std::set<std::string> FilesRead;
    std::set<std::pair<std::string, int>> SectionsRun;
    bool Coverage = false;
    std::set<std::pair<std::string, int>> AreasRun;
    // The game's views, when the run lays out its pages; shots go to ShotsDir, named by ShotName.
    std::unique_ptr<TPageShots> Shots;
    bool LayPages = false; // each message laid out a page at a time; without, the pads alone draw
    std::string ShotsDir;
    std::string ShotName = "run";
    // What the game would tell the player in a box, as a fault of the scenario: a picture or a
    // tune that can't be opened (and why). The path fails.
    std::vector<std::string> Notices;
    // Each message drawn while the message display was off: pages the player clicks through unseen.
    std::vector<std::string> Hidden;
    // The letters filed, as the game's lists hold them, each with its lines as its pad drew them.
    std::vector<std::string> Letters;
    TShotsIndex *Index = nullptr; // told of each picture written and each phrase taken
    TStoryMap *Map = nullptr;     // told of each choice; the run's way through the story is Route
    TStoryMap::TRun Route;

    TPathPlayer() {
        KeepLines = false; // the lines go out as they come; only the last one is looked at
        // Each picture is read once a run: a story that goes round shows the same ones again.
        PictureLoads = [this](const std::string &file) {
            const auto known = Loaded.find(file);
            if (known != Loaded.end()) return known->second;
            QImage picture;
            return Loaded[file] = LoadBitmap(file, picture);
        };
    }

    void ScriptFileRead(const std::string &fileName) override {
        FilesRead.insert(fileName);
        WalkFile = Route.File = fileName;
        if (++FileReads > MaxFiles) {
            BoundReached = true;
            throw TScriptError(fileName, "the walk has read " + std::to_string(MaxFiles) +
                                             " script files on this path without reaching the "
                                             "end (--max-files); the story may never end");
        }
    }
    bool AreasWanted() const override { return Coverage; }
    void AreaRan(const std::string &fileName, int line) override {
        AreasRun.insert({fileName, line});
    }
    void SectionStarted(const std::string &fileName, int line, const std::string &kind) override {
        WalkFile = Route.File = fileName;
        SectionsRun.insert({fileName, line});
        if (Map) {
            Route.Steps.push_back({fileName, line, 0, Taking});
            Taking.clear();
            ChoicesInSection = 0;
        }
        Record("section " + fileName + ":" + std::to_string(line) + " " + kind,
               "{\"type\":\"section\",\"file\":" + JsonString(fileName) +
                   ",\"line\":" + std::to_string(line) + ",\"kind\":" + JsonString(kind) + "}");
    }

    void DoSync(const std::function<void()> &operation) override {
        CheckShown();
        TScriptedPlayer::DoSync(operation);
    }

    void Sleep(TWait reason, int milliseconds) override {
        CheckShown();
        if (Map && reason == TWait::Choice && !Offered.empty() && !Route.Steps.empty()) {
            const TStoryMap::TStep &section = Route.Steps[Route.Steps.size() - 1 - ChoicesInSection];
            const TStoryMap::TStep choice{section.File, section.Line, ++ChoicesInSection, Taking};
            std::vector<std::string> phrases;
            for (size_t at = 0; at < Offered.size() && at < 6; ++at)
                phrases.push_back(Readable(Offered[at].second));
            Map->AddChoice(choice, phrases);
            Route.Steps.push_back(choice);
            Taking.clear();
        }
        if (reason == TWait::Choice && Drops.empty() && !Offered.empty()) {
            if (Branching) {
                if (MergeStates && !Seen->insert(StateKey()).second) throw TMerged{};
                // The run goes on with the first phrase; each run walks one whole path.
                for (size_t at = std::min<size_t>(Offered.size(), 6); at-- > 1;) {
                    Alternatives.push_back(Chosen);
                    Alternatives.back().push_back(Offered[at].first);
                }
            }
            Drops.push_back(Offered.front().first);
        }
        if (reason == TWait::Choice && !Drops.empty()) {
            Chosen.push_back(Drops.front());
            Taken.push_back(Phrase(Drops.front()));
            if (Index) Index->Choice(Drops.front(), PhraseText(Drops.front()));
            Taking = PhraseText(Drops.front());
        }
        TScriptedPlayer::Sleep(reason, milliseconds);
    }

    // The path's line in the summary, after its choices and its end: what it did, and what its
    // record has filed.
    std::string Deeds() const {
        const auto list = [](const std::vector<std::string> &items) {
            std::string text;
            for (const std::string &item : items)
                text += (text.empty() ? "" : ",") + item;
            return "[" + text + "]";
        };
        const auto titles = [](const std::vector<TFiledLetter> &letters) {
            std::vector<std::string> items;
            for (const TFiledLetter &letter : letters)
                items.push_back(JsonString(Readable(letter.Title)));
            return items;
        };
        std::vector<std::string> album;
        for (const TAlbumPicture &picture : Run.Album)
            album.push_back("{\"file\":" + JsonString(picture.File) +
                            ",\"title\":" + JsonString(Readable(picture.Title)) + "}");
        std::vector<std::string> hidden, notices;
        for (const std::string &text : Hidden)
            hidden.push_back(JsonString(text));
        for (const std::string &notice : Notices)
            notices.push_back(JsonString(notice));
        return ",\"taken\":" + list(Taken) + ",\"parameters\":" + ParameterValues() +
               ",\"received\":" + list(titles(Run.Received)) +
               ",\"sent\":" + list(titles(Run.Sent)) + ",\"album\":" + list(album) +
               ",\"letters\":" + list(Letters) + ",\"hidden\":" + list(hidden) +
               ",\"notices\":" + list(notices);
    }

    std::string Parameters() const {
        return "{\"type\":\"parameters\",\"values\":" + ParameterValues() + "}";
    }

    // The parameters as a JSON object, name to value.
    std::string ParameterValues() const {
        std::string values;
        for (size_t at = 0; at < StoryState.ParamNames.size(); ++at)
            values += std::string(values.empty() ? "" : ",") +
                      JsonString(StoryState.ParamNames[at]) + ":" +
                      std::to_string(StoryState.ParamValues[at]);
        return "{" + values + "}";
    }

    // --- what the player sees, through the game's views ---
    void PictureShow(const std::string &file) override {
        const bool loads = Loads(file);
        TScriptedPlayer::PictureShow(file);
        if (!loads) Notices.push_back(file + " がオープンできません" + OtherLetters(file));
        if (Shots) Shots->PictureShow(file);
    }
    // The game's music player reads the tune when it starts it, and tells of one it can't play
    // once a run; so does the play-tester, whether or not the player has the music on.
    void MIDIPlayerRequest(const std::string &name) override {
        TScriptedPlayer::MIDIPlayerRequest(name);
        if (name.empty() || !TunesTold.insert(name).second) return;
        try {
            ReadMidiFile(name);
        } catch (const TMidiError &error) {
            const std::string text = name + " がオープンできません\n'" + name + "' " +
                                     MidiRefusal(error) + OtherLetters(name);
            Record("notice " + text, "{\"type\":\"notice\",\"text\":" + JsonString(text) + "}");
            Notices.push_back(text);
        }
    }
    void SetMessageShow(bool on) override {
        TScriptedPlayer::SetMessageShow(on);
        if (Shots) Shots->MessageShow(on);
    }
    void ShowEventMessage(const std::string &text) override {
        TScriptedPlayer::ShowEventMessage(text);
        if (!Run.Scene.MessageShow) Hidden.push_back(Readable(text));
        if (!Shots || !LayPages) return;
        // Each page goes out as it is laid out: a message of any length holds one page.
        Shots->Lay(text, [&](const TPageShots::TPage &page) {
            std::string lines;
            for (const std::string &line : page.Lines)
                lines += std::string(lines.empty() ? "" : ",") + JsonString(line);
            Record("page", "{\"type\":\"page\",\"lines\":[" + lines + "]" +
                               (Shots->Hidden() ? ",\"hidden\":true" : "") +
                               Shot(page.Picture, "page", Shots->Hidden()) + "}");
        });
    }
    void SetPaper(TLetterPad pad, const std::string &file) override {
        TScriptedPlayer::SetPaper(pad, file);
        if (Shots) Shots->SetPaper(pad, file);
    }
    void AddSheet(TLetterPad pad, const std::string &file) override {
        TScriptedPlayer::AddSheet(pad, file);
        if (Shots) Shots->AddSheet(pad, file);
    }
    void WriteLetter(TLetterPad pad, const std::string &text) override {
        TScriptedPlayer::WriteLetter(pad, text);
        if (Shots) Shots->WriteLetter(pad, text);
    }
    void AddReceivedLetter(const std::string &body, const std::string &title,
                           const std::string &header, const std::string &footer) override {
        const size_t filed = Run.Received.size();
        TScriptedPlayer::AddReceivedLetter(body, title, header, footer);
        Filed("mailbox", title, TLetterPad::PostLetter, Run.Received.size() > filed);
    }
    void AddSentLetter(const std::string &body, const std::string &title, const std::string &header,
                       const std::string &footer) override {
        const size_t filed = Run.Sent.size();
        TScriptedPlayer::AddSentLetter(body, title, header, footer);
        Filed("posted", title, TLetterPad::Writeing, Run.Sent.size() > filed);
    }

protected:
    void Ending() override {
        if (WithParameters) Record("parameters", Parameters());
    }
    void DrawScene(const TScene &scene) override {
        TScriptedPlayer::DrawScene(scene);
        if (!Shots) return;
        Shots->PageStyle(scene.Bold, scene.Coloured);
        if (!scene.Page.empty()) Shots->DrawPage(scene.Page);
    }

private:
    std::string WalkFile = "title.mle"; // the script file the walk is in
    std::string Taking;                 // the phrase just taken, for the map's next step
    int ChoicesInSection = 0;
    std::map<std::string, bool> Loaded;
    int FileReads = 0;

    int Step = 0;

    // Writes the picture as the next step of the path; the field that names it, or nothing.
    std::string Shot(const QImage &picture, const std::string &what, bool hidden = false,
                     bool unfiled = false) {
        if (ShotsDir.empty()) return {};
        char step[16];
        std::snprintf(step, sizeof step, "%04d", ++Step);
        const std::string name = ShotName + "-" + step + "-" + what + ".png";
        if (!picture.save(QString::fromStdString(ShotsDir + "/" + name), "PNG"))
            throw std::runtime_error(ShotsDir + "/" + name + ": can't write the picture");
        if (Index) Index->Picture(name, what, hidden, unfiled);
        return ",\"shot\":" + JsonString(name);
    }

    std::set<std::string> TunesTold;

    // A letter its section ends with. A title listed already files nothing, as in the game: the
    // list keeps the first letter of the title, and the path's letters are the lists'. The pad
    // showed the letter all the same, so its shot is taken, and says so.
    void Filed(const std::string &box, const std::string &title, TLetterPad pad, bool filed) {
        if (filed) {
            std::string lines;
            if (Shots)
                for (const std::string &line : Shots->LetterLines(pad))
                    lines += (lines.empty() ? "" : ",") + JsonString(line);
            Letters.push_back("{\"box\":" + JsonString(box) +
                              ",\"title\":" + JsonString(Readable(title)) + ",\"lines\":[" +
                              lines + "]}");
        }
        if (!Shots || ShotsDir.empty()) return;
        const std::string field = Shot(Shots->Letter(pad), "letter", false, !filed);
        Record("letter shot", "{\"type\":\"letter shot\"" + field +
                                  (filed ? "" : ",\"filed\":false") + "}");
    }

    // What an author is told besides the game's words when only capitals tell a file on disk from
    // the name the script gives.
    static std::string OtherLetters(const std::string &name) {
        const std::string other = TScenarioFolder().OtherLetters(name);
        if (other.empty()) return {};
        return " (there is '" + other + "', with other letters; names in scripts are read in small "
               "letters, so rename the file to '" + name + "')";
    }

    // The phrase of that value on the palette now.
    std::string Phrase(std::int32_t value) const {
        return "{\"value\":" + std::to_string(value) +
               ",\"text\":" + JsonString(PhraseText(value)) + "}";
    }
    std::string PhraseText(std::int32_t value) const {
        for (size_t at = 0; at < Offered.size() && at < 6; ++at)
            if (Offered[at].first == value) return Readable(Offered[at].second);
        return {};
    }

    void CheckShown() {
        if (StoryState.Shown <= MaxShown) return;
        BoundReached = true;
        throw TScriptError(WalkFile, "the walk has shown or waited for " +
                                         std::to_string(MaxShown) +
                                         " things on this path without reaching the end "
                                         "(--max-shown); the story may never end");
    }

    // Everything that steers the rest of the story from this choice on.
    std::string StateKey() {
        std::string key;
        for (size_t at = 0; at < StoryState.ParamNames.size(); ++at)
            key +=
                StoryState.ParamNames[at] + "=" + std::to_string(StoryState.ParamValues[at]) + ";";
        key += "|" + StoryState.YouName + "|" + StoryState.MeName + "|" +
               std::to_string(StoryState.Random.SeedValue()) + "|" +
               std::to_string(StoryState.NestingDepth) + "|" +
               std::to_string(std::hash<std::string_view>()(StoryState.SelectRest));
        if (TQMBGeneral *story = StoryEngine())
            key += "|" + story->FileName + "|" + story->NextFile;
        for (const auto &[value, text] : Offered)
            key += "|" + std::to_string(value) + " " + text;
        return key;
    }
};

void ShowScreens(TPathPlayer &player, const std::string &name, const TQMBPlay &play) {
    if (!play.Pages && play.ShotsDir.empty()) return;
    player.Shots = std::make_unique<TPageShots>(play.MessageWindow);
    player.LayPages = true;
    player.Shots->Pictures = !play.ShotsDir.empty();
    player.ShotsDir = play.ShotsDir;
    player.ShotName = name;
}

std::string ChoiceList(const std::vector<std::int32_t> &choices) {
    std::string list;
    for (std::int32_t value : choices)
        list += (list.empty() ? "" : ",") + std::to_string(value);
    return "[" + list + "]";
}

// How a path ended, for the index of its pictures.
std::string Outcome(const TPathPlayer &player, bool merged) {
    std::string outcome = "choices " + ChoiceList(player.Chosen) + ": ";
    const std::string last = player.Transcript().empty() ? "" : player.Transcript().back();
    if (merged)
        outcome += "a choice met again in a state an earlier path met it in; walked there";
    else if (last == "end")
        outcome += "reached the end";
    else
        outcome += last;
    for (const std::string &notice : player.Notices)
        outcome += "\nnotice: " + notice;
    return outcome;
}

} // namespace

void TQMBPlay::Emit(std::vector<std::string> &lines, const std::string &line) {
    LastLine = line;
    if (Output)
        Output(line);
    else
        lines.push_back(line);
}

std::vector<std::string> TQMBPlay::PlayOnce() {
    std::vector<std::string> lines;
    TPathPlayer player;
    player.Drops.assign(Choices.begin(), Choices.end());
    player.Rewrites = Rewrites;
    player.StoryState.Random.Seed(Seed);
    player.MaxShown = MaxShown;
    player.MaxFiles = MaxFiles;
    player.WithParameters = true;
    ShowScreens(player, "run", *this);
    player.JsonSink = [&](const std::string &line) { Emit(lines, line); };
    std::unique_ptr<TShotsIndex> index;
    if (!ShotsDir.empty()) {
        index = std::make_unique<TShotsIndex>(ShotsDir);
        index->BeginPath("run");
        player.Index = index.get();
    }
    if (Resume) {
        player.Resume(*Resume);
        player.PlayStory(Resume->NextFile);
    } else {
        player.PlayStory();
    }
    Failed = LastLine.find("\"type\":\"end\"") == std::string::npos || !player.Notices.empty();
    if (index) {
        index->EndPath(Outcome(player, false), Failed > 0);
        index->Finish();
    }
    return lines;
}

std::vector<std::string> TQMBPlay::AllPaths() {
    EngineRuns = Paths = Ended = Merged = Failed = 0;
    std::vector<std::string> lines;
    std::string errors, notices;
    std::set<std::string> seen;
    std::set<std::string> filesRead;
    std::set<std::pair<std::string, int>> sectionsRun;
    std::set<std::pair<std::string, int>> areasRun;
    std::map<std::pair<std::string, int>, int> pathsThrough; // sections and areas: paths run
    bool limited = false;
    bool bounded = false;

    std::unique_ptr<TShotsIndex> index;
    if (!ShotsDir.empty()) index = std::make_unique<TShotsIndex>(ShotsDir);
    std::vector<std::vector<std::int32_t>> stack = {Choices};
    while (!stack.empty()) {
        if (Paths >= MaxPaths) {
            limited = true;
            break;
        }
        const std::vector<std::int32_t> prefix = stack.back();
        stack.pop_back();
        TPathPlayer player;
        player.Drops.assign(prefix.begin(), prefix.end());
        player.Rewrites = Rewrites;
        player.StoryState.Random.Seed(Seed);
        player.Branching = true;
        player.MergeStates = Rewrites == 0;
        player.Seen = &seen;
        player.MaxShown = MaxShown;
        player.MaxFiles = MaxFiles;
        player.Coverage = Coverage || Map; // the map marks the areas no path runs
        player.Map = Map;
        ++EngineRuns;
        char name[16];
        std::snprintf(name, sizeof name, "p%04d", EngineRuns);
        // The walk prints path lines only: the pages are laid out for the pictures alone, and the
        // pads draw every letter for the path's list of them.
        player.Shots = std::make_unique<TPageShots>(MessageWindow);
        player.Shots->Pictures = player.LayPages = !ShotsDir.empty();
        player.ShotsDir = ShotsDir;
        player.ShotName = name;
        player.Index = index.get();
        if (index) index->BeginPath(name);
        bool merged = false;
        try {
            player.PlayStory();
        } catch (const TMerged &) {
            merged = true;
        }
        if (index)
            index->EndPath(Outcome(player, merged),
                           !merged && (player.Transcript().back() != "end" ||
                                       !player.Notices.empty()));
        // The phrases not taken before the run ended or merged are walked later all the same.
        stack.insert(stack.end(), player.Alternatives.begin(), player.Alternatives.end());
        filesRead.insert(player.FilesRead.begin(), player.FilesRead.end());
        sectionsRun.insert(player.SectionsRun.begin(), player.SectionsRun.end());
        areasRun.insert(player.AreasRun.begin(), player.AreasRun.end());
        if (Map) {
            // A run that merged stopped at a choice walked before: its way there counts, and
            // neither its end nor an error.
            const std::string last = player.Transcript().empty() ? "" : player.Transcript().back();
            player.Route.Ended = !merged && last == "end";
            if (!merged && last.rfind("error ", 0) == 0)
                player.Route.Error = last.substr(std::string("error ").size());
            if (!merged) player.Route.Notices = player.Notices;
            Map->AddRun(player.Route);
        }
        if (merged) {
            ++Merged;
            continue;
        }
        for (const auto &place : player.SectionsRun)
            ++pathsThrough[place];
        for (const auto &place : player.AreasRun)
            ++pathsThrough[place];
        ++Paths;
        const std::string last = player.Transcript().back();
        const std::string choices =
            ChoiceList(player.Chosen) +
            (ShotsDir.empty() ? "" : ",\"shots\":" + JsonString(player.ShotName));
        if (last != "end" || !player.Notices.empty()) ++Failed;
        if (!player.Notices.empty()) {
            std::string told;
            for (const std::string &notice : player.Notices)
                told += (told.empty() ? "" : ",") + JsonString(notice);
            notices += std::string(notices.empty() ? "" : ",") + "{\"choices\":" + choices +
                       ",\"notices\":[" + told + "]}";
        }
        if (last == "end") {
            ++Ended;
            Emit(lines, "{\"type\":\"path\",\"choices\":" + choices + ",\"end\":true" +
                            player.Deeds() + "}");
        } else {
            const std::string message = last.substr(std::string("error ").size());
            Emit(lines, "{\"type\":\"path\",\"choices\":" + choices + ",\"end\":false,\"error\":" +
                            JsonString(message) + player.Deeds() + "}");
            errors += std::string(errors.empty() ? "" : ",") + "{\"choices\":" + choices +
                      ",\"message\":" + JsonString(message) + "}";
        }
        // A path that never ends is a loop the other paths most likely share: walking each of
        // them to the bound as well would take long and tell nothing new.
        if (player.BoundReached) {
            bounded = true;
            break;
        }
    }

    // What no path reached, measured against what the checker finds in the folder.
    TQMBLint lint(".");
    lint.Check();
    std::set<std::string> scripts(lint.ScriptFiles.begin(), lint.ScriptFiles.end());
    std::error_code failure;
    for (const auto &entry : std::filesystem::directory_iterator(".", failure))
        if (entry.path().extension() == ".mle") scripts.insert(entry.path().filename().string());
    std::string files;
    for (const std::string &file : scripts)
        if (!filesRead.count(file))
            files += std::string(files.empty() ? "" : ",") + JsonString(file);
    std::string sections;
    for (const auto &section : lint.Sections)
        if (!sectionsRun.count({section.File, section.Line}))
            sections += std::string(sections.empty() ? "" : ",") +
                        "{\"file\":" + JsonString(section.File) +
                        ",\"line\":" + std::to_string(section.Line) +
                        ",\"kind\":" + JsonString(section.Kind) + "}";
    Emit(lines,
         "{\"type\":\"summary\",\"paths\":" + std::to_string(Paths) +
             ",\"reached_end\":" + std::to_string(Ended) + ",\"failed\":" + std::to_string(Failed) +
             ",\"merged\":" + std::to_string(Merged) +
             ",\"engine_runs\":" + std::to_string(EngineRuns) +
             ",\"path_limit_reached\":" + (limited ? "true" : "false") +
             ",\"bound_reached\":" + (bounded ? "true" : "false") + ",\"errors\":[" + errors +
             "],\"notices\":[" + notices + "],\"unreached_files\":[" + files + "],\"unreached_sections\":[" + sections + "]}");
    if (Map) Map->AddScripts(lint, areasRun);
    if (Coverage) {
        // A place met only on runs that merged into a path walked before counts as run, by none
        // of the paths counted.
        std::string areas, sectionCounts, unrun;
        const auto count = [&](const std::string &file, int line, const std::string &kind,
                               const std::set<std::pair<std::string, int>> &run,
                               std::string &list) {
            const auto found = pathsThrough.find({file, line});
            list +=
                std::string(list.empty() ? "" : ",") + "{\"file\":" + JsonString(file) +
                ",\"line\":" + std::to_string(line) + ",\"kind\":" + JsonString(kind) +
                ",\"paths\":" + std::to_string(found == pathsThrough.end() ? 0 : found->second) +
                "}";
            if (!run.count({file, line}))
                unrun += std::string(unrun.empty() ? "" : ",") +
                         JsonString(file + ":" + std::to_string(line));
        };
        for (const auto &section : lint.Sections)
            count(section.File, section.Line, section.Kind, sectionsRun, sectionCounts);
        for (const auto &area : lint.Areas)
            count(area.File, area.Line, area.Kind, areasRun, areas);
        Emit(lines, "{\"type\":\"coverage\",\"sections\":[" + sectionCounts + "],\"areas\":[" +
                        areas + "],\"never_run\":[" + unrun + "]}");
    }
    if (index) index->Finish();
    return lines;
}
