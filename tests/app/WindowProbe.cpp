// The main window's part of the single-instance hand-over: the first copy
// minimises its window and prints "first"; when a later copy asks, the window
// is brought back and its state printed.
#include "app/ProgramEntry.h"
#include "platform/SingleInstance.h"
#include "ui/MDialog.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SingleInstance instance(u"ORVA 87", Utf8ToText(argv[1]));
    if (instance.Claim() == SingleInstance::Role::Later)
        return 0;
    MDialog window;
    window.Create(nullptr, u"ORVA 87", 0, 0, 400, 300);
    instance.SetActivationHandler([&window] {
        BringWindowBack(window);
        std::printf("shown visible=%d minimized=%d\n", window.IsWindowVisible() ? 1 : 0,
                    window.GetWidget()->isMinimized() ? 1 : 0);
        std::fflush(stdout);
        window.DoOK();
    });
    QTimer::singleShot(0, [&window] {
        window.ShowWindow(kSwMinimize);
        std::printf("first minimized=%d\n", window.GetWidget()->isMinimized() ? 1 : 0);
        std::fflush(stdout);
    });
    QTimer::singleShot(10000, [&window] { window.DoCancel(); });
    return window.ShowModal() == 1 ? 0 : 3;
}
