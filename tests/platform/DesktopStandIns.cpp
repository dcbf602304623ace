// The stand-in portal and notification service as a program of their own, so
// that a test can run the whole program against them while it waits. They
// live until a client calls Report on /report of org.orva87.TestStandIns,
// which answers with what they saw, one line each:
//   "call <method>", "key <keysym> <state>", "note <app>|<icon>|<summary>|<body>".
// Arguments: "portal" or "none", then how many milliseconds the user takes to
// confirm the portal's keyboard session (0 when left out).
#include "platform/StandInPortal.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

class Reporter final : public QDBusVirtualObject {
public:
    Reporter(const std::optional<StandInPortal>& portal, const StandInNotifications& notifications)
        : portal_(portal), notifications_(notifications)
    {
    }

    QString introspect(const QString&) const override { return QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("Report"))
            return false;
        QStringList lines;
        if (portal_) {
            for (const QString& call : portal_->calls)
                lines << QStringLiteral("call ") + call;
            for (const StandInPortal::KeyEvent& key : portal_->keys)
                lines << QStringLiteral("key %1 %2").arg(key.keysym).arg(key.state);
        }
        for (const StandInNotifications::Note& note : notifications_.notes)
            lines << QStringLiteral("note %1|%2|%3|%4").arg(note.appName, note.icon, note.summary, note.body);
        connection.send(message.createReply(lines));
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return true;
    }

private:
    const std::optional<StandInPortal>& portal_;
    const StandInNotifications& notifications_;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::optional<StandInPortal> portal;
    if (argc > 1 && std::strcmp(argv[1], "portal") == 0) {
        portal.emplace();
        if (argc > 2)
            portal->confirming = std::chrono::milliseconds(std::atoi(argv[2]));
    }
    StandInNotifications notifications;
    Reporter reporter(portal, notifications);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/report"), &reporter) ||
        !bus.registerService(QStringLiteral("org.orva87.TestStandIns")) || (portal && !portal->Registered())) {
        std::fprintf(stderr, "the stand-ins could not take their names\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
