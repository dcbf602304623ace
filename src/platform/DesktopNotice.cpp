/*
 * Posts desktop notifications through the freedesktop Notify method on the session bus without
 * blocking the caller. Each call is asynchronous, with answerTime as its timeout. The shared State
 * counts the calls still waiting, which Busy reports. The caller's unanswered function runs when
 * there is no bus, or when the reply is an error or the call times out.
 */
#include "platform/DesktopNotice.h"

#include "base/Trace.h"
#include "platform/ProductNames.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";

QString ToQString(const Text& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

struct BusNotice::State {
    std::chrono::milliseconds answerTime;
    int unanswered = 0; // Notify calls awaiting their reply
    // Parent of the pending calls' watchers: destroying it drops late answers.
    QObject calls;
};

BusNotice::BusNotice(std::chrono::milliseconds answerTime) : state_(std::make_unique<State>())
{
    state_->answerTime = answerTime;
}

BusNotice::~BusNotice() = default;

bool BusNotice::Busy() const
{
    return state_->unanswered > 0;
}

void BusNotice::Show(const Text& summary, const Text& body, std::function<void()> unanswered)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Trace("notice", "no session bus for a notification");
        // The callback runs at once on the caller's thread and the count is not raised, so
        // unanswered must hold a function.
        unanswered();
        return;
    }
    const QString id = QString::fromLatin1(kDesktopApplicationId);
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kService), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), id}};
    // Notify's arguments in order: application name, 0 to ask for a new notification rather than
    // replace one, icon name, summary, body, no actions, the hints, and -1 for the server's
    // default expiry.
    call << id << 0u << id << ToQString(summary) << ToQString(body) << QStringList() << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, static_cast<int>(state_->answerTime.count())),
                                                &state_->calls);
    ++state_->unanswered;
    // The watcher dies with the state, so the state outlives every answer.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [state = state_.get(), unanswered = std::move(unanswered)](QDBusPendingCallWatcher* done) {
                         // deleteLater frees the watcher after this slot returns; a successful
                         // reply only lowers the count.
                         done->deleteLater();
                         --state->unanswered;
                         const QDBusPendingReply<uint> reply = *done;
                         if (reply.isError()) {
                             Trace("notice", "no notification: %s", qPrintable(reply.error().message()));
                             unanswered();
                         }
                     });
}
