#pragma once

#include "fonts.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

class QWidget;

// What the player has read of the story's event messages in this run: every page as the message
// view drew it, the newest last, for the backlog; and the page in view as the accessible name of
// both message views, so that a screen reader reads the story. A page is what the view shows
// between two clearings: its script text, bytes with display codes, and the font it began in.
class TPageLog : public QObject {
    Q_OBJECT

public:
    // The oldest pages go once there are more; a long story is never held whole.
    static constexpr std::size_t Capacity = 1000;

    struct TPage {
        std::string Text; // as drawn, display codes included
        TTextFont Font;   // the view's font when the page began: bold and colour carry over
    };

    TPageLog(QWidget &mainView, QWidget &windowView, QObject *owner);

    // What of the text a view drew, given what it gave back. The rest is the text's tail, except
    // after a page wait, where the view puts the next page's indent in front of the tail.
    static std::string_view Consumed(std::string_view text, std::string_view rest);
    // The main view drew the text, beginning in the font, and gave back the rest.
    void Drawn(std::string_view text, std::string_view rest, const TTextFont &font);
    // The views were cleared: the next drawing begins a new page.
    void Cleared();
    // Forgets every page, as at start-up.
    void Reset();

    const std::deque<TPage> &Pages() const { return Logged; }
    // The page's words, without display codes; line breaks are newlines.
    static QString Words(const TPage &page);
    // The page drawn as the message view drew it, on a picture of the size in the colour.
    static QImage Render(const TPage &page, QSize size, QColor background);

signals:
    void Added();

private:
    QWidget &MainView;
    QWidget &WindowView;
    std::deque<TPage> Logged;
    bool Fresh = true; // the views were cleared since the last drawing
};
