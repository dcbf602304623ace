#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>

// An (is) pair on the bus: a profile id or light mode number with its name.
struct DBusNamedNumber {
    qint32 number = 0;
    QString name;
    bool operator==(const DBusNamedNumber&) const = default;
};
Q_DECLARE_METATYPE(DBusNamedNumber)

QDBusArgument& operator<<(QDBusArgument& argument, const DBusNamedNumber& value);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusNamedNumber& value);

// Makes DBusNamedNumber and QList<DBusNamedNumber> (a(is)) known to QtDBus;
// idempotent.
void RegisterControlTypes();
