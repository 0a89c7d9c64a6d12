// The style that leaves the menu bar's overflow icon until it is drawn: that icon, once drawn, is
// the application style's own, and every other icon comes from the style as before.

#include "lateicons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

#include <memory>

TEST(LateIcons, EachIconIsTheStylesOwnWhenDrawn) {
    const std::unique_ptr<QStyle> own(QStyleFactory::create(QApplication::style()->name()));
    ASSERT_TRUE(own);
    TLateIcons late;
    for (const QStyle::StandardPixmap icon :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_MessageBoxWarning}) {
        SCOPED_TRACE(int(icon));
        const QIcon given = late.standardIcon(icon);
        EXPECT_FALSE(given.isNull());
        for (const QSize size : {QSize(8, 8), QSize(16, 16), QSize(32, 32)})
            EXPECT_EQ(given.pixmap(size).toImage(), own->standardIcon(icon).pixmap(size).toImage());
    }
}
