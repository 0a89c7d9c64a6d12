#pragma once

#include "QMBKernel.h"

#include <array>
#include <vector>

// The title engine: reads a script file at its top level, runs each section with a fresh engine of
// the section's kind, and learns from fileread which file the story reads next.
class TQMBGeneral : public TQMBEngine {
public:
    using TQMBEngine::TQMBEngine;

    std::string NextFile = "title.mle";
    // The file and line that named NextFile, for the error when it can't be read.
    std::string NextFileAskedBy;
    int NextFileLine = 0;

    void ReadString(std::string_view text) override;
    // Reads the first file and then each file that the last one named, until one names "end".
    void RunChain(const std::string &firstFile);

private:
    template <class TSection>
    void RunSection(std::string_view kind, std::string_view sectionTag, std::string_view &text,
                    bool inScript);
    // Where in ScriptText the tag stands that an error's trail leads to, from a section's area.
    std::size_t TrailPosition(std::size_t areaStart, const std::vector<std::size_t> &trail) const;
};

// The event engine: a scene on the picture screen, its text read page by page, with click waits,
// the message display switch, album pictures, included files and the story's next file.
class TQMBEvent : public TQMBEngine {
public:
    using TQMBEngine::TQMBEngine;

    bool MesWin = false;
    bool ClickMarkOn = false;
    // Where the last fileread of the section stands, as an error's trail would lead there.
    std::vector<std::size_t> FilereadTrail;
    std::string AlbumFile;
    std::string AlbumTitle;

    void DoMesDisp() override;
    void ReadString(std::string_view text) override;
    void TagExecute(std::string_view &rest, const std::string &tag) override;

    void MesWinDisp(bool on);
    void SyncMesWinDisp();
    void ClickMark(bool on);
    void SyncClickMark();
    void AlbumAdd(const std::string &file, const std::string &title);
    void SyncAlbumAdd();
};

// What the two letter engines share: a letter drawn on a pad under a header picture, its text kept
// for filing, and the header, footer and title tags.
class TQMBLetter : public TQMBEngine {
public:
    TQMBLetter(TQMBHost &host, TLetterPad pad) : TQMBEngine(host), Pad(pad) {}

    std::string LetterBody;
    std::string LetterTitle;
    std::string HeaderFile = "header.bmp";
    std::string FooterFile = "footer.bmp";

    void DoMesDisp() override;

    void SetHeader(const std::string &file);
    void SyncHeader();
    void SetFooter(const std::string &file);
    void SyncFooter();

protected:
    // Runs the header and title tags; gives back the tag's name and its arguments for the rest.
    std::string_view LetterTag(std::string_view &rest, const std::string &tag,
                               std::string_view &args);

private:
    TLetterPad Pad;
};

// The send engine: the player composes a reply from offered phrases, may rewrite it with the
// story's parameters put back as they were, and posts it.
class TQMBSend : public TQMBLetter {
public:
    explicit TQMBSend(TQMBHost &host) : TQMBLetter(host, TLetterPad::Writeing) {}

    static constexpr int AcceptSend = 1;    // "手紙を送る"
    static constexpr int AcceptRewrite = 6; // "書き直す"
    int AcceptResult = 0;

    void ReadString(std::string_view text) override;
    void TagExecute(std::string_view &rest, const std::string &tag) override;

    void FileLetter();
    void SyncFileLetter();
    void SyncSendDialog();
    void SyncStartWrite();
    void SyncSendWrite();
    void SyncSendAccept();
    void SyncShutter();

private:
    std::vector<std::string> SavedNames;
    std::array<std::int32_t, TStoryState::ParamCapacity> SavedValues{};
};

// The receive engine: a letter from the pen friend arrives with a notice, is written out on the
// mailbox page and filed there.
class TQMBReceive : public TQMBLetter {
public:
    explicit TQMBReceive(TQMBHost &host) : TQMBLetter(host, TLetterPad::PostLetter) {}

    void ReadString(std::string_view text) override;
    void TagExecute(std::string_view &rest, const std::string &tag) override;
    void SyncMailDisp() override;

    void FileLetter();
    void SyncFileLetter();
    void SyncReceiveDialog();
    void SyncReadDone();
};
