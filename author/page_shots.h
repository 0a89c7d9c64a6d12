#pragma once

#include "QMBHost.h"

#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TImage;
class TMessage;
class TMessagePair;
class TLetterpad;

// What the player sees of a run, drawn by the game's own views offscreen: every event message
// laid out a page at a time by the message view, every letter written out by the letter pad.
// The play-tester turns each screen into a transcript line and, when asked, into a PNG file, so an
// author can leaf through a path without playing it. Needs a QApplication (offscreen will do).
class TPageShots {
public:
    // One screen the player clicks away: its lines as the view drew them, top to bottom, a line
    // with nothing drawn on it as "", and the picture the player sees: the message window, or
    // with the window switched off the picture screen with the view over it; with the display
    // switched off the screen alone.
    struct TPage {
        std::vector<std::string> Lines;
        QImage Picture;
    };

    // The configuration's "イベントメッセージをウィンドウ表示にする", checked as the game starts.
    explicit TPageShots(bool messageWindowOn = true);
    ~TPageShots();

    // A picture on the screen, when it loads.
    void PictureShow(const std::string &file);
    // The message display switched on or off: switched on, the main view gets its background
    // from the screen as it stands and both views start a fresh page, as the main window's do.
    void MessageShow(bool on);
    // The page in view as a resumed game's window draws it again: the style it began in, bold or
    // coloured, then its text, as the event message thread drew it. The next message goes on
    // from where it ends, and its page's lines begin with this text.
    void PageStyle(bool bold, bool coloured);
    void DrawPage(const std::string &text);
    // One event message, drawn as the event message thread draws it: every page up to the click
    // that ends it, each handed over as soon as it is laid out, while the views still show it, so
    // a message of any length costs the memory of one page. The last page stays in the views,
    // and the next message goes on on it.
    void Lay(const std::string &text, const std::function<void(const TPage &)> &laid);
    // Whether a page carries its picture; without, only its lines (the picture is what costs).
    bool Pictures = true;
    // The message display is off: the page is drawn, but nobody sees it.
    bool Hidden() const { return !MessageShown; }

    // The letter pads, as the main window's pads draw them.
    void SetPaper(TLetterPad pad, const std::string &file);
    void AddSheet(TLetterPad pad, const std::string &file);
    void WriteLetter(TLetterPad pad, const std::string &text);
    // The whole letter on the pad as it stands.
    QImage Letter(TLetterPad pad) const;
    // Its lines as the pad drew them, top to bottom, a ruled line with nothing written on it as "".
    std::vector<std::string> LetterLines(TLetterPad pad) const;

    TMessage &MainView() const { return *MainMessage; }
    TMessage &WindowView() const { return *WinMessage; }

private:
    bool MessageWindowOn;
    bool MessageShown = false;
    std::unique_ptr<TImage> ScreenView; // the main window's picture screen
    // The main window's view decides where a page ends; the message window's view, over
    // "mesback.bmp", is what the player sees by default.
    std::unique_ptr<TMessage> MainMessage;
    std::unique_ptr<TMessage> WinMessage;
    std::map<TLetterPad, std::unique_ptr<TLetterpad>> Pads;
    std::map<int, std::string> Rows; // what the main view drew on the page, by the pen's height
    int LinePitch = 0;
    std::map<TLetterPad, std::map<int, std::string>> PadRows; // the same for each pad's letter
    int PadPitch = 0;

    TPage Page() const;
    void ShowPage(std::string &rest, bool &waiting);
    void GoOnPage(std::string &rest, bool &waiting);
    void ClearPage();
    TMessagePair Views() const; // drawn as the main window draws its two
    TLetterpad &Pad(TLetterPad pad);
};
