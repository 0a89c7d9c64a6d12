#include "pagelog.h"

#include "euc2uni.h"
#include "message.h"
#include "pieces.h"

#include <QWidget>


TPageLog::TPageLog(QWidget &mainView, QWidget &windowView, QObject *owner)
    : QObject(owner), MainView(mainView), WindowView(windowView) {}

std::string_view TPageLog::Consumed(std::string_view text, std::string_view rest) {
    if (rest.empty()) return text;
    std::string_view tail = rest;
    if (!text.ends_with(tail) && tail.starts_with(IndentSpace))
        tail.remove_prefix(IndentSpace.size());
    if (!text.ends_with(tail)) return text; // not a view's answer; keep the page whole
    return text.substr(0, text.size() - tail.size());
}

void TPageLog::Drawn(std::string_view text, std::string_view rest, const TTextFont &font) {
    const std::string_view drawn = Consumed(text, rest);
    if (Fresh || Logged.empty()) {
        Logged.push_back({std::string(drawn), font});
        if (Logged.size() > Capacity) Logged.pop_front();
        Fresh = false;
    } else {
        Logged.back().Text += drawn;
    }
    const QString words = Words(Logged.back());
    MainView.setAccessibleName(words);
    WindowView.setAccessibleName(words);
    emit Added();
}

void TPageLog::Cleared() {
    Fresh = true;
}

void TPageLog::Reset() {
    Logged.clear();
    Fresh = true;
    MainView.setAccessibleName(QString());
    WindowView.setAccessibleName(QString());
    emit Added();
}

QString TPageLog::Words(const TPage &page) {
    std::string plain;
    const std::string &text = page.Text;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (Byte(text, at) != DisplayCode::Lead) {
            plain += text[at];
            continue;
        }
        if (at + 1 >= text.size()) break;
        const unsigned char command = Byte(text, ++at);
        if (command == DisplayCode::LineBreak || command == DisplayCode::Paragraph) plain += '\n';
    }
    return TE2Uni::ConvertDirect(plain);
}

QImage TPageLog::Render(const TPage &page, QSize size, QColor background) {
    TMessage view;
    view.TextFont = page.Font;
    QImage plain(size, QImage::Format_RGB32);
    plain.fill(background);
    view.SetBackground(plain);
    // Drawn on past its wait codes, as the page was after each wait.
    std::string rest = view.PutText(page.Text);
    while (view.Waiting && !rest.empty())
        rest = view.PutText(rest);
    // Every page ended waiting for the player's click, with its mark: a full page has it drawn,
    // the last page of a message shows it until the click.
    if (rest.empty()) view.ShowClickMark();
    return view.Shown();
}
