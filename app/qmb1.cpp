// The game's start-up: the application, the forms in their order, the story thread started before
// the event loop, and a clean end: the forms stop and join the story's threads as they go.

#include "fonts.h"
#include "forms.h"
#include "showmessage.h"
#include "splash.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setWindowIcon(ProgramIcon());
    RegisterFontSubstitutions();

    TForms forms;
    forms.Main->StartStory();
    forms.Main->show();
    return QApplication::exec();
}
