#include "forms.h"

#include "bitmap.h"
#include "cmdline.h"
#include "fonts.h"
#include "lateicons.h"
#include "progress.h"
#include "remembered.h"
#include "showmessage.h"
#include "storyrun.h"
#include "watchrun.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <ctime>
#include <filesystem>

TForms::TForms() {
    Main = std::make_unique<TDorazuMain>();
    Selecter = std::make_unique<TSelecter>(*Main);
    MessageWindow = std::make_unique<TMessageWindow>(*Main);
    Config = std::make_unique<TZazaConfig>(*Main, *MessageWindow);
    Information = std::make_unique<TInformation>();
    Main->Selecter = Selecter.get();
    Main->MessageWindow = MessageWindow.get();
    Main->Config = Config.get();
    Main->Information = Information.get();
    Main->MakeComforts();
    // The first run: a fresh record with the player's remembered choices, the dice from the clock.
    TSaveGame first = Main->FreshRun(std::uint32_t(std::time(nullptr)));
    first.Settings = TRemembered::Over(first.Settings);
    Main->BeginRun(first);
    Config->PlayRememberedMusic();
    WindowManagerClose = std::make_unique<TWindowManagerClose>(*Main);
    QCoreApplication::instance()->installNativeEventFilter(WindowManagerClose.get());
}

TForms::~TForms() {
    // The threads draw into the message window: they end before any form goes.
    QCoreApplication::instance()->removeNativeEventFilter(WindowManagerClose.get());
    Main->StopThreads();
}

int RunLunaletta(int argc, char **argv, const std::function<void(TForms &)> &shown) {
    // As bytes: a folder's name need not be text of the locale's encoding.
    QList<QByteArray> arguments;
    for (int at = 0; at < argc; ++at)
        arguments << QByteArray(argv[at]);
    const TCommandLine commandLine(arguments);
    if (commandLine.Exit) {
        std::fputs(commandLine.Exit->Output.toLocal8Bit().constData(), stdout);
        std::fputs(commandLine.Exit->Errors.toLocal8Bit().constData(), stderr);
        return commandLine.Exit->Status;
    }
    TCommandLine::ChoosePlatform();
    QApplication application(argc, argv);
    QApplication::setStyle(new TLateIcons); // the style the application would take, on its own
    SetBitmapAllocationLimit();
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setWindowIcon(ProgramIcon());
    RegisterFontSubstitutions();
    return RunGame(commandLine.Options, shown);
}

int RunGame(const TStartOptions &options, const std::function<void(TForms &)> &shown) {
    const QString problem = TCommandLine::ScenarioProblem(options);
    if (!problem.isEmpty()) {
        std::fputs(("qmb1: " + problem + "\n").toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        ShowMessage(problem);
        return 2;
    }
    // Script files and pictures are opened by bare name, from the working directory. Entered by
    // its bytes: QDir would take the name through text.
    std::error_code entered;
    if (!options.Folder.isEmpty())
        std::filesystem::current_path(options.Folder.toStdString(), entered);

    TForms forms;
    // An author's --start, --set or --seed asks for a run of its own: the player's save is neither
    // offered nor written then.
    const bool authored =
        options.StartFile != "title.mle" || !options.Settings.empty() || options.YouName ||
        options.MeName || options.Seed || options.Watch;
    forms.Main->Progress->Authored = authored;
    const std::string first = authored ? options.StartFile : forms.Main->Progress->StartFile();
    TCommandLine::Apply(options, *forms.Main);
    forms.Main->StoryRun->FirstFile = options.StartFile;
    forms.Main->StoryRun->Prepare = [options, main = forms.Main.get()] {
        TCommandLine::Apply(options, *main);
    };
    if (options.Watch) new TWatchRun(*forms.Main, *forms.Main->StoryRun);
    forms.Main->StartStory(first);
    forms.Main->show();
    if (shown) shown(forms);
    return QApplication::exec();
}
