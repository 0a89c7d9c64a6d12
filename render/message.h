#pragma once

#include "canvas.h"
#include "euc2uni.h"
#include "fonts.h"
#include "picture.h"
#include "pieces.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

// The message view: the story's text appears on it a page at a time, white on a background
// picture, broken into lines so that no line begins with a small kana or a closing mark. When a
// page is full or the text asks for a page wait it shows "▼" and hands back what it has not drawn.
// At a wait code ("w") it stops too, without the mark: whoever drives it waits, then hands the
// rest back to go on where it stopped. A line that fills the width ends only once something is
// drawn after it, so a full line never leaves an empty line or an empty page behind it.
class TMessage : public TPictureControl {
    Q_OBJECT
    Q_PROPERTY(bool IsMessage MEMBER IsMessage)

public:
    static constexpr QSize DesignSize{585, 137};
    // A white page of the design size, shared by every view until one draws on it.
    static QImage WhitePage();
    static constexpr int Margin = 8;
    static constexpr int LineGap = 8;
    static constexpr const auto &KinsokuChars = KinsokuPairs;

    explicit TMessage(QWidget *parent = nullptr);

    QImage BackBitmap;
    bool IsMessage = false;
    int PenX = Margin;
    int PenY = Margin;
    bool Stopped = false;
    // The last call stopped at a wait code: the page goes on with the rest after the wait.
    bool Waiting = false;
    // The line is full: the next piece drawn begins the next line. A "br" or "p" ends it once, a
    // "pause" ends the page, and text that ends here leaves it as it is.
    bool LineEndDue = false;
    TE2Uni Converter;
    TTextFont TextFont;

    // Told of every piece as it is drawn, with the cell it takes in the picture; empty in the
    // game, where nothing needs to know.
    std::function<void(const QString &piece, QRect cell)> PieceDrawn;

    void SetBackground(QImage bitmap); // one handed over whole is not copied
    void Clear();
    // Draws from the start of the text until it is used up, the page is full or a page wait is
    // met; returns what is left, with "▼" showing, or nothing when all of it was drawn. A wait
    // code ends the call too, with Waiting set and no mark: the rest is what follows the code.
    std::string PutText(std::string_view text);
    // Shows "▼" while the player's click is awaited on a page that has no more to come, and takes
    // it away again, leaving the page as it was: text may go on on it.
    void ShowClickMark();
    void HideClickMark();

    static bool IsKinsoku(std::string_view piece) { return IsKinsokuPiece(piece); }

protected:
    QImage Render(QRect area) const override { return Picture.copy(area); }
    void Paint(QPainter &painter, QRect area) const override {
        painter.drawImage(area.topLeft(), Picture, area);
    }

private:
    QImage Picture; // what the view shows: the background and the text drawn on it
    TCanvas Canvas;
    QImage UnderClickMark; // what the click mark covers while it shows; null when it does not

    std::string Run(std::string_view text);
    void Command(unsigned char command);
    void DrawPiece(std::string_view piece);
    void LineEnd(std::string_view text);
    bool TakeLineEnd();
    void NewLine();
    void PageWait();
    void DrawWaitMark();
    QRect WaitMarkArea();
    int RightLimit();
    int BottomLimit();
    int LinePitch();
};

// The two views an event message is drawn into a page at a time: the main window's, which decides
// where a page ends and where it waits, and the message window's, which follows it. Whoever drives
// them reads the main view's Waiting after each call.
class TMessagePair {
public:
    TMessagePair(TMessage &main, TMessage &window) : Main(main), Window(window) {}

    // A page from the start of the text; what the main view did not draw.
    std::string ShowPage(std::string_view text);
    // The same page after a wait.
    std::string GoOnPage(std::string_view rest);
    void ClearPage();
    // The page waits for the player's click with nothing more to come on it, or no longer does.
    void ClickMark(bool on);

private:
    TMessage &Main;
    TMessage &Window;
};
