#pragma once

#include "QMBHost.h"
#include "QMBRecord.h"
#include "StoryThread.h"
#include "threadmes.h"

#include "image.h"
#include "letterpad.h"
#include "message.h"
#include "padhold.h"

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDragMoveEvent;
class QDropEvent;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class TBacklog;
class TChoiceKeys;
class TDoSendAccept;
class TDropTargets;
class TInformation;
class TLetterScrolls;
class TMessageWindow;
class TMusicPlayer;
class TPageLog;
class TPlayerKeys;
class TProgressSave;
class TReceiveDialog;
class TSelecter;
class TSendDialog;
class TSkipper;
class TStoryRun;
class TTabCue;
class TZazaConfig;

// The main window: the picture screen with the story's message view over its lower part, and the
// mail pages that cover it in the letter phases. It holds the story state, runs the story thread,
// and is the one side of the engines' contract that touches the screen: every request of the
// engines arrives here on the GUI thread through the story's hand-over.
class TDorazuMain : public QMainWindow, public TQMBHost, public TMessagePages {
    Q_OBJECT

public:
    static constexpr QSize ClientSize{630, 401};

    TDorazuMain();
    ~TDorazuMain() override;

    // --- components, in creation order ---
    TImage *MainScreen;
    TMessage *MainMessage;
    QTabWidget *MailManeger;
    QWidget *TabWrite;
    QWidget *TabReceive;
    QWidget *TabSend;
    QWidget *TabAlbum;
    QScrollArea *WriteScroll;
    TLetterpad *Writeing;
    QPushButton *StartWrite;
    QPushButton *SendWrite;
    QComboBox *ReceiveSelect;
    QScrollArea *ReceiveScroll;
    TLetterpad *PostLetter;
    QPushButton *ReceiveDone;
    QScrollArea *SendScroll;
    TLetterpad *CarbonCopy;
    QComboBox *SendSelect;
    QComboBox *AlbumSelect;
    QScrollArea *AlbumScroll;
    TImage *Album1;
    QCheckBox *AlbumSwitch;
    QMenu *FileMenu;
    QAction *info;
    QAction *N1;
    QAction *FileMenuQuit;
    QAction *menu_config;

    // --- the other forms, made after this one at start-up ---
    TSelecter *Selecter = nullptr;
    TMessageWindow *MessageWindow = nullptr;
    TZazaConfig *Config = nullptr;
    TInformation *Information = nullptr;

    // --- fields ---
    TEventMessage *EventThread = nullptr;
    // The play-through: the story state, what the pages have filed, the scene and the player's
    // settings. Made anew for every run; the window draws from it (BeginRun).
    std::unique_ptr<TPlayRecord> Record;
    std::unique_ptr<TStory> Story;
    QImage Shutter; // "shuter01.bmp", read at start-up: closes the pads and the album
    // The story dialogs, each made anew for its showing; the last one of each kind is kept.
    TReceiveDialog *LastReceiveDialog = nullptr;
    TSendDialog *LastSendDialog = nullptr;
    TDoSendAccept *LastSendAccept = nullptr;
    // The places that take a dropped phrase, the cue on the tab of a page where a button waits,
    // the lists greyed while the story writes on their pad, and where each letter's box stands.
    TDropTargets *DropTargets = nullptr;
    TTabCue *TabCue = nullptr;
    TPadHold PadHold;
    TLetterScrolls *LetterScrolls = nullptr;
    // The scenario's music, played once the player turns it on in the configuration dialog.
    std::unique_ptr<TMusicPlayer> Music;
    // What players of story games expect beyond the mouse: keys and the wheel, choosing without
    // a drag, skipping, the backlog of pages read, the end and starting again (comforts.cpp).
    TPlayerKeys *PlayerKeys = nullptr;
    TChoiceKeys *ChoiceKeys = nullptr;
    TPageLog *PageLog = nullptr;
    TBacklog *Backlog = nullptr;
    TSkipper *Skipper = nullptr;
    TStoryRun *StoryRun = nullptr;
    // Keeps the player's place when the player has switched saving on.
    TProgressSave *Progress = nullptr;

    // A run begins from the snapshot: a fresh record holds its story state, letters, album, scene
    // and settings, and the window is drawn from it through the calls a running story makes. The
    // same at start-up, after "つづきから" and after "はじめから"; no thread of a story may run.
    void BeginRun(const TSaveGame &from);
    // The snapshot a run from the beginning starts from: a fresh record's, the dice seeded with
    // the seed and the player's settings as they are now.
    TSaveGame FreshRun(std::uint32_t seed) const;
    // The configuration's message-window switch.
    void SetMessageWindowOn(bool on);
    // The chain of script files begins at the first file.
    void StartStory(const std::string &firstFile = "title.mle");
    // A click that turns the page or ends a click wait: the picture screen, the message view, the
    // message window.
    void PlayerClick();
    // Shows the message view or the message window, as the switch says, while the display is on.
    void ShowMessageViews();
    // Stops the story and every thread it started, and waits for them; safe to call again.
    void StopThreads();
    // Ends the loops of the open modal dialogs, and with them the hand-overs that showed them.
    void CloseModalDialogs();
    // The comforts above, made once the other forms exist, with their menu items.
    void MakeComforts();
    // The player chose the phrase of the value, by a drop or from the palette's keys.
    void Choose(std::int32_t value);

    // --- TQMBHost ---
    TStoryState &State() override { return Record->Story; }
    void DoSync(const std::function<void()> &operation) override;
    void Sleep(TWait reason, int milliseconds) override;
    TQMBGeneral *StoryEngine() override;
    bool StopRequested() override;
    void ChainFileStarting(const std::string &file) override;
    void PictureShow(const std::string &file) override;
    void MIDIPlayerRequest(const std::string &name) override;
    void ShowEventMessage(const std::string &text) override;
    void SetMessageShow(bool on) override;
    void ClickWaitMark(bool on) override;
    void AddAlbum(const std::string &file, const std::string &title) override;
    void SetMailVisible(bool visible) override;
    void ShowReceivePage() override;
    void ClearItems() override;
    void AddItem(std::int32_t value, const std::string &text) override;
    void ShowSelecter() override;
    void SetPaper(TLetterPad pad, const std::string &file) override;
    void AddSheet(TLetterPad pad, const std::string &file) override;
    void WriteLetter(TLetterPad pad, const std::string &text) override;
    void ShowStartWrite() override;
    void ShowSendWrite() override;
    void ShowReadDone() override;
    void ShowReceiveDialog() override;
    void ShowSendDialog() override;
    int ShowSendAccept() override;
    void AddReceivedLetter(const std::string &body, const std::string &title,
                           const std::string &header, const std::string &footer) override;
    void AddSentLetter(const std::string &body, const std::string &title, const std::string &header,
                       const std::string &footer) override;

    // --- TMessagePages ---
    TPageRest ShowPage(const std::string &text) override;
    TPageRest GoOnPage(const std::string &rest) override;
    void ClearPage() override;
    void ClickMark(bool on) override;

    // What the box that tells the player the story ended on an error says first; the file and the
    // reason follow, as the story thread's line on stderr gives them.
    static inline const QString StoryErrorLead =
        QStringLiteral("シナリオにエラーがあったため、物語はここで止まりました。");

signals:
    // The story run ended on an error and the player has been told; for tests and tools.
    void StoryFailedShown(const QString &message);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void MainScreenClick();
    void EventMessageDone();
    void FileMenuQuitClick();
    void infoClick();
    void menu_configClick();
    void StoryFailed(const QByteArray &message);
    void StartWriteClick();
    void ReceiveDoneClick();
    void ReceiveSelectChange(int index);
    void SendSelectChange(int index);
    void AlbumSelectChange(int index);
    void AlbumSwitchClick();
    void MainScreenDragOver(QDragMoveEvent *event);
    void MainScreenDragDrop(QDropEvent *event);

private:
    TLetterpad *Pad(TLetterPad pad) const;
    TMessagePair MessageViews() const;
    // The views' page was cleared: the record's page in view begins anew.
    void PageCleared();
    // The four mail pages, their components in the order of the form (qmb_pages.cpp).
    void MakePages();
    // The scene of a run drawn from the record's snapshot: picture, message display, tune, pages.
    void DrawScene(const TScene &scene);
    // The player's settings put onto the views and the configuration dialog.
    void ApplySettings(const TPlayerSettings &settings);
    // Draws a filed letter again on a pad, from its header, body and footer.
    void ShowLetter(TLetterpad *pad, const std::string &header, const std::string &body,
                    const std::string &footer);
};
