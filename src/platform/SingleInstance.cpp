#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

#include <algorithm>

namespace {

constexpr char kShowRequest[] = "show";
constexpr char kShowReply[] = "ok\n";
// The launcher's permission to raise a window on Wayland (xdg-activation).
constexpr char kActivationToken[] = "XDG_ACTIVATION_TOKEN";
constexpr qsizetype kMaxTokenLength = 512;

bool IsToken(const QByteArray& token)
{
    if (token.isEmpty() || token.size() > kMaxTokenLength)
        return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 127; });
}

QString RuntimeFolder(const Text& folder)
{
    if (!folder.empty())
        return QString::fromUtf16(folder.data(), static_cast<qsizetype>(folder.size()));
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/orva87-%1").arg(::getuid());
    return dir;
}

} // namespace

SingleInstance::SingleInstance(const Text& name, const Text& runtimeFolder)
{
    const QString folder = RuntimeFolder(runtimeFolder);
    // The fallback folder in the shared temp folder must be the user's alone.
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QString base = QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    socketName_ = folder + QLatin1Char('/') + base + QStringLiteral(".socket");
    lockPath_ = folder + QLatin1Char('/') + base + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::SetActivationHandler(std::function<void()> handler)
{
    handler_ = std::move(handler);
}

SingleInstance::Role SingleInstance::Claim(bool askToShow)
{
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // A lock left by a crashed copy is stale as soon as its process is gone;
    // QLockFile detects that by the recorded process id.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError) {
            lock_.reset();
            if (!askToShow)
                return Role::Later;
            // The first copy may still be starting: give it a moment to listen.
            for (int attempt = 0; attempt < 10; ++attempt) {
                if (AskFirstToShow(300))
                    return Role::Later;
                ::usleep(50 * 1000);
            }
            return Role::Later;
        }
        lock_.reset();
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketName_);
    if (server_->listen(socketName_))
        connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return Role::First;
}

bool SingleInstance::AskFirstToShow(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketName_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The token this copy was started with goes to the first copy, whose
    // window is the one to come forward.
    QByteArray request = kShowRequest;
    const QByteArray token = qgetenv(kActivationToken);
    if (IsToken(token))
        request += ' ' + token;
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The reply tells that the request was read before this copy ends.
    socket.waitForReadyRead(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray request = socket->readAll();
            if (!request.startsWith(kShowRequest))
                return;
            // Qt's Wayland platform takes the token from the environment at
            // the window's next activation, and removes it there.
            const QByteArray token = request.mid(sizeof kShowRequest).trimmed();
            if (IsToken(token))
                qputenv(kActivationToken, token);
            socket->write(kShowReply);
            socket->flush();
            if (handler_)
                handler_();
        });
    }
}
