#pragma once

#include "support/PumpUntil.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariantMap>

#include <chrono>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A desktop portal's RemoteDesktop interface on its own connection to the
// session bus, owning org.freedesktop.portal.Desktop. It answers requests the
// way the real portal does (the method's reply with the request path, then the
// request's Response signal) and notes every call. The user "confirms" at a
// Start that brings no valid restore token; a valid one starts silently.
class StandInPortal final : public QDBusVirtualObject {
public:
    struct KeyEvent {
        int keysym;
        unsigned state;
        bool operator==(const KeyEvent&) const = default;
    };

    StandInPortal();
    ~StandInPortal() override;

    // Response code per method ("CreateSession", "SelectDevices", "Start");
    // -1 never answers. Default 0.
    std::map<QString, int> answers;
    // Restore tokens handed out and still valid; Start hands out "token-<n>".
    std::vector<QString> validTokens;
    // A Start that offers a restore token not handed out (or spent) answers 2.
    bool refuseUnknownTokens = false;
    // NotifyKeyboardKeysym fails with an error from this call on (0: never).
    size_t failKeysFrom = 0;
    // How long the user takes to confirm a Start that asks.
    std::chrono::milliseconds confirming{0};

    std::vector<QString> calls;        // member names, in order
    std::vector<QVariantMap> options;  // the options of each call
    std::vector<KeyEvent> keys;
    std::vector<QString> closed;       // paths of Close calls (requests, sessions)
    int confirmations = 0;

    bool Registered() const { return registered_; }
    // Emits Closed for the session the last CreateSession opened.
    void CloseSessionFromDesktop();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    // The method's reply at once, the Response after `after`.
    void Answer(const QDBusMessage& message, const QString& token, int code, const QVariantMap& results,
                std::chrono::milliseconds after = std::chrono::milliseconds(0));

    QDBusConnection bus_;
    bool registered_ = false;
    QString session_;
    int handedOut_ = 0;
};

// A notification service (org.freedesktop.Notifications) on its own
// connection that notes every Notify call.
class StandInNotifications final : public QDBusVirtualObject {
public:
    struct Note {
        QString appName, icon, summary, body, desktopEntry;
    };

    StandInNotifications();
    ~StandInNotifications() override;

    std::vector<Note> notes;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection bus_;
};

// Runs the event loop until pred holds or timeoutMs pass.
inline bool RunEventsUntil(const std::function<bool()>& pred, int timeoutMs = 5000)
{
    return PumpUntil(pred, timeoutMs);
}

// Waits for a Ping answered by the service: what the service sent before has
// reached the event loop by then.
bool RoundTripTo(const char* service);
