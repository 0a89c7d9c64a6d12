// The choice palette: the tiles it shows for a choice, its height, and a tile's colour in a drag.

#include "letters_fixture.h"

#include "euc.h"
#include "qmb_select.h"

#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Tiles that lie inside the palette, so the player sees them.
int VisibleTiles(const TSelecter &palette) {
    int shown = 0;
    for (const QFrame *panel : palette.findChildren<QFrame *>(QRegularExpression("^Panel\\d$")))
        shown += panel->geometry().bottom() < palette.height();
    return shown;
}

TEST(Palette, HeightAndTilesFollowTheNumberOfPhrases) {
    TLetterGame game;
    game.MakeForms();
    TSelecter &palette = *game.Selecter;
    EXPECT_TRUE(palette.isHidden());
    EXPECT_FALSE(palette.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_TRUE(palette.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(palette.windowFlags() & Qt::WindowStaysOnTopHint);

    struct Case {
        int phrases;
        int height;
        int tiles;
    };
    for (const Case &choice : {Case{1, 54, 1}, Case{6, 294, 6}, Case{8, 294, 6}}) {
        SCOPED_TRACE(choice.phrases);
        palette.ClearItems();
        for (int phrase = 1; phrase <= choice.phrases; ++phrase)
            palette.AddItem(Euc("ことば") + std::to_string(phrase), 100 + phrase);
        EXPECT_EQ(palette.ItemCount, choice.tiles);
        EXPECT_EQ(palette.height(), choice.height);
        EXPECT_EQ(palette.minimumHeight(), palette.maximumHeight());
        EXPECT_EQ(palette.width(), 249);
        EXPECT_EQ(VisibleTiles(palette), choice.tiles);
        const auto *last = palette.findChild<QLabel *>(QStringLiteral("Label%1").arg(choice.tiles));
        EXPECT_EQ(last->text(), QStringLiteral("ことば%1").arg(choice.tiles));
    }
}

TEST(Palette, ASecondChoiceShowsItsOwnTextsAndValues) {
    TLetterGame game;
    game.MakeForms();
    TSelecter &palette = *game.Selecter;
    palette.ClearItems();
    for (int phrase = 1; phrase <= 6; ++phrase)
        palette.AddItem(Euc("古い") + std::to_string(phrase), phrase);
    palette.ClearItems();
    palette.AddItem(Euc("はい、とても長いお返事を書きたいと思っています"), 11);
    palette.AddItem(Euc("いいえ"), -12);

    EXPECT_EQ(palette.height(), 102);
    EXPECT_EQ(VisibleTiles(palette), 2);
    EXPECT_EQ(palette.Label1->text(), "はい、とても長いお返事を書きたいと思っています");
    EXPECT_TRUE(palette.Label1->wordWrap());
    EXPECT_EQ(palette.Label1->alignment(), Qt::AlignCenter);
    EXPECT_EQ(palette.Label2->text(), "いいえ");
    EXPECT_EQ(TSelecter::Value(palette.Label1), 11);
    EXPECT_EQ(TSelecter::Value(palette.Label2), -12);

    std::unique_ptr<QMimeData> tile(TSelecter::DragData(palette.Label2));
    EXPECT_EQ(tile->data(TSelecter::ChoiceMime), "-12");
    std::unique_ptr<QMimeData> rim(TSelecter::DragData(palette.Panel2));
    EXPECT_FALSE(rim->hasFormat(TSelecter::ChoiceMime));
}

TEST(Palette, ADraggedTileIsLimeGreenUntilTheDragEnds) {
    TLetterGame game;
    game.MakeForms();
    TSelecter &palette = *game.Selecter;
    const QColor button = palette.palette().color(QPalette::Button);
    for (QWidget *source :
         {static_cast<QWidget *>(palette.Label3), static_cast<QWidget *>(palette.Panel3)}) {
        SCOPED_TRACE(source->objectName().toStdString());
        QMetaObject::invokeMethod(&palette, "Panel1StartDrag", Q_ARG(QWidget *, source));
        EXPECT_EQ(source->palette().color(source->backgroundRole()), QColor(0, 255, 0));
        QMetaObject::invokeMethod(&palette, "Panel1EndDrag", Q_ARG(QWidget *, source));
        EXPECT_EQ(source->palette().color(source->backgroundRole()), button);
    }
}

} // namespace
