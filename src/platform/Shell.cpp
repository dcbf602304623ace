#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace {

QString ToQString(const Text& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

bool DesktopShell::OpenAddress(const Text& address)
{
    const QString text = ToQString(address).trimmed();
    if (text.isEmpty())
        return false;
    // A bare host name ("www.example.com") is opened as a web address, an
    // existing path as a local file.
    QUrl url = QUrl::fromUserInput(text);
    if (!url.isValid())
        return false;
    if (QDesktopServices::openUrl(url))
        return true;
    // Platforms without desktop services (offscreen, a bare X server) still
    // have the desktop's URL handler.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
}

bool DesktopShell::StartProgram(const Text& path)
{
    const QString program = ToQString(path);
    if (program.isEmpty())
        return false;
    const QFileInfo info(program);
    // Documents and folders go to their handler; executables are started.
    if (info.exists() && !info.isExecutable())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    return QProcess::startDetached(program, {}, info.exists() ? info.absolutePath() : QString());
}

bool DesktopShell::StartCommand(const std::vector<Text>& command)
{
    if (command.empty() || command.front().empty())
        return false;
    QStringList arguments;
    for (size_t i = 1; i < command.size(); ++i)
        arguments << ToQString(command[i]);
    return QProcess::startDetached(ToQString(command.front()), arguments);
}
