#pragma once

#include "service/KeyboardControl.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>

#include <atomic>
#include <functional>
#include <optional>

// The program's session-bus service: object /org/orva87/Keyboard with the
// interface org.orva87.Keyboard1 over a KeyboardControl. Calls arrive on the
// UI thread through its event loop and never wait for the keyboard.
//
// Every change, whatever made it (the window, the keyboard, a client, a plug
// or unplug), is announced with PropertiesChanged: the program reports each
// activity (NoteActivity, any thread), and the service compares the state
// with what it announced last, once per turn of the event loop.
class ControlService : public QDBusVirtualObject {
    Q_OBJECT
public:
    explicit ControlService(KeyboardControl& control);
    ~ControlService() override;
    ControlService(const ControlService&) = delete;
    ControlService& operator=(const ControlService&) = delete;

    // Registers the object and claims the name on the connection; false when
    // there is no bus or another program holds the name (a trace line says
    // which). The program runs on without the service then.
    bool Start(const QDBusConnection& connection);
    bool IsStarted() const { return started_; }
    // Starts at the first activity after which ready() holds (UI thread), so
    // a client never finds the program half-started. Tried once.
    void StartWhenReady(const QDBusConnection& connection, std::function<bool()> ready);

    // Something may have changed. Any thread; cheap when called often.
    void NoteActivity();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // The interface as introspection describes it, from the tables the
    // service answers with.
    static QString InterfaceXml();

private:
    // The queued half of NoteActivity.
    Q_INVOKABLE void AnnouncePending();
    void HandleProperties(const QDBusMessage& message, const QDBusConnection& connection);
    void HandleMethod(const QDBusMessage& message, const QDBusConnection& connection);
    void AnnounceChanges();

    KeyboardControl& control_;
    QDBusConnection connection_;
    bool started_ = false;
    std::function<bool()> ready_;
    std::optional<QDBusConnection> pendingConnection_;
    ControlState announced_;
    std::atomic<bool> announcePending_{false};
};
