#include "configwin.h"

#include "fonts.h"
#include "meswin.h"
#include "musicplayer.h"
#include "qmb_main.h"
#include "remembered.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

QFrame *SunkenFrame(QWidget *parent) {
    auto *frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return frame;
}

} // namespace

TZazaConfig::TZazaConfig(TDorazuMain &main, TMessageWindow &messageWindow)
    : QDialog(nullptr), Main(main), MessageWindow(messageWindow) {
    setObjectName("ZazaConfig");
    setWindowTitle(QStringLiteral("Config"));
    setFixedSize(420, 204);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFont(PixelFont("ＭＳ Ｐゴシック", 12));
    setAttribute(Qt::WA_QuitOnClose, false);

    Label1 = new QLabel(QStringLiteral("イベントフォント"), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 16, 88, 13);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setGeometry(8, 32, 129, 21);
    connect(ComboBox1, &QComboBox::activated, this, &TZazaConfig::ComboBox1Change);

    Label2 = new QLabel(QStringLiteral("受け取り郵便フォント"), this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(144, 16, 110, 13);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->setGeometry(144, 32, 129, 21);
    connect(ComboBox2, &QComboBox::activated, this, &TZazaConfig::ComboBox2Change);

    Label3 = new QLabel(QStringLiteral("送付郵便フォント"), this);
    Label3->setObjectName("Label3");
    Label3->setGeometry(280, 16, 88, 13);
    ComboBox3 = new QComboBox(this);
    ComboBox3->setObjectName("ComboBox3");
    ComboBox3->setGeometry(280, 32, 129, 21);
    connect(ComboBox3, &QComboBox::activated, this, &TZazaConfig::ComboBox3Change);

    // The check boxes' captions in the installed 16 pixel font are wider and taller than the form's
    // 297 x 17 boxes give them: each box and its frame are widened about the dialog's middle, and
    // the box sits inside its frame.
    Bevel2 = SunkenFrame(this);
    Bevel2->setObjectName("Bevel2");
    Bevel2->setGeometry(24, 88, 372, 25);
    CheckBox2 = new QCheckBox(QStringLiteral("BGM を 演奏する (MIDI環境)"), this);
    CheckBox2->setObjectName("CheckBox2");
    CheckBox2->setGeometry(32, 91, 356, 19);
    CheckBox2->setFont(PixelFont("ＭＳ Ｐゴシック", 16));
    // Disabled until the dialog is shown: only then is the synthesizer's library looked for, so
    // that start-up loads none of it.
    CheckBox2->setEnabled(false);
    connect(CheckBox2, &QCheckBox::clicked, this, &TZazaConfig::CheckBox2Click);

    Bevel1 = SunkenFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setGeometry(24, 128, 372, 25);
    CheckBox1 = new QCheckBox(QStringLiteral("イベントメッセージをウィンドウ表示にする"), this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(32, 131, 356, 19);
    CheckBox1->setFont(PixelFont("ＭＳ Ｐゴシック", 16));
    CheckBox1->setChecked(true);
    connect(CheckBox1, &QCheckBox::clicked, this, &TZazaConfig::CheckBox1Click);

    Button1 = new QPushButton(QStringLiteral("設定して閉じる"), this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(312, 168, 99, 25);
    connect(Button1, &QPushButton::clicked, this, &TZazaConfig::Button1Click);

    setTabOrder(Button1, CheckBox1);
    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, ComboBox3);
    Button1->setFocus();
}

void TZazaConfig::showEvent(QShowEvent *event) {
    // Listing every family reads the whole font database, which start-up need not wait for.
    if (!FontsListed) {
        FontsListed = true;
        const QStringList families = QFontDatabase::families();
        for (QComboBox *list : {ComboBox1, ComboBox2, ComboBox3}) {
            list->addItems(families);
            list->setCurrentIndex(-1);
        }
    }
    ShowMusicAvailable();
    QDialog::showEvent(event);
}

void TZazaConfig::ComboBox1Change(int index) {
    if (index < 0) return;
    const QString family = ComboBox1->itemText(index);
    Main.MainMessage->TextFont.Font.setFamily(family);
    MessageWindow.WinMessage->TextFont.Font.setFamily(family);
    Main.Record->Settings.EventFont = family.toStdString();
    Remember();
}

void TZazaConfig::ComboBox2Change(int index) {
    if (index < 0) return;
    Main.PostLetter->TextFont.Font.setFamily(ComboBox2->itemText(index));
    Main.Record->Settings.ReceivedFont = ComboBox2->itemText(index).toStdString();
    Remember();
}

void TZazaConfig::ComboBox3Change(int index) {
    if (index < 0) return;
    const QString family = ComboBox3->itemText(index);
    Main.Writeing->TextFont.Font.setFamily(family);
    Main.CarbonCopy->TextFont.Font.setFamily(family);
    Main.Record->Settings.SentFont = family.toStdString();
    Remember();
}

void TZazaConfig::CheckBox1Click() {
    Main.SetMessageWindowOn(CheckBox1->isChecked());
    Remember();
}

void TZazaConfig::CheckBox2Click() {
    Main.Music->SetOn(CheckBox2->isChecked());
    Remember();
}

void TZazaConfig::Remember() {
    TRemembered::Remember(Main.Record->Settings, CheckBox2->isChecked());
}

void TZazaConfig::PlayRememberedMusic() {
    // The synthesizer's library is looked for now only for a player who turned music on before.
    if (!TRemembered::MusicOn() || !Main.Music->Missing().isEmpty()) return;
    CheckBox2->setEnabled(true);
    CheckBox2->setChecked(true);
    Main.Music->SetOn(true);
}

void TZazaConfig::ShowMusicAvailable() {
    // A SoundFont installed or removed while the game runs counts from the next opening; a ticked
    // box stays as it is.
    const QString missing = Main.Music->Missing();
    CheckBox2->setEnabled(missing.isEmpty());
    CheckBox2->setToolTip(missing);
}

void TZazaConfig::Button1Click() {
    hide();
}
