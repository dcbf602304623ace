/*
 * Fakes the desktop portal and a notification service on the session bus for tests. Each fake uses
 * its own named connection, so its messages come from a peer other than the code under test.
 * StandInPortal takes every call under the desktop object path, records the member and its
 * options, and replies with a request path built the way the portal builds one. It then emits that
 * request's Response signal, either at once or after a delay. Across calls it keeps the last
 * session path and the restore tokens it has handed out. RoundTripTo lets a test wait until a
 * service's earlier messages have been delivered.
 */
#include "platform/StandInPortal.h"

#include <QCoreApplication>

#include <algorithm>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QTimer>

namespace {

constexpr char kDesktopPath[] = "/org/freedesktop/portal/desktop";

// Returns the argument at index as a map, or an empty map when the message has fewer arguments;
// qdbus_cast unpacks the a{sv} that arrives as a QDBusArgument.
QVariantMap MapAt(const QDBusMessage& message, int index)
{
    const QVariantList arguments = message.arguments();
    if (index >= arguments.size())
        return {};
    return qdbus_cast<QVariantMap>(arguments.at(index));
}

QString Sender(const QDBusMessage& message)
{
    // Turns the caller's unique bus name into a path element: ":1.42" loses its leading colon and
    // its dots become underscores, giving "1_42".
    return message.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
}

} // namespace

StandInPortal::StandInPortal()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in portal")))
{
    // SubPath makes the object receive calls on the desktop path and on every path below it, which
    // is where Close calls on request and session paths arrive; registered_ is true only when both
    // the object and the well-known name were taken.
    registered_ = bus_.registerVirtualObject(QString::fromLatin1(kDesktopPath), this, QDBusConnection::SubPath) &&
                  bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

StandInPortal::~StandInPortal()
{
    bus_.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    bus_.unregisterObject(QString::fromLatin1(kDesktopPath), QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in portal"));
}

QString StandInPortal::introspect(const QString&) const
{
    return QString();
}

void StandInPortal::Answer(const QDBusMessage& message, const QString& token, int code, const QVariantMap& results,
                           std::chrono::milliseconds after)
{
    const QString request =
        QStringLiteral("%1/request/%2/%3").arg(QString::fromLatin1(kDesktopPath), Sender(message), token);
    bus_.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    // A negative code leaves the request pending: the caller gets its request path but never a
    // Response.
    if (code < 0)
        return;
    QDBusMessage response =
        QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    response << static_cast<uint>(code) << results;
    // The delayed signal is copied into the lambda, and the timer is tied to this object, so a
    // portal destroyed before the delay ends never sends it.
    if (after.count() > 0)
        QTimer::singleShot(after, this, [this, response] { bus_.send(response); });
    else
        bus_.send(response);
}

bool StandInPortal::handleMessage(const QDBusMessage& message, const QDBusConnection&)
{
    const QString member = message.member();
    // Close is taken on any path and interface, so closes of requests and of sessions both land in
    // closed.
    if (member == QLatin1String("Close")) {
        closed.push_back(message.path());
        bus_.send(message.createReply());
        return true;
    }
    if (message.interface() != QLatin1String("org.freedesktop.portal.RemoteDesktop"))
        return false;
    if (member == QLatin1String("NotifyKeyboardKeysym")) {
        const QVariantList arguments = message.arguments();
        // The call's arguments are session, options, keysym and state, so the keysym sits at index
        // 2 and the state at 3.
        keys.push_back({arguments.value(2).toInt(), arguments.value(3).toUInt()});
        // keys already holds this call, so with failKeysFrom 3 the first two keys succeed and the
        // third and every later one get AccessDenied.
        if (failKeysFrom != 0 && keys.size() >= failKeysFrom)
            bus_.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                               QStringLiteral("the session is gone")));
        else
            bus_.send(message.createReply());
        return true;
    }
    // CreateSession takes only options; Start takes session, parent window and options; the
    // remaining methods take the session and then options.
    const int optionsAt = member == QLatin1String("CreateSession") ? 0 : member == QLatin1String("Start") ? 2 : 1;
    const QVariantMap given = MapAt(message, optionsAt);
    calls.push_back(member);
    options.push_back(given);
    const QString token = given.value(QStringLiteral("handle_token")).toString();
    const auto answer = answers.find(member);
    // Methods without an entry in answers succeed with code 0.
    const int code = answer == answers.end() ? 0 : answer->second;
    QVariantMap results;
    bool asked = false;
    if (member == QLatin1String("CreateSession")) {
        // The session path follows the request path scheme with the caller's session_handle_token;
        // CloseSessionFromDesktop emits on it later.
        session_ = QStringLiteral("%1/session/%2/%3")
                       .arg(QString::fromLatin1(kDesktopPath), Sender(message),
                            given.value(QStringLiteral("session_handle_token")).toString());
        results.insert(QStringLiteral("session_handle"), session_);
    } else if (member == QLatin1String("Start")) {
        // The restore token came with SelectDevices, the call before.
        const QString offered = options.size() > 1 ? options[options.size() - 2].value(QStringLiteral("restore_token")).toString()
                                                   : QString();
        // Three outcomes follow. A token this portal handed out is spent and the start is silent.
        // An unknown token is refused with code 2 when refuseUnknownTokens is set, and no new
        // token is issued. Otherwise, including when no token is offered, the user counts as
        // confirming and the Response waits for confirming.
        const auto valid = std::find(validTokens.begin(), validTokens.end(), offered);
        if (!offered.isEmpty() && valid != validTokens.end()) {
            validTokens.erase(valid); // a token serves once
        } else if (!offered.isEmpty() && refuseUnknownTokens) {
            Answer(message, token, 2, {});
            return true;
        } else {
            ++confirmations;
            asked = true;
        }
        if (code == 0) {
            // Only a successful start hands out a token, numbered from one: token-1, token-2 and
            // so on.
            const QString fresh = QStringLiteral("token-%1").arg(++handedOut_);
            validTokens.push_back(fresh);
            results.insert(QStringLiteral("restore_token"), fresh);
            results.insert(QStringLiteral("devices"), 1u);
        }
    }
    // Only a start that asked the user is delayed; every other Response goes out at once.
    Answer(message, token, code, results, asked ? confirming : std::chrono::milliseconds(0));
    return true;
}

void StandInPortal::CloseSessionFromDesktop()
{
    QDBusMessage closed =
        QDBusMessage::createSignal(session_, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"));
    closed << QVariantMap();
    bus_.send(closed);
}

StandInNotifications::StandInNotifications()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in notifications")))
{
    bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this);
    bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

StandInNotifications::~StandInNotifications()
{
    bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in notifications"));
}

QString StandInNotifications::introspect(const QString&) const
{
    return QString();
}

bool StandInNotifications::handleMessage(const QDBusMessage& message, const QDBusConnection&)
{
    if (message.member() != QLatin1String("Notify"))
        return false;
    const QVariantList arguments = message.arguments();
    // Notify's arguments are app name, replaces id, icon, summary, body, actions, hints and
    // timeout, so indexes 1 and 5 are skipped and desktop-entry is read from the hints at 6.
    notes.push_back({arguments.value(0).toString(), arguments.value(2).toString(), arguments.value(3).toString(),
                     arguments.value(4).toString(),
                     MapAt(message, 6).value(QStringLiteral("desktop-entry")).toString()});
    // The reply's id is the count of notes so far, so ids run 1, 2, 3 in call order.
    bus_.send(message.createReply(static_cast<uint>(notes.size())));
    return true;
}

bool RoundTripTo(const char* service)
{
    // The watcher's signal goes through the event queue after the messages
    // before the reply; isFinished() alone turns true on the bus's thread.
    QDBusPendingCallWatcher ping(QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
        QString::fromLatin1(service), QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
        QStringLiteral("Ping"))));
    bool answered = false;
    QObject::connect(&ping, &QDBusPendingCallWatcher::finished, [&] { answered = true; });
    // False when the wait times out or the Ping came back as an error, for example when nobody
    // owns service.
    return RunEventsUntil([&] { return answered; }) && !ping.isError();
}
