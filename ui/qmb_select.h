#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

class QFrame;
class QLabel;
class QMimeData;
class TKeptWindow;

// The choice palette: a small floating window with up to six tiles, one phrase each, that the
// player drags onto the main window to choose. It is made once and reused for every choice. It
// belongs to the main window (the owner) and can't be closed apart from it.
class TSelecter : public QWidget {
    Q_OBJECT

public:
    static constexpr int Width = 249;
    static constexpr int TileCount = 6;
    static constexpr int TileStep = 48;
    // The drag of a tile carries its value in this format; a drag started on a tile's rim has none.
    static inline const QString ChoiceMime = QStringLiteral("application/x-lunaletta-choice");

    explicit TSelecter(QWidget &owner);

    QFrame *Panel1, *Panel2, *Panel3, *Panel4, *Panel5, *Panel6;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;

    int ItemCount = 0;
    TKeptWindow *Kept; // shows it; keeps it with the main window

    void ClearItems();
    // Puts the phrase (script text) with its value on the next tile; a seventh is not offered.
    void AddItem(const std::string &text, std::int32_t value);

    // The value a tile's label carries.
    static std::int32_t Value(const QLabel *label);
    // What a drag started on the control carries: a label its value, a panel's rim nothing.
    static QMimeData *DragData(const QWidget *source);

signals:
    // A drag of the control begins; the tile it starts on is coloured after this.
    void DragStarting(QWidget *source);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void Panel1StartDrag(QWidget *source);
    void Panel1EndDrag(QWidget *source);

private:
    std::array<QFrame *, TileCount> Panels{};
    std::array<QLabel *, TileCount> Labels{};
    QWidget *Pressed = nullptr; // where a drag may start
    QPoint PressedAt;

    void SetHeight(int height);
    void Drag(QWidget *source);
};
