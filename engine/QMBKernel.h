#pragma once

#include "QMBError.h"
#include "QMBHost.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Display codes that the interpreter writes into the message buffer and the views draw.
namespace QMBCode {
constexpr char Lead = '\xFF';
constexpr char LineBreak = '\xF0';
constexpr char Paragraph = '\xF1';
constexpr char Wait = '\xF2';
constexpr char Pause = '\xF3';
constexpr char BoldOn = '\xF4';
constexpr char BoldOff = '\xF5';
constexpr char ColourOn = '\xF6';
constexpr char ColourOff = '\xF7';
// Written by no tag: in a filed letter, where its text reached the pad anew and so began a line
// of its own.
constexpr char LetterLine = '\xF8';
} // namespace QMBCode

// The base of every script engine: it takes script text apart (the scanner), runs the tags that
// every kind of script knows (the interpreter), and asks the main window for screen changes
// through hand-overs to the GUI thread. Subclasses run the four kinds of script.
//
// Script text stays 8-bit EUC-JP bytes throughout. The scanner consumes a string_view from its
// front, so taking a part costs only the part and a whole script is scanned in linear time.
class TQMBEngine {
public:
    explicit TQMBEngine(TQMBHost &host);
    virtual ~TQMBEngine() = default;
    TQMBEngine(const TQMBEngine &) = delete;
    TQMBEngine &operator=(const TQMBEngine &) = delete;

    // The text of the file read last, the message buffer, and the fields that hand a request's
    // arguments to its GUI-thread half.
    std::string PictureName;
    std::string ScriptText;
    std::string Telling;
    std::string MusicName;
    std::string ItemText;
    std::int32_t ItemValue = 0;
    bool MailVisible = false;

    // The script file this engine's text came from, for error messages, and where each of its
    // lines starts in ScriptText.
    std::string FileName;
    std::vector<std::size_t> LineStarts;
    // Where each conditional area that ran stands, as trails, when the host wants them.
    std::vector<std::vector<std::size_t>> AreaTrails;

    // Virtual operations, in slot order.
    virtual void DoMesDisp() {}
    virtual void ReadString(std::string_view text);
    virtual void TagExecute(std::string_view &rest, const std::string &tag);
    virtual void MailBoxDisp(bool visible);
    virtual void SyncMailDisp();

    // Reading a script file; the file and line that named it go into the error when it can't be
    // read.
    void ReadFile(const std::string &fileName, const std::string &askedBy = {}, int line = 0);
    // The line of ScriptText's byte at the offset, as the file was written (1-based).
    int LineOf(std::size_t offset) const;

    // One line of a file as the reader joins it: the bytes [Start, End) before its LF, of which
    // [First, Last) are left once every byte of 0x20 or less is trimmed from both ends.
    struct TFileLine {
        std::size_t Start, End, First, Last;
    };
    static TFileLine LineAt(const std::string &raw, std::size_t start);
    // The scanner.
    static void NextParts(std::string_view &text, std::string &part);
    // A part as it stands in the text, not lowered yet, without the blanks around it.
    struct TRawPart {
        std::string_view Bytes;
        bool CapitalSecondByte = false; // a two-byte character's second byte is a capital
        bool NoAscii = false; // every byte is 0x80 or above
        bool IsTag() const { return !Bytes.empty() && Bytes.front() == '<'; }
    };
    // NextParts in two steps, so a part can be lowered straight into the string it goes to.
    static TRawPart TakePart(std::string_view &text);
    static void AppendLowered(const TRawPart &part, std::string &out);
    static std::string Lowered(const TRawPart &part); // AppendLowered into a string of its own
    static int TagArgc(std::string_view text, char separator);
    static std::string TagParts(std::string_view &text, char separator);
    // TagParts without the copy: the field where it stands in the text.
    static std::string_view TagField(std::string_view &text, char separator);
    static void TagSkip(std::string_view &text, std::string_view name);
    static std::string TagAreaGet(std::string_view &text, std::string_view name);
    static void TagAreaSkip(std::string_view &text, std::string_view name);
    // An area to be run, cut as TagAreaGet cuts it. Scanning the area where it stands in the text
    // gives the parts of its joined copy, blanks between them aside, unless stripping a part cut
    // a two-byte character in two; so the area is copied into the spare only then.
    struct TArea {
        std::string_view Text;
        bool InPlace; // Text stands in the text, not in the spare
    };
    static TArea TagAreaToRun(std::string_view &text, std::string_view name, std::string &spare);
    // The text's parts, lowered and joined: what TagAreaGet gives for an area of these bytes.
    static std::string Joined(std::string_view text);
    // How many parts the text holds.
    static std::size_t PartCount(std::string_view text);
    // A number as a tag's number argument is read: an optional sign, decimal digits, 32 bits.
    // Nothing when the text is not one.
    static std::optional<std::int32_t> ParseNumber(std::string_view text);

    // The interpreter.
    void Execute(std::string_view text);
    // Set by the engine that runs this one's section: the text ReadString gets is the section's
    // area where it stands in the file, not the area's joined copy.
    bool TextInPlace = false;
    void SelectExecute(const std::string &area, const std::string &name);

    // Story state and display requests.
    void AddTelling(std::string_view text) { Telling.append(text); }
    void SetParameter(std::string_view name, std::int32_t value);
    std::int32_t GetParameter(std::string_view name) const;
    void DispTelling();
    void MIDIPlay(const std::string &name);
    void DoSoundPlay();
    void SelItemClear();
    void SyncItemClear();
    void SelItemAdd(std::int32_t value, const std::string &text);
    void SyncItemAdd();
    void SelDoDisp();
    void SyncSelectDisp();
    void PictureScreen(const std::string &file);
    void PicScr();

    static constexpr int PollInterval = 100; // ms between looks at a flag the player sets
    static constexpr int MaxNesting = 200;   // areas and included files, one inside another

protected:
    TQMBHost &Host;
    TStoryState &State;

    // Strict decimal conversion of a tag's number argument: optional sign, digits, 32 bits.
    std::int32_t TagNumber(std::string_view tagName, std::string_view text) const;
    // Polls the flag every PollInterval until it holds the value.
    void WaitUntil(const std::atomic<bool> &flag, bool value, TWait reason);
    void AddCode(char code);
    // For each text being run, innermost last: the text, the tag of it running now, and whether
    // the text is an area where it stands in its script rather than the area's joined copy.
    struct TRunning {
        std::string_view Text;
        const char *Tag;
        bool InPlace;
    };
    std::vector<TRunning> Running;
    // Execute, for an area as TagAreaToRun gave it.
    void ExecuteText(std::string_view text, bool inPlace);
    // The trail an error thrown here would take: for each text being run, innermost first, the
    // number of parts before its running tag.
    std::vector<std::size_t> CurrentTrail() const;
    // Runs an area that was taken off the script, counting its nesting.
    void ExecuteArea(std::string_view tagName, const TArea &area);
    // Runs one level of nesting (an area or an included file); what names it in the error.
    void Nested(std::string_view what, const std::function<void()> &run);
    // Throws when a file name of the tag would be read from outside the scenario folder.
    void CheckName(std::string_view tagName, const std::string &name) const;
    // A hand-over that loads the picture: its error names this engine's file as well.
    void PictureSync(const std::string &file, const std::function<void()> &operation);
};
