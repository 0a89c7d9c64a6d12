#include "entries.h"

#include "letterpad.h"
#include "message.h"

#include <QApplication>

#include <cstdlib>

namespace {

// A picture of the size the two bytes ask for, from nothing up to a little over the designed
// message view, so that pages and lines end early and late.
QImage Background(unsigned char width, unsigned char height) {
    QImage bitmap(width * 3, height, QImage::Format_RGB32);
    bitmap.fill(Qt::darkBlue);
    return bitmap;
}

} // namespace

void FuzzViewsSetUp() {
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_views";
    static char *argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

std::string FuzzViews(std::string_view input) {
    if (input.size() < 2) return {};
    const QImage background = Background(input[0], input[1]);
    input.remove_prefix(2);

    // The message view, page after page as the message window turns them: each call must draw
    // something or end, or the window would turn pages for ever. A call may end the page before
    // it draws (a line filled before a wait ends only when the text goes on), but the next one,
    // on a fresh page, must draw.
    TMessage message;
    message.SetBackground(background);
    std::string rest(input);
    bool pageEndedOnly = false;
    while (!rest.empty()) {
        const std::string left = message.PutText(rest);
        if (left == rest) {
            if (pageEndedOnly || !message.Stopped)
                return "PutText drew nothing and gave the text back as it was";
            pageEndedOnly = true;
        } else {
            pageEndedOnly = false;
        }
        rest = left;
        // After a wait the page goes on where it stopped.
        if (!message.Waiting) message.Clear();
    }
    (void)message.Shown();

    TLetterpad pad;
    pad.SetPaper(background);
    pad.WriteText(input);
    pad.AddSheet(background);
    // Drawn as shown, unless a long letter on wide paper would take more memory than a test may.
    if (qint64(pad.width()) * pad.height() < 4 << 20) (void)pad.Shown();
    return {};
}
