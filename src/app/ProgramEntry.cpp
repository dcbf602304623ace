#include "app/ProgramEntry.h"

#include "app/AppContext.h"
#include "app/InterfaceLanguage.h"
#include "app/KeyboardDlg.h"
#include "app/ProgramControl.h"
#include "device/HidDeviceManager.h"
#include "platform/Autostart.h"
#include "platform/Folders.h"
#include "platform/IniSettingsStore.h"
#include "platform/ProductNames.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/UiLanguage.h"
#include "service/CommandLine.h"
#include "service/ControlClient.h"
#include "service/ControlService.h"
#include "pagekit/TextCatalogue.h"
#include "store/LightFrameDatabase.h"
#include "store/ProfileDatabase.h"
#include "ui/Manager.h"
#include "xml/XmlDocument.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A session bus is known when its address is given or the user's runtime
// folder holds its socket, the two places the bus library looks before it
// would launch one.
bool SessionBusKnown()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat status {};
    return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &status) == 0 &&
           S_ISSOCK(status.st_mode);
}

ParsedCommand ParseArguments(int argc, char** argv, CommandLineResult& result)
{
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    result = ParseCommandLine(args);
    return result.command;
}

std::string ProgramName(int argc, char** argv)
{
    if (argc < 1 || !argv[0])
        return "orva87";
    const std::string path = argv[0];
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Into the tray, or minimised where no tray icon could bring it back.
void HideToTray(KeyboardDlg& window)
{
    window.ShowWindow(window.Tray().CanRestoreWindow() ? kSwHide : kSwMinimize);
}

} // namespace

void BringWindowBack(MWindow& window)
{
    window.ShowWindow(kSwShowNormal);
    window.BringToFront();
}

std::optional<int> RunCommandLine(int argc, char** argv)
{
    CommandLineResult parsed;
    const ParsedCommand command = ParseArguments(argc, argv, parsed);
    const std::string program = ProgramName(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "%s: %s\n\n%s", program.c_str(), parsed.error.c_str(), UsageText(program).c_str());
        return 2;
    }
    switch (command.kind) {
    case CommandKind::Help: std::fputs(UsageText(program).c_str(), stdout); return 0;
    case CommandKind::Version: std::printf("%s %s\n", program.c_str(), ORVA_VERSION); return 0;
    case CommandKind::Run: return std::nullopt;
    default: break;
    }
    QCoreApplication application(argc, argv);
    std::string out;
    std::string err;
    const int code = RunControlCommand(command, QCoreApplication::applicationFilePath().toStdString(), out, err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    return code;
}

int RunProgram(int argc, char** argv, const ProgramComposition& composition)
{
    CommandLineResult parsed;
    const bool hidden = ParseArguments(argc, argv, parsed).hidden;
    // Qt still gets the command line for its own options (-platform, -display).
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orva87"));
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(kProductName);
    if (instance.Claim(!hidden) == SingleInstance::Role::Later)
        return 0;

    // Debug privileges, GDI+, COM and OLE have no counterpart here: Qt draws
    // and the desktop services need no per-process start.
    IniSettingsStore settings(IniSettingsStore::DefaultPath());
    XdgAutostart autostart(XdgAutostart::DefaultFolder(), TextToUtf8(GetModuleFolder() + kProgramFileName));
    DesktopShell shell;
    AppContext context{settings, autostart, shell, ProfileDatabase::Instance(), LightFrameDatabase::Instance()};
    context.languageId = SettleInterfaceLanguage(settings, GetUserDefaultUiLanguage(), [](int32_t language) {
        return TextCatalogue::HasLanguage(GetModuleFolder(), language);
    });
    // XML files that declare no encoding and are not UTF-8 are read in the
    // code page of this language, as a system of that language would.
    XmlDocument::SetInterfaceLanguage(context.languageId);

    Manager& manager = Manager::Instance();
    manager.SetSkinFolder(GetModuleFolder() + u"skins/" + manager.GetTheme() + u"/");

    CreateFolderTree(GetUserDataFolder() + u"db");

    if (composition.prepareDevices)
        composition.prepareDevices();

    // Declared before the window, so they outlive its worker, which reports
    // its tasks to the service.
    std::unique_ptr<ProgramControl> control;
    std::unique_ptr<ControlService> service;
    KeyboardDlg window(context, HidDeviceManager::Instance());
    window.Pages().BuildAllAtStart(composition.pagesBuiltAtStart);
    control = std::make_unique<ProgramControl>(window);
    service = std::make_unique<ControlService>(*control);
    // The service appears once the first device check is done, so a command
    // that started the program finds the keyboard.
    // Without a known session bus, asking for one would have the bus library
    // launch a bus of its own for this display (a process and a wait at
    // every start); the service then stays away.
    if (SessionBusKnown())
        service->StartWhenReady(QDBusConnection::sessionBus(), [&window] { return window.IsWorkerIdle(); });
    window.SetActivityHandler([&service] { service->NoteActivity(); });
    window.SetInitialisedHandler([&] {
        if (hidden)
            QTimer::singleShot(0, window.GetWidget(), [&window] { HideToTray(window); });
        if (composition.mainWindowReady)
            composition.mainWindowReady(window);
    });
    instance.SetActivationHandler([&window] { BringWindowBack(window); });
    window.Run();

    // An orderly close ends with 0: on this desktop a non-zero status tells
    // the session and launchers that the program failed.
    return 0;
}
