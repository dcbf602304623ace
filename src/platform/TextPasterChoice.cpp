/*
 * Chooses the paster once from Qt's platform name. xcb gets the XTest paster and any Wayland
 * platform the portal paster. Any other platform gets the portal paster only with no DISPLAY set
 * and the desktop portal registered on the session bus, else DesktopTextPaster, which then leaves
 * the text on the clipboard.
 */
#include "platform/TextPasterChoice.h"

#include "platform/PortalTextPaster.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>

namespace {

bool PortalOnTheBus()
{
    // A set DISPLAY skips the bus query entirely.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // One question to the bus daemon at start-up, not to the portal itself.
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")).value();
}

} // namespace

std::unique_ptr<TextPaster> MakeDesktopTextPaster()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return std::make_unique<DesktopTextPaster>();
    if (platform.startsWith(QLatin1String("wayland")) || PortalOnTheBus())
        return std::make_unique<PortalTextPaster>();
    return std::make_unique<DesktopTextPaster>();
}
