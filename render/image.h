#pragma once

#include "picture.h"

#include <QImage>

// An image control of a form: shows its picture from the top left corner at the picture's own
// size, or stretched as large as the control holds it in its own proportions, in the middle.
// Outside the picture it shows the form's colour. A click is reported to the form, which decides
// what it means.
class TImage : public TPictureControl {
    Q_OBJECT

public:
    explicit TImage(QWidget *parent = nullptr);

    QImage Picture;
    bool Stretch = false;

    void SetPicture(const QImage &picture);
    void SetStretch(bool stretch);

signals:
    void Click();

protected:
    QImage Render(QRect area) const override;
    void Paint(QPainter &painter, QRect area) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// What a mouse event means for a view that handles no mouse itself, seen from the form's event
// filter: the press is taken, so that the release comes to the view too, and a left release
// inside it is a click.
enum class TClick { None, Taken, Clicked };
TClick ClickOf(const QWidget &view, const QEvent &event);
