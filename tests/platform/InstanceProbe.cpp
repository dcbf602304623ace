// A minimal program around the single-instance service: the first copy prints
// "first" and waits to be asked to show; a later copy hands over and ends
// (without asking the first to show when its second argument is "hidden").
// The first prints the activation token the later one handed over, if any.
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SingleInstance instance(u"ORVA 87", Utf8ToText(argv[1]));
    const bool hidden = argc > 2 && std::string(argv[2]) == "hidden";
    if (instance.Claim(!hidden) == SingleInstance::Role::Later)
        return 0;
    instance.SetActivationHandler([] {
        std::printf("activated\n");
        if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN"); token && *token)
            std::printf("token %s\n", token);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    std::printf("first\n");
    std::fflush(stdout);
    QTimer::singleShot(10000, [] { QCoreApplication::exit(3); });
    return app.exec();
}
