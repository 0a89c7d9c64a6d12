/*
 * A proxy style that gives out a placeholder icon for the two toolbar extension buttons and asks
 * the base style for the real icon only when it is first painted, measured or tested for null.
 * Every other standard icon comes straight from the proxied style. Each engine keeps the icon once
 * it is made, and a clone copies whatever it holds.
 */
#include "lateicons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>

#include <optional>

namespace {

// A style's icon, asked of the style the first time it is drawn or measured.
class TLateIconEngine : public QIconEngine {
public:
    TLateIconEngine(QStyle *style, QStyle::StandardPixmap wanted) : Style(style), Wanted(wanted) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
        Made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return Made().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return Made().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Made().availableSizes(mode, state);
    }
    bool isNull() override { return Made().isNull(); }
    QString key() const override { return QStringLiteral("TLateIconEngine"); }
    QIconEngine *clone() const override { return new TLateIconEngine(*this); }

private:
    QPointer<QStyle> Style; // gone with the application
    QStyle::StandardPixmap Wanted;
    std::optional<QIcon> Icon;

    QIcon &Made() {
        // Asked only once: with the style gone the result is a null icon, and that is kept as
        // well, so this engine never asks again.
        if (!Icon) Icon = Style ? Style->standardIcon(Wanted) : QIcon();
        return *Icon;
    }
};

} // namespace

QIcon TLateIcons::standardIcon(StandardPixmap icon, const QStyleOption *option,
                               const QWidget *widget) const {
    // The base style is asked rather than this proxy, because the proxy would only hand back
    // another late engine.
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new TLateIconEngine(baseStyle(), icon));
    return QProxyStyle::standardIcon(icon, option, widget);
}
