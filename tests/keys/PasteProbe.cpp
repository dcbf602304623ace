// Pastes a text into a focused line edit of its own window on the X display
// of DISPLAY, then prints what arrived, which keys are still down and what the
// clipboard holds:
//   text=<line edit text>
//   held=<number of keys down>
//   clipboard=<clipboard text>
#include "platform/TextPaster.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTimer>

#include <X11/Xlib.h>

#include <cstdio>

namespace {

int KeysDown()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    XCloseDisplay(display);
    int down = 0;
    for (char byte : keys)
        down += __builtin_popcount(static_cast<unsigned char>(byte));
    return down;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const QString text = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("pasted");

    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("paste target"));
    edit.resize(400, 40);
    edit.show();
    edit.activateWindow();
    edit.setFocus();

    DesktopTextPaster paster;
    QTimer::singleShot(500, [&] {
        const PasteResult result = paster.Paste(Text(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
        std::printf("result=%d\n", static_cast<int>(result));
        // Long enough for the releases (100 ms) and the emptying (500 ms after).
        QTimer::singleShot(1200, [&] {
            std::printf("text=%s\n", edit.text().toUtf8().constData());
            std::printf("held=%d\n", KeysDown());
            std::printf("clipboard=%s\n", QGuiApplication::clipboard()->text().toUtf8().constData());
            std::printf("busy=%d\n", paster.Busy() ? 1 : 0);
            std::fflush(stdout);
            app.quit();
        });
    });
    return app.exec();
}
