// The keyboard in a real X session: keys pressed with xdotool turn the pages of one event, choose
// a phrase from the palette, end a click wait, and the end brings the mail pages back; Ctrl held
// skips to the end.

#include "session.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

const QColor Grass(0x30, 0xC0, 0x40);
const QColor Brick(0xC0, 0x30, 0x30);

class RealKeys : public TRealGameTest {
protected:
    void SetUp() override {
        TRealGameTest::SetUp();
        if (IsSkipped()) return;
        WritePicture(Dir, "grass.bmp", {640, 480}, Grass);
        WritePicture(Dir, "brick.bmp", {640, 480}, Brick);
    }

    void Key(const char *name) { ASSERT_TRUE(Session.Run("xdotool", {"key", name})); }
};

TEST_F(RealKeys, KeysTurnThePagesOfAnEventAndChooseAPhrase) {
    Dir.Write("title.mle",
              "<ml_event><picture sky.bmp><meswinon>ひとつめのページ<pause>ふたつめ</ml_event>"
              "<ml_event><select a><item 1>れんが</item><item 2>くさはら</item></select>"
              "<parmeq a 1><picture brick.bmp></parmeq><parmeq a 2><picture grass.bmp></parmeq>"
              "<clickwait></ml_event><fileread end>");
    ASSERT_TRUE(Session.StartGame(Dir));
    QRect main, message, palette;
    ASSERT_TRUE(
        Session.WaitFor([&] { return Session.FindWindow("Lunaletta for Tovex", main); }, 60000));
    const QRect client(main.x(), main.bottom() + 1 - 401, main.width(), 401);
    ASSERT_TRUE(Session.WaitFor([&] { return Session.FindWindow("Story message", message); }));

    // The first page, then the second after Space: the message window's text changes.
    QImage first;
    ASSERT_TRUE(Session.WaitFor([&] {
        first = Session.Shot(message);
        return CountColour(first, MessageBack) < 585 * 137 - 200;
    })) << "no text on the message window";
    Key("space");
    ASSERT_TRUE(Session.WaitFor([&] {
        const QImage now = Session.Shot(message);
        return now != first && CountColour(now, MessageBack) < 585 * 137 - 100;
    })) << "Space did not turn the page";
    EXPECT_FALSE(Session.FindWindow("選択肢をドラッグ", palette)) << "Space turned two pages";

    // Return ends the message; the palette comes; 2 chooses the second phrase.
    Key("Return");
    ASSERT_TRUE(Session.WaitFor([&] { return Session.FindWindow("選択肢をドラッグ", palette); }));
    Key("2");
    ASSERT_TRUE(Session.WaitFor([&] {
        return CountColour(Session.Shot(client), Grass) > 600 * 380;
    })) << "the second phrase was not chosen";
    EXPECT_EQ(CountColour(Session.Shot(client), Brick), 0);
    EXPECT_FALSE(Session.FindWindow("選択肢をドラッグ", palette));

    // Page Down ends the click wait, and the story: the mail pages come back over the grass.
    Key("Next");
    // Only a rim of grass is left around the pages and beside their tabs.
    ASSERT_TRUE(Session.WaitFor([&] {
        return CountColour(Session.Shot(client), Grass) < 630 * 401 / 4;
    })) << "the mail pages did not come back at the end";
    EXPECT_EQ(Session.Game.state(), QProcess::Running);
    Session.Run("wmctrl", {"-c", "Lunaletta for Tovex"});
    EXPECT_TRUE(Session.Game.waitForFinished(5000));
}

// Ctrl held skips on through scene after scene: the message window, shown again at each scene,
// leaves the focus with the main window, where the held key is.
TEST_F(RealKeys, CtrlHeldSkipsOnThroughEveryScene) {
    std::string story = "<ml_event><picture sky.bmp>";
    for (const char *scene : {"いち", "に", "さん"}) {
        story += "<meswinon>";
        for (int page = 0; page < 4; ++page)
            story += std::string(scene) + "<pause>";
        story += "<picture sky.bmp><meswinoff>"; // shown before the display goes off
    }
    Dir.Write("title.mle", story + "<picture grass.bmp></ml_event><fileread end>");
    ASSERT_TRUE(Session.StartGame(Dir));
    QRect main, message;
    ASSERT_TRUE(
        Session.WaitFor([&] { return Session.FindWindow("Lunaletta for Tovex", main); }, 60000));
    const QRect client(main.x(), main.bottom() + 1 - 401, main.width(), 401);
    ASSERT_TRUE(Session.WaitFor([&] { return Session.FindWindow("Story message", message); }));
    ASSERT_TRUE(Session.WaitFor([&] {
        return CountColour(Session.Shot(message), MessageBack) < 585 * 137 - 200;
    })) << "no text on the message window";

    ASSERT_TRUE(Session.Run("xdotool", {"keydown", "ctrl"}));
    const bool ended =
        Session.WaitFor([&] { return CountColour(Session.Shot(client), Grass) > 0; });
    Session.Run("xdotool", {"keyup", "ctrl"});
    EXPECT_TRUE(ended) << "skipping stopped before the end";
    Session.Run("wmctrl", {"-c", "Lunaletta for Tovex"});
    EXPECT_TRUE(Session.Game.waitForFinished(5000));
}

} // namespace
