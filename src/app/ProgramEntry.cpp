#include "app/ProgramEntry.h"

#include "app/AppContext.h"
#include "app/InterfaceLanguage.h"
#include "app/KeyboardDlg.h"
#include "device/HidDeviceManager.h"
#include "platform/Autostart.h"
#include "platform/Folders.h"
#include "platform/IniSettingsStore.h"
#include "platform/ProductNames.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/UiLanguage.h"
#include "shell/TextCatalogue.h"
#include "store/LightFrameDatabase.h"
#include "store/ProfileDatabase.h"
#include "ui/Manager.h"
#include "xml/XmlDocument.h"

#include <QApplication>

void BringWindowBack(MWindow& window)
{
    window.ShowWindow(kSwShowNormal);
    window.BringToFront();
}

int RunProgram(int argc, char** argv, const ProgramComposition& composition)
{
    // The command line is ignored; Qt still gets it for its own options
    // (-platform, -display).
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orva87"));
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(kProductName);
    if (instance.Claim() == SingleInstance::Role::Later)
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

    KeyboardDlg window(context, HidDeviceManager::Instance());
    if (composition.mainWindowReady)
        window.SetInitialisedHandler([&] { composition.mainWindowReady(window); });
    instance.SetActivationHandler([&window] { BringWindowBack(window); });
    window.Run();

    // An orderly close ends with 0: on this desktop a non-zero status tells
    // the session and launchers that the program failed.
    return 0;
}
