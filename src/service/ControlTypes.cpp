/*
 * Marshals DBusNamedNumber as an (is) structure, number then name in both directions, and
 * registers it and its list with Qt D-Bus, which client and service call before any a(is) value is
 * used.
 */
#include "service/ControlTypes.h"

#include <QDBusMetaType>

QDBusArgument& operator<<(QDBusArgument& argument, const DBusNamedNumber& value)
{
    argument.beginStructure();
    argument << value.number << value.name;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusNamedNumber& value)
{
    argument.beginStructure();
    argument >> value.number >> value.name;
    argument.endStructure();
    return argument;
}

void RegisterControlTypes()
{
    qDBusRegisterMetaType<DBusNamedNumber>();
    qDBusRegisterMetaType<QList<DBusNamedNumber>>();
}
