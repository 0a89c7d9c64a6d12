#include "message.h"

#include <QPainter>

#include <utility>

namespace {

const QString TwoSquares = QStringLiteral("■■");
const QString WaitMark = QStringLiteral("▼");

// The character after the line end, as the message view compares it with KinsokuChars: a byte
// of 0x80 or above starts two bytes, and after a 0x8F prefix the two bytes behind it count.
std::string_view NextCharacter(std::string_view text) {
    const unsigned char first = Byte(text, 0);
    if (first < 0x80) return text.substr(0, 1);
    const std::size_t start = first == 0x8F ? 1 : 0;
    if (text.size() < start + 2) return {}; // runs past the end, so it matches nothing
    return text.substr(start, 2);
}

} // namespace

TMessage::TMessage(QWidget *parent)
    : TPictureControl(parent), TextFont(MakeTextFont("jis-fix", 18, QColor(Qt::white))),
      Canvas(&Picture) {
    RegisterFontSubstitutions();
    BackBitmap = WhitePage();
    Picture = BackBitmap;
    Canvas.SetFont(TextFont);
    ShowSize(DesignSize);
}

QImage TMessage::WhitePage() {
    static const QImage white = [] {
        QImage page(DesignSize, QImage::Format_RGB32);
        page.fill(Qt::white);
        return page;
    }();
    return white;
}

void TMessage::SetBackground(QImage bitmap) {
    Canvas.End();
    BackBitmap = Drawable(std::move(bitmap));
    Picture = BackBitmap;
    ShowSize(BackBitmap.size());
    Canvas.SetFont(TextFont);
    PenX = Margin;
    PenY = Margin;
    LineEndDue = false;
    UnderClickMark = QImage();
}

void TMessage::Clear() {
    Canvas.End();
    Picture = BackBitmap;
    Canvas.SetFont(TextFont);
    PenX = Margin;
    PenY = Margin;
    LineEndDue = false;
    UnderClickMark = QImage();
    update();
}

std::string TMessage::PutText(std::string_view text) {
    HideClickMark();
    Stopped = false;
    Waiting = false;
    std::string rest = Run(text);
    // A page wait comes first: the click that turns the page is the wait.
    if (Stopped) Waiting = false;
    Canvas.End();
    update();
    return rest;
}

std::string TMessage::Run(std::string_view text) {
    while (!text.empty()) {
        const std::string_view unread = text;
        const std::string_view piece = CutPiece(text);
        if (Byte(piece, 0) != DisplayCode::Lead) {
            // A full page: the piece begins the next one.
            if (TakeLineEnd()) return std::string(unread);
            DrawPiece(piece);
        } else if (text.empty()) {
            return {}; // a lone code byte at the very end: nothing to act on
        } else {
            const unsigned char command = Byte(text, 0);
            text.remove_prefix(1);
            if (command == DisplayCode::Pause) {
                // The page ends here, also after a full line. The next page begins with an
                // indent, and the line end is not tested.
                LineEndDue = false;
                PageWait();
                return std::string(IndentSpace) + std::string(text);
            }
            Command(command);
        }
        LineEnd(text);
        if (Stopped || Waiting) break;
    }
    return std::string(text);
}

void TMessage::Command(unsigned char command) {
    if (TextFont.ApplyStyleCode(command, QColor(Qt::white))) return;
    switch (command) {
    case DisplayCode::LineBreak:
        // After a full line it ends that line, once.
        LineEndDue = false;
        NewLine();
        break;
    case DisplayCode::Paragraph:
        // The indent is drawn even when the new line has filled the page; it does not carry over.
        LineEndDue = false;
        NewLine();
        DrawPiece(IndentSpace);
        break;
    case DisplayCode::Wait:
        // The view holds nobody: it stops here, and its driver waits before it hands the rest back.
        Waiting = true;
        break;
    default:
        break;
    }
}

void TMessage::DrawPiece(std::string_view piece) {
    const QString text = Converter.Convert(piece);
    Canvas.SetFont(TextFont);
    Canvas.TextOut(PenX, PenY, text);
    const int width = Canvas.TextWidth(text);
    if (PieceDrawn) PieceDrawn(text, QRect(PenX, PenY, width, Canvas.TextHeight()));
    PenX += width;
}

// A line is full once the pen has passed the right limit, unless the next character may not
// begin a line: then it is drawn past the limit, and the test comes again after it. A full line
// ends when something is drawn after it, so nothing that draws nothing can leave an empty line.
void TMessage::LineEnd(std::string_view text) {
    if (PenX <= RightLimit()) return;
    if (text.empty() || !IsKinsoku(NextCharacter(text))) LineEndDue = true;
}

// Ends a full line before the next piece is drawn; true when that filled the page.
bool TMessage::TakeLineEnd() {
    if (!LineEndDue) return false;
    LineEndDue = false;
    NewLine();
    return Stopped;
}

void TMessage::NewLine() {
    PenY += LinePitch();
    PenX = Margin;
    if (PenY > BottomLimit()) PageWait();
}

void TMessage::PageWait() {
    DrawWaitMark();
    Stopped = true;
}

void TMessage::DrawWaitMark() {
    const QRect area = WaitMarkArea();
    Canvas.TextOut(area.x(), area.y(), WaitMark);
}

QRect TMessage::WaitMarkArea() {
    const int width = Canvas.TextWidth(WaitMark), height = Canvas.TextHeight();
    return QRect(Picture.width() - width, Picture.height() - height, width, height);
}

void TMessage::ShowClickMark() {
    if (!UnderClickMark.isNull() || Picture.isNull()) return;
    // The mark's glyph may reach beyond its cell: a cell's height around it is kept.
    const QRect area = WaitMarkArea();
    const QRect kept = area.adjusted(-area.height(), -area.height(), 0, 0) & Picture.rect();
    UnderClickMark = Picture.copy(kept);
    UnderClickMark.setOffset(kept.topLeft());
    DrawWaitMark();
    Canvas.End();
    update();
}

void TMessage::HideClickMark() {
    if (UnderClickMark.isNull()) return;
    Canvas.End();
    {
        QPainter painter(&Picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(UnderClickMark.offset(), UnderClickMark);
    }
    UnderClickMark = QImage();
    update();
}

int TMessage::RightLimit() {
    return Picture.width() - Canvas.TextWidth(TwoSquares);
}

int TMessage::BottomLimit() {
    return Picture.height() - Canvas.TextHeight();
}

int TMessage::LinePitch() {
    return Canvas.TextHeight() + LineGap;
}

std::string TMessagePair::ShowPage(std::string_view text) {
    std::string rest = Main.PutText(text);
    // Without its background picture the window's view has no room to draw in.
    if (!Window.size().isEmpty()) Window.PutText(text);
    return rest;
}

std::string TMessagePair::GoOnPage(std::string_view rest) {
    // Both views stopped at the same wait, unless the window's view filled its page first: then
    // it keeps its page as it is until the click.
    std::string left = Main.PutText(rest);
    if (Window.Waiting) Window.PutText(rest);
    return left;
}

void TMessagePair::ClearPage() {
    Main.Clear();
    Window.Clear();
}

void TMessagePair::ClickMark(bool on) {
    for (TMessage *view : {&Main, &Window}) {
        if (view->size().isEmpty()) continue; // the window's view without its background
        if (on)
            view->ShowClickMark();
        else
            view->HideClickMark();
    }
}
