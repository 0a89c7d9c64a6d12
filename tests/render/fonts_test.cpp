#include "fonts.h"

#include "pixels.h"

#include <QFontInfo>
#include <QPainter>

#include <gtest/gtest.h>

// Every family the game names draws Japanese in an installed IPA family, so "あ" leaves ink.
TEST(FontSubstitutions, EveryNamedFamilyDrawsJapanese) {
    RegisterFontSubstitutions();
    for (const auto &substitution : FontSubstitutions) {
        const QString family = QString::fromUtf8(substitution.Family);
        QFont font(family);
        font.setPointSize(18);
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(substitution.Installed))
            << family.toStdString();

        QImage picture = Filled(QSize(64, 64), Qt::white);
        {
            QPainter painter(&picture);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPoint(8, 40), QStringLiteral("あ"));
        }
        EXPECT_GT(PixelsNotOf(picture, picture.rect(), Qt::white), 40) << family.toStdString();
    }
}

TEST(FontSubstitutions, TheStandInsAreInstalledJapaneseFamilies) {
    RegisterFontSubstitutions();
    for (const auto &substitution : FontSubstitutions) {
        QFont font(QString::fromUtf8(substitution.Installed));
        EXPECT_TRUE(QFontMetrics(font).inFontUcs4(U'あ')) << substitution.Installed;
        EXPECT_TRUE(QFontMetrics(font).inFontUcs4(U'漢')) << substitution.Installed;
    }
}

// The forms' fonts name the family Qt itself would end up drawing in, so that asking for it
// skips the search for a missing family's fallbacks, and an installed family keeps its name.
TEST(FontSubstitutions, AFormsFontIsTheFamilyQtWouldDraw) {
    RegisterFontSubstitutions();
    std::vector<const char *> families{"DejaVu Sans", "IPAPGothic"};
    for (const auto &substitution : FontSubstitutions)
        families.push_back(substitution.Family);
    for (const char *family : families) {
        SCOPED_TRACE(family);
        QFont asked(QString::fromUtf8(family));
        asked.setPixelSize(15);
        asked.setStyleStrategy(QFont::NoFontMerging);
        const QFont given = PixelFont(family, 15);
        EXPECT_EQ(given.family(), QFontInfo(asked).family());
        EXPECT_EQ(QFontInfo(given).family(), QFontInfo(asked).family());
        EXPECT_EQ(given.pixelSize(), 15);
    }
}
