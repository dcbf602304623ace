/*
 * Picks focus sources from the Qt platform name and lists the ids of the program's own windows.
 */
#include "app/FocusSources.h"

#include "platform/WlrFocusSource.h"
#include "platform/X11FocusSource.h"
#include "service/ControlNames.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

std::vector<FocusSourcePtr> SessionFocusSources()
{
    std::vector<FocusSourcePtr> sources;
    // Only the exact name "xcb" gets the X11 source, and only a name starting with "wayland" gets
    // the wlroots one, so at most one source is added.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        sources.push_back(std::make_unique<X11FocusSource>());
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        sources.push_back(CreateWlrFocusSource()); // null where the compositor lacks the protocol
    return sources;
}

std::vector<std::string> OwnApplicationIds()
{
    std::vector<std::string> ids = {control_names::kApplicationId};
    for (const QString& name : {QCoreApplication::applicationName(),
                                QFileInfo(QCoreApplication::applicationFilePath()).fileName()}) {
        // An empty application name or file name is skipped.
        if (!name.isEmpty())
            ids.push_back(name.toStdString());
    }
    return ids;
}
