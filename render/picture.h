#pragma once

#include <QImage>
#include <QWidget>

// A control that shows a picture the view draws into, at the picture's size. Mouse and drag
// events pass on to whatever the form attaches, as the control handles none of them.
class TPictureControl : public QWidget {
    Q_OBJECT

public:
    explicit TPictureControl(QWidget *parent = nullptr);

    // What the control shows now.
    QImage Shown() const;

protected:
    // The drawing, in 32-bit colour. Its top rows are shown; it may be taller than the control
    // when a view keeps room to grow into.
    QImage Picture;

    // The bitmap as a picture to draw on: a 32-bit copy at the resolution of a new picture, as a
    // BMP file's own resolution would otherwise change the size of the text drawn on it.
    static QImage Drawable(const QImage &bitmap);
    // Makes the control the size of what it shows.
    void ShowSize(QSize size);
    void paintEvent(QPaintEvent *event) override;
};
