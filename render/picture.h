#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

// A control that shows a picture drawn by its view, at the picture's size. Mouse and drag events
// pass on to whatever the form attaches, as the control handles none of them.
class TPictureControl : public QWidget {
    Q_OBJECT

public:
    explicit TPictureControl(QWidget *parent = nullptr);

    // What the control shows now, in 32-bit colour.
    QImage Shown() const { return Render(rect()); }

    // The bitmap as a picture to draw on: a 32-bit copy at the resolution of a new picture, as a
    // BMP file's own resolution would otherwise change the size of the text drawn on it. A picture
    // that is drawable already is shared, not copied: one given to several controls is made so once.
    // One of 32 bits handed over whole is made drawable in place.
    static QImage Drawable(QImage bitmap);

protected:
    // The part of the picture in the area.
    virtual QImage Render(QRect area) const = 0;
    // Draws the part of the picture in the area with a painter that stands at the control's
    // origin; a control that can draw straight onto the screen does, without a picture between.
    virtual void Paint(QPainter &painter, QRect area) const;

    // Makes the control the size of what it shows.
    void ShowSize(QSize size);
    void paintEvent(QPaintEvent *event) override;
};
