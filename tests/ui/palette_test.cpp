// The choice palette: the tiles it shows for a choice, its height, a tile's colour in a drag, and
// the boxes shown while it is up, which stand above it.

#include "letters_fixture.h"

#include "euc.h"
#include "keptwin.h"
#include "qmb_main.h"
#include "qmb_select.h"
#include "showmessage.h"
#include "storyrun.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>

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

// Counts the times the window is raised.
class TRaises : public QObject {
public:
    explicit TRaises(QWidget &window) { window.installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        Count += event->type() == QEvent::ZOrderChange;
        return false;
    }
};

// Each box the game shows while the palette is up, modal or not, is told to the window manager as
// one kept on top, as the palette is, and raised again once the palette comes up again: the
// window manager then stacks it above the palette (a real one in tests/xwindow).
TEST(Palette, BoxesShownWhileItIsUpStandAboveIt) {
    struct Case {
        const char *name;
        std::function<void(TDorazuMain &)> open; // returns once the box is answered, if modal
        const char *box;
    };
    const Case cases[] = {
        {"a failure's box", [](TDorazuMain &main) { ShowMessage("box", &main); }, "ShowMessage"},
        {"the restart question", [](TDorazuMain &main) { TStoryRun::AskRestart(&main); },
         "RestartQuestion"},
        {"the configuration dialog", [](TDorazuMain &main) { main.menu_config->trigger(); },
         "ZazaConfig"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        TLetterGame game;
        game.Play("<ml_event><select a><item 1>いち</item><item 2>に</item></select></ml_event>"
                  "<fileread end>");
        TSelecter &palette = *game.Selecter;
        ASSERT_TRUE(Until([&] { return palette.isVisible(); }));
        bool looked = false;
        const auto look = [&] {
            QWidget *box = nullptr;
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->objectName() == test.box && window->isVisible()) box = window;
            ASSERT_TRUE(box);
            looked = true;
            ASSERT_TRUE(box->windowHandle());
            EXPECT_TRUE(box->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
            const TRaises raises(*box);
            palette.Kept->Present(); // the next choice comes while the box is open
            EXPECT_TRUE(Until([&] { return raises.Count > 0; }));
            box->close();
        };
        QTimer::singleShot(0, look);
        test.open(*game.Main);
        ASSERT_TRUE(Until([&] { return looked; }));
    }
}

} // namespace
