/*
 * Drives the RemoteDesktop portal over D-Bus from one Session object on the event loop. A paste is
 * typed at once through an open session, queued while the session opens, or sent to the clipboard.
 * Opening is a chain of requests: Ask sends each one, Responded handles its answer, and one
 * deadline timer guards it. Started drains the queue. GiveUp, or a failed key call, puts the text
 * on the clipboard and calls leftOnClipboard. The restore token file carries one run's grant over
 * to the next.
 */
#include "platform/PortalTextPaster.h"

#include "base/Trace.h"
#include "platform/Folders.h"
#include "platform/Keysyms.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QGuiApplication>
#include <QObject>
#include <QSaveFile>
#include <QTimer>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kRemoteDesktop[] = "org.freedesktop.portal.RemoteDesktop";
constexpr char kRequest[] = "org.freedesktop.portal.Request";
constexpr char kSession[] = "org.freedesktop.portal.Session";

// The portal's device-type bit, persist mode, Request response codes and key states, as sent on
// the bus; response 0 means success.
constexpr uint kDeviceKeyboard = 1;
constexpr uint kPersistUntilRevoked = 2;
constexpr uint kResponseCancelled = 1;
constexpr uint kResponseOther = 2;
constexpr uint kKeyReleased = 0;
constexpr uint kKeyPressed = 1;
// ReadToken reads at most this many bytes of the token file.
constexpr qint64 kLongestToken = 4096;

QString L1(const char* text) { return QString::fromLatin1(text); }

QString ToQString(const Text& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// CreateSession's results carry the handle as a string for historical
// reasons; newer portals may send an object path.
QString HandleOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

// Holds the whole state machine. stage_ moves Idle, Creating, Selecting, Starting, Ready; it goes
// back to Idle on a failure or a closed session, and to Declined for the rest of the run when the
// user cancels.
class PortalTextPaster::Session final : public QObject {
    Q_OBJECT

public:
    // The one deadline serves each request in turn. When it fires, the open dialog is withdrawn
    // and the attempt ends as a failure rather than a refusal, so the next paste tries again.
    Session(std::string tokenPath, PortalTimes times)
        : tokenPath_(std::move(tokenPath)), times_(times), bus_(QDBusConnection::sessionBus())
    {
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] {
            Trace("paste", "the portal gave no answer to %s in time", qPrintable(method_));
            CloseRequest();
            GiveUp(false);
        });
    }

    // A text still waiting for the portal when the program closes goes to the
    // clipboard as on any other give-up, where the desktop may keep it; nobody
    // is told any more.
    ~Session() override
    {
        CloseRequest();
        CloseSession();
        if (waiting_.empty())
            return;
        Trace("paste", "%zu text(s) still waited for the portal at the end; the latest goes to the clipboard",
              waiting_.size());
        if (qGuiApp)
            PutOnClipboard(waiting_.back());
    }

    // Counts both texts queued for an opening session and key calls sent but not yet answered.
    bool Busy() const { return !waiting_.empty() || keysUnanswered_ > 0; }

    // Declined and a missing bus go straight to the clipboard. In Ready the text is typed, and
    // Typed only means the key calls were sent. Otherwise the text is queued, and only a paste
    // made while Idle starts the opening.
    PasteResult Paste(const Text& text)
    {
        if (stage_ == Stage::Declined || !bus_.isConnected()) {
            Trace("paste", stage_ == Stage::Declined ? "the user declined keys from this program"
                                                    : "no session bus to reach the portal");
            return PutOnClipboard(text) ? PasteResult::OnClipboardOnly : PasteResult::Refused;
        }
        if (stage_ == Stage::Ready) {
            Type(text);
            return PasteResult::Typed;
        }
        waiting_.push_back(text);
        if (stage_ == Stage::Idle)
            Begin();
        return PasteResult::Pending;
    }

    // Runs when a text ends up on the clipboard instead of being typed, after Paste already
    // returned Pending or Typed.
    std::function<void()> leftOnClipboard;

private slots:
    void Responded(uint code, const QVariantMap& results, const QDBusMessage& message)
    {
        // The subscription matches any sender. Answers are therefore taken only for the current
        // request path and, once the portal's unique name is known, only from that name; an answer
        // to an older request is dropped.
        if (message.path() != request_ || (!portalOwner_.isEmpty() && message.service() != portalOwner_))
            return;
        // Stops the deadline and the subscription before acting, so a new Ask in the steps below
        // starts clean.
        EndRequest();
        if (code != 0) {
            Refused(code);
            return;
        }
        switch (stage_) {
        case Stage::Creating:
            sessionHandle_ = HandleOf(results.value(QStringLiteral("session_handle")));
            if (sessionHandle_.isEmpty()) {
                Trace("paste", "the portal opened a session without a handle");
                GiveUp(false);
                return;
            }
            // A Closed signal from the desktop ends the session at any later stage; see
            // SessionClosed.
            bus_.connect(QString(), sessionHandle_, L1(kSession), QStringLiteral("Closed"), this,
                         SLOT(SessionClosed(QDBusMessage)));
            SelectDevices();
            break;
        case Stage::Selecting:
            stage_ = Stage::Starting;
            // Start gets the session and an empty parent window id, and the longer confirm time,
            // because the desktop may ask the user first.
            Ask(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(sessionHandle_)), QString()}, {},
                times_.confirm);
            break;
        case Stage::Starting: Started(results); break;
        default: break;
        }
    }

    void SessionClosed(const QDBusMessage& message)
    {
        // Closed signals are matched by path only; one for an earlier session is ignored.
        if (message.path() != sessionHandle_)
            return;
        Trace("paste", "the desktop closed the keyboard session");
        bus_.disconnect(QString(), sessionHandle_, L1(kSession), QStringLiteral("Closed"), this,
                        SLOT(SessionClosed(QDBusMessage)));
        sessionHandle_.clear();
        // In Ready nothing is waiting, so the next paste simply opens a new session; in the middle
        // of opening, the queued texts go to the clipboard.
        if (stage_ == Stage::Ready) {
            stage_ = Stage::Idle;
        } else if (stage_ != Stage::Idle && stage_ != Stage::Declined) {
            CloseRequest();
            GiveUp(false);
        }
    }

private:
    enum class Stage { Idle, Creating, Selecting, Starting, Ready, Declined };

    // Each attempt starts with no token offered; SelectDevices decides that again.
    void Begin()
    {
        stage_ = Stage::Creating;
        offeredToken_ = false;
        const QString token = NextToken();
        // CreateSession takes only options; session_handle_token asks the portal to name the
        // session after this token.
        Ask(QStringLiteral("CreateSession"), {}, {{QStringLiteral("session_handle_token"), token}}, times_.answer);
    }

    void SelectDevices()
    {
        stage_ = Stage::Selecting;
        QVariantMap options{{QStringLiteral("types"), QVariant::fromValue(kDeviceKeyboard)},
                            {QStringLiteral("persist_mode"), QVariant::fromValue(kPersistUntilRevoked)}};
        // A kept token lets the desktop grant keys without asking; without one, the user is asked
        // during Start.
        const QString kept = ReadToken();
        offeredToken_ = !kept.isEmpty();
        if (offeredToken_)
            options.insert(QStringLiteral("restore_token"), kept);
        Ask(QStringLiteral("SelectDevices"), {QVariant::fromValue(QDBusObjectPath(sessionHandle_))}, options,
            times_.answer);
    }

    void Started(const QVariantMap& results)
    {
        const QVariant devices = results.value(QStringLiteral("devices"));
        // A missing devices field counts as granted; only a mask that lacks the keyboard bit
        // refuses.
        if (devices.isValid() && (devices.toUInt() & kDeviceKeyboard) == 0) {
            Trace("paste", "the desktop granted no keyboard");
            Refused(kResponseCancelled);
            return;
        }
        const QString token = results.value(QStringLiteral("restore_token")).toString();
        if (!token.isEmpty())
            WriteToken(token);
        else if (offeredToken_)
            ForgetToken(); // a restore token serves once; the old one is spent
        stage_ = Stage::Ready;
        // A successful start re-arms the single retry for a later refusal.
        askedAgain_ = false;
        std::vector<Text> texts;
        // Swapping empties waiting_ first, so Busy and later pastes already see the session as
        // ready.
        texts.swap(waiting_);
        for (const Text& text : texts) {
            if (stage_ != Stage::Ready)
                break;
            Type(text);
        }
    }

    // A request answered with a refusal: a kept token the desktop no longer
    // honours is dropped and the user asked once more. A cancel is the
    // user's own answer and stands.
    void Refused(uint code)
    {
        Trace("paste", "the portal refused %s (response %u)", qPrintable(method_), code);
        // Allows one retry per opening, only when a kept token was offered, and never after a
        // cancel. For example, a stale token refused with response 2 gets one fresh question to
        // the user, and a second refusal gives up.
        if (offeredToken_ && !askedAgain_ && code != kResponseCancelled) {
            askedAgain_ = true;
            offeredToken_ = false;
            ForgetToken();
            CloseSession();
            Begin();
            return;
        }
        GiveUp(code == kResponseCancelled);
    }

    // Calls a portal method whose answer comes as its request's Response.
    void Ask(const QString& method, QVariantList arguments, QVariantMap options, std::chrono::milliseconds within)
    {
        method_ = method;
        const QString token = NextToken();
        options.insert(QStringLiteral("handle_token"), token);
        Listen(RequestPath(token));
        arguments.append(options);
        QDBusMessage call = QDBusMessage::createMethodCall(L1(kPortal), L1(kPortalPath), L1(kRemoteDesktop), method);
        call.setArguments(arguments);
        // The same time limit bounds the call itself and, through deadline_, the wait for its
        // Response.
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, static_cast<int>(within.count())), this);
        // asked pins the request this call belongs to; a give-up or a later Ask changes request_
        // and makes this reply a no-op.
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, asked = request_](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            if (request_ != asked)
                return; // given up meanwhile
            const QDBusPendingReply<QDBusObjectPath> reply = *done;
            if (reply.isError()) {
                Trace("paste", "the portal failed %s: %s", qPrintable(method_), qPrintable(reply.error().message()));
                EndRequest();
                Refused(kResponseOther);
                return;
            }
            // The reply's sender is the portal's unique name, used from then on to filter
            // Responses.
            portalOwner_ = reply.reply().service();
            // Portals older than the request path rule name their own path.
            const QString handle = reply.value().path();
            if (handle != request_) {
                Unlisten();
                Listen(handle);
            }
        });
        deadline_.start(within);
    }

    // Tokens run "orva1", "orva2" and so on and are unique within the run, which keeps request and
    // session paths apart.
    QString NextToken() { return QStringLiteral("orva%1").arg(++tokens_); }

    // Builds the path from the connection's unique name without its ':' and with '.' as '_':
    // ":1.42" and token "orva3" give ".../request/1_42/orva3".
    QString RequestPath(const QString& token) const
    {
        QString sender = bus_.baseService();
        sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
        return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    }

    void Listen(const QString& path)
    {
        request_ = path;
        bus_.connect(QString(), request_, L1(kRequest), QStringLiteral("Response"), this,
                     SLOT(Responded(uint,QVariantMap,QDBusMessage)));
    }

    void Unlisten()
    {
        if (request_.isEmpty())
            return;
        bus_.disconnect(QString(), request_, L1(kRequest), QStringLiteral("Response"), this,
                        SLOT(Responded(uint,QVariantMap,QDBusMessage)));
        request_.clear();
    }

    // Stops the deadline and the Response subscription without telling the portal.
    void EndRequest()
    {
        deadline_.stop();
        Unlisten();
    }

    // Withdraws an unanswered request, so that its dialog goes away.
    void CloseRequest()
    {
        if (request_.isEmpty())
            return;
        // Close is sent without waiting for an answer; EndRequest then stops listening at once.
        bus_.send(QDBusMessage::createMethodCall(L1(kPortal), request_, L1(kRequest), QStringLiteral("Close")));
        EndRequest();
    }

    void CloseSession()
    {
        if (sessionHandle_.isEmpty())
            return;
        // Unsubscribing first keeps this program's own Close from coming back as SessionClosed.
        bus_.disconnect(QString(), sessionHandle_, L1(kSession), QStringLiteral("Closed"), this,
                        SLOT(SessionClosed(QDBusMessage)));
        bus_.send(QDBusMessage::createMethodCall(L1(kPortal), sessionHandle_, L1(kSession), QStringLiteral("Close")));
        sessionHandle_.clear();
    }

    // The stage becomes Declined only after a user cancel, otherwise Idle so the next paste
    // retries. The clipboard holds one text, so only the latest waiting text is kept; earlier ones
    // are only traced.
    void GiveUp(bool declined)
    {
        EndRequest();
        CloseSession();
        stage_ = declined ? Stage::Declined : Stage::Idle;
        if (waiting_.empty())
            return;
        for (size_t i = 0; i + 1 < waiting_.size(); ++i)
            Trace("paste", "a text of %zu characters gave way on the clipboard to a later one", waiting_[i].size());
        // Copied before clearing, so the queue is already empty when leftOnClipboard runs.
        const Text last = waiting_.back();
        waiting_.clear();
        PutOnClipboard(last);
        if (leftOnClipboard)
            leftOnClipboard();
    }

    // Each key goes down and up in one go: messages on one connection arrive
    // in order, so no key stays held even when the session ends halfway.
    void Type(const Text& text)
    {
        // Shared by all key calls of one text, so a failure puts that text on the clipboard and
        // calls leftOnClipboard only once, however many keys fail.
        struct Typing {
            Text text;
            bool failed = false;
        };
        auto typing = std::make_shared<Typing>(Typing{text});
        // Each keysym takes two calls, so "ab" sends four. keysUnanswered_ rises with each call
        // and falls in its callback, which keeps Busy true until every call is answered.
        for (const uint32_t keysym : KeysymsOfText(text)) {
            for (const uint state : {kKeyPressed, kKeyReleased}) {
                QDBusMessage call = QDBusMessage::createMethodCall(L1(kPortal), L1(kPortalPath), L1(kRemoteDesktop),
                                                                   QStringLiteral("NotifyKeyboardKeysym"));
                call << QVariant::fromValue(QDBusObjectPath(sessionHandle_)) << QVariantMap()
                     << static_cast<int>(keysym) << state;
                auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
                ++keysUnanswered_;
                connect(watcher, &QDBusPendingCallWatcher::finished, this,
                        [this, typing](QDBusPendingCallWatcher* done) {
                            done->deleteLater();
                            --keysUnanswered_;
                            if (!done->isError() || typing->failed)
                                return;
                            typing->failed = true;
                            Trace("paste", "the portal refused keys: %s", qPrintable(done->error().message()));
                            // After a refused key the session is closed, and the next paste opens
                            // a new one; a session that has already left Ready is not touched.
                            if (stage_ == Stage::Ready) {
                                CloseSession();
                                stage_ = Stage::Idle;
                            }
                            // The whole text goes to the clipboard, including any keys that may
                            // already have been typed.
                            PutOnClipboard(typing->text);
                            if (leftOnClipboard)
                                leftOnClipboard();
                        });
            }
        }
    }

    // Static, so the destructor can use it too; returns false only when there is no clipboard.
    static bool PutOnClipboard(const Text& text)
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard) {
            Trace("paste", "no clipboard either: a text of %zu characters is lost", text.size());
            return false;
        }
        clipboard->setText(ToQString(text));
        return true;
    }

    QString ReadToken() const
    {
        QFile file(QString::fromStdString(tokenPath_));
        // A missing or unreadable file gives "", and then no restore token is offered.
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.read(kLongestToken)).trimmed();
    }

    void WriteToken(const QString& token) const
    {
        const QString path = QString::fromStdString(tokenPath_);
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // The folder is made first, since the user data folder may not exist yet; slash > 0 skips
        // a path directly under the root or one with no '/'.
        if (slash > 0)
            CreateFolderTree(path.left(slash).toStdU16String());
        // QSaveFile writes to a temporary and replaces the file only on commit, so a failed write
        // keeps the old token.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(token.toUtf8()) < 0 || !file.commit())
            Trace("paste", "could not keep the portal's restore token in %s", tokenPath_.c_str());
    }

    // Removal errors, such as a missing file, are ignored.
    void ForgetToken() const { QFile::remove(QString::fromStdString(tokenPath_)); }

    const std::string tokenPath_;
    const PortalTimes times_;
    QDBusConnection bus_;
    // The current step of the opening; see the class comment.
    Stage stage_ = Stage::Idle;
    QTimer deadline_;
    QString method_;        // the portal method last asked
    QString request_;       // the request whose Response is awaited
    QString portalOwner_;   // the unique name that answers for the portal
    QString sessionHandle_; // the open session, empty when none
    // Texts pasted while the session opens, oldest first.
    std::vector<Text> waiting_;
    int keysUnanswered_ = 0;
    // Whether the current opening offered a kept restore token; only then does a refusal drop the
    // token.
    bool offeredToken_ = false;
    // Set after the single retry of an opening, and cleared when a session starts.
    bool askedAgain_ = false;
    // The counter behind NextToken; it is never reset, so tokens do not repeat within a run.
    unsigned tokens_ = 0;
};

// The Session is created at once, but nothing goes on the bus until the first paste.
PortalTextPaster::PortalTextPaster(std::string tokenPath, PortalTimes times)
    : session_(std::make_unique<Session>(std::move(tokenPath), times))
{
}

PortalTextPaster::~PortalTextPaster() = default;

PasteResult PortalTextPaster::Paste(const Text& text)
{
    return session_->Paste(text);
}

bool PortalTextPaster::Busy() const
{
    return session_->Busy();
}

// The callback is stored on the Session and read each time a text is left on the clipboard.
void PortalTextPaster::SetLeftOnClipboard(std::function<void()> told)
{
    session_->leftOnClipboard = std::move(told);
}

// The user data folder ends in '/', so the file name is appended directly; the file is written
// only when a token arrives.
std::string PortalTextPaster::DefaultTokenPath()
{
    return TextToUtf8(GetUserDataFolder()) + "portal-restore-token";
}

#include "PortalTextPaster.moc"
