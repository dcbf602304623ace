#pragma once

#include "base/Text.h"

#include <QObject>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// One running copy of the program per user session. The first copy holds a
// lock file and listens on a local socket named after the product in the
// user's runtime folder; a later copy connects, asks the first to show its
// window and ends. The lock file makes the check race-free: of two copies
// started at once, exactly one becomes the first.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` names the channel (the product name); `runtimeFolder` holds the
    // lock file and socket (default: $XDG_RUNTIME_DIR, else the temp folder).
    explicit SingleInstance(const Text& name, const Text& runtimeFolder = Text());
    ~SingleInstance() override;

    enum class Role { First, Later };

    // Claims the first place or, when another copy holds it, hands over to it
    // (it is asked to show its window unless askToShow is false: a hidden
    // start leaves it as it is). A copy that can't take part in the check (no
    // runtime folder) runs as the first, as the program would without the
    // check.
    Role Claim(bool askToShow = true);

    // Called on the UI thread each time a later copy asks this one to show.
    // A Wayland activation token the later copy was started with is then in
    // this process's XDG_ACTIVATION_TOKEN, for the window's activation.
    void SetActivationHandler(std::function<void()> handler);

private:
    bool AskFirstToShow(int timeoutMs);
    void OnNewConnection();

    QString socketName_;
    QString lockPath_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> handler_;
};
