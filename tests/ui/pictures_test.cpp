// Hostile pictures through every place of the real main window that loads one: the picture
// screen, the album, the shutter and the message window's background at start-up, the letter
// paper the story draws, and a filed letter read again. Each gives the box (or, for the story's
// letter paper, the error) of a picture that can't be loaded, and the game goes on.

#include "game.h"
#include "hostile_pictures.h"
#include "letters_fixture.h"

#include "euc.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>

namespace {

// The hostile pictures a script may name: a link out of the scenario folder is refused as a name
// before anything is loaded, which the engine's tests cover.
std::vector<THostilePicture> NamedPictures() {
    auto pictures = HostilePictures();
    std::erase_if(pictures, [](const THostilePicture &picture) {
        return picture.Kind == THostilePicture::EndlessDevice;
    });
    return pictures;
}

// Every hostile picture once, in the scenario folder as "h0.bmp", "h1.png", ...; the names in
// the order of the table.
std::vector<std::string> PlaceHostilePictures(const TScenarioDir &dir) {
    std::vector<std::string> names;
    for (const THostilePicture &picture : NamedPictures()) {
        names.push_back("h" + std::to_string(names.size()) + "." + picture.Extension);
        picture.MakeAt(dir.Path / names.back());
    }
    return names;
}

QStringList CannotOpenBoxes(const std::vector<std::string> &names) {
    QStringList boxes;
    for (const std::string &name : names)
        boxes << QString::fromStdString(name) + " がオープンできません";
    return boxes;
}

// The screen keeps the picture it had through every refused one, the story shows its next page,
// and the picture after that still shows.
TEST(HostilePictures, OnThePictureScreenEachGivesItsBoxAndTheStoryGoesOn) {
    TGame game;
    game.Picture("first.bmp", {630, 401}, QColor(200, 0, 0));
    game.Picture("last.bmp", {630, 401}, QColor(0, 200, 0));
    const auto names = PlaceHostilePictures(game.Dir);
    std::string script = "<ml_event><picture first.bmp>";
    for (const std::string &name : names)
        script += "<picture " + name + ">";
    game.Write("title.mle",
               script + "あとの話<clickwait><picture last.bmp></ml_event><fileread end>");
    game.Start();

    ASSERT_TRUE(TGame::WaitFor([&] { return game.MainText.contains("あとの話"); }, 20000));
    EXPECT_EQ(game.Boxes, CannotOpenBoxes(names));
    EXPECT_EQ(game.Main().MainScreen->Picture.pixelColor(5, 5), QColor(200, 0, 0));
    TGame::Click(game.Main().MainScreen);
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Main().Record->LastWait == TWait::Click; }));
    TGame::Click(game.Main().MainScreen);
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Main().Story->isFinished(); }));
    EXPECT_EQ(game.Main().MainScreen->Picture.pixelColor(5, 5), QColor(0, 200, 0));
    EXPECT_EQ(game.Main().Story->LastError(), "");
}

// Picking a refused picture leaves the album image as it was; a sound one picked next shows.
TEST(HostilePictures, InTheAlbumEachGivesItsBoxAndTheImageIsKept) {
    TGame game;
    game.Picture("sound.bmp", {320, 240}, QColor(0, 0, 200));
    const auto names = PlaceHostilePictures(game.Dir);
    std::string script = "<ml_event>";
    for (std::size_t at = 0; at < names.size(); ++at)
        script += "<album " + names[at] + " t" + std::to_string(at) + ">";
    game.Write("title.mle", script + "<album sound.bmp sound></ml_event><fileread end>");
    game.Start();
    ASSERT_TRUE(TGame::WaitFor([&] { return game.Main().Story->isFinished(); }));
    TDorazuMain &main = game.Main();
    ASSERT_EQ(main.AlbumSelect->count(), int(names.size() + 1));

    const QImage shutter = main.Album1->Picture;
    for (std::size_t at = 0; at < names.size(); ++at) {
        SCOPED_TRACE(names[at]);
        emit main.AlbumSelect->activated(int(at));
        ASSERT_TRUE(TGame::WaitFor([&] { return game.Boxes.size() == int(at + 1); }));
        EXPECT_EQ(game.Boxes.back(), CannotOpenBoxes({names[at]}).front());
        EXPECT_EQ(main.Album1->Picture, shutter);
    }
    emit main.AlbumSelect->activated(int(names.size()));
    EXPECT_EQ(main.Album1->Picture.pixelColor(5, 5), QColor(0, 0, 200));
    EXPECT_EQ(game.Boxes.size(), int(names.size()));
}

// Start-up gives one box for each fixed picture; the pads and the album start empty, the message
// window reads on a dark background, and the story's pages still turn. The endless device is a
// link out of the scenario folder: the box says so in the folder rule's words, and the device is
// not tried.
TEST(HostilePictures, AsTheShutterAndTheMessageBackgroundEachGivesOneBoxAtStartUp) {
    for (const THostilePicture &picture : HostilePictures()) {
        SCOPED_TRACE(picture.What);
        TGame game({.Shutter = false, .MessageBack = false});
        picture.MakeAt(game.Dir.Path / "shuter01.bmp");
        picture.MakeAt(game.Dir.Path / "mesback.bmp");
        game.Write("title.mle", "<ml_event><meswinon>動く</ml_event><fileread end>");
        game.Start();
        const auto told = [&](const QString &name) {
            return picture.Kind == THostilePicture::EndlessDevice
                       ? "'" + name +
                             "' leads through a link to /dev/zero, outside the scenario "
                             "folder; a scenario reads files only inside its folder"
                       : name + " がオープンできません";
        };
        EXPECT_EQ(game.Boxes, (QStringList{told("shuter01.bmp"), told("mesback.bmp")}));
        EXPECT_TRUE(game.Main().Album1->Picture.isNull());
        // The story is still read, on the dark background that stands in for the picture.
        EXPECT_EQ(game.MessageWindow().WinMessage->size(), QSize(585, 137));
        ASSERT_TRUE(TGame::WaitFor([&] { return game.MainText.contains("動く"); }));
        TGame::Click(game.Main().MainScreen);
        EXPECT_TRUE(TGame::WaitFor([&] { return game.Main().Story->isFinished(); }));
        EXPECT_EQ(game.Main().Story->LastError(), "");
    }
}

// The story's letter paper is loaded without a check of its own: a refused header or footer
// ends the story run with its error shown, and the window stays with what the pad had drawn.
TEST(HostilePictures, AsTheStorysLetterPaperEachEndsTheRunWithItsError) {
    const auto pictures = NamedPictures();
    for (std::size_t at = 0; at < pictures.size(); ++at) {
        for (const char *tag : {"header", "footer"}) {
            SCOPED_TRACE(pictures[at].What + " as " + tag);
            TLetterGame game;
            const std::string name = "h." + pictures[at].Extension;
            pictures[at].MakeAt(game.Dir.Path / name);
            game.Answers.Expect("ReceiveDialog",
                                [](QWidget *dialog) { ClickButton(dialog, "開封する"); });
            game.Play("<ml_receive>前<" + std::string(tag) + " " + name +
                      ">後<readdone></ml_receive><fileread end>");
            QMessageBox *box = nullptr;
            ASSERT_TRUE(Until([&] {
                box = game.Main->findChild<QMessageBox *>("StoryError");
                return box && box->isVisible();
            }));
            EXPECT_TRUE(box->text().contains(QString::fromStdString(name) +
                                             ": the picture can't be loaded"))
                << box->text().toStdString();
            EXPECT_TRUE(game.Main->Story->isFinished());
            EXPECT_TRUE(game.Main->isVisible());
            EXPECT_EQ(ShownAt(game.Main->PostLetter, 4, 4), TLetterGame::HeaderColour);
            EXPECT_TRUE(game.Answers.Unexpected.isEmpty());
        }
    }
}

// A filed letter whose header or footer has become hostile: one "BMP" box for each reading, and
// the letter drawn with what loaded.
TEST(HostilePictures, InAFiledLetterEachGivesOneBoxAndTheLetterIsDrawnWithWhatLoaded) {
    TLetterGame game;
    game.MakeForms();
    TDorazuMain *main = game.Main;
    const auto names = PlaceHostilePictures(game.Dir);
    for (std::size_t at = 0; at < names.size(); ++at) {
        main->AddReceivedLetter(Euc("手紙"), "h" + std::to_string(at), names[at], "footer.bmp");
        main->AddReceivedLetter(Euc("手紙"), "f" + std::to_string(at), "header.bmp", names[at]);
    }
    ASSERT_EQ(main->ReceiveSelect->count(), int(2 * names.size()));

    for (int item = 0; item < main->ReceiveSelect->count(); ++item) {
        SCOPED_TRACE(main->ReceiveSelect->itemText(item).toStdString());
        QStringList texts;
        game.Answers.Expect("ShowMessage", [&texts](QWidget *dialog) {
            texts << dialog->findChild<QLabel *>("qt_msgbox_label")->text();
            static_cast<QDialog *>(dialog)->accept();
        });
        emit main->ReceiveSelect->activated(item);
        EXPECT_TRUE(game.Answers.Done());
        EXPECT_EQ(texts, QStringList{"BMP ファイルがオープンできません"});
        const bool headerLoaded = item % 2 == 1;
        EXPECT_EQ(main->PostLetter->width() > 4 &&
                      ShownAt(main->PostLetter, 4, 4) == TLetterGame::HeaderColour,
                  headerLoaded);
    }
    EXPECT_TRUE(game.Answers.Unexpected.isEmpty());
}

} // namespace
