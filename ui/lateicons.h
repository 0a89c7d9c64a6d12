#pragma once

#include <QProxyStyle>

// The application's own style, but the menu bar's overflow button gets its icon only when the
// icon is first drawn. The menu bar makes that button as it is made, and the icon is a PNG whose
// first reading loads every image plugin, while the game's menus always fit and the button never
// shows.
class TLateIcons : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
