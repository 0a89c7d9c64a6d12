#include "tabcue.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Marks a cued tab by a property of its own, so the caption the tab shows stays the page's name.
constexpr const char *CueProperty = "lunalettaCue";

// The mark: a dot in the highlight colour, drawn so it shows on every style and font.
QIcon CueMark(const QColor &colour) {
    QPixmap mark(12, 12);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(mark);
}

} // namespace

TTabCue::TTabCue(QTabWidget &pages) : QObject(&pages), Pages(pages) {
    connect(&Pages, &QTabWidget::currentChanged, this, &TTabCue::PageOpened);
}

void TTabCue::Cue(QWidget *page) {
    const int index = Pages.indexOf(page);
    if (index < 0 || index == Pages.currentIndex()) return;
    const QColor highlight = Pages.palette().color(QPalette::Highlight);
    Pages.setTabIcon(index, CueMark(highlight));
    Pages.tabBar()->setTabTextColor(index, highlight);
    page->setProperty(CueProperty, true);
}

bool TTabCue::Cued(QWidget *page) const {
    return page && page->property(CueProperty).toBool();
}

void TTabCue::PageOpened(int index) {
    if (index >= 0 && Cued(Pages.widget(index))) Uncue(index);
}

void TTabCue::Uncue(int index) {
    Pages.setTabIcon(index, QIcon());
    // An invalid colour gives the tab back the style's own text colour.
    Pages.tabBar()->setTabTextColor(index, QColor());
    Pages.widget(index)->setProperty(CueProperty, false);
}

void TTabCue::UncueAll() {
    for (int index = 0; index < Pages.count(); ++index)
        if (Cued(Pages.widget(index))) Uncue(index);
}
