#pragma once

#include "base/Text.h"

#include <string>

// Start of the program with the user's desktop session.
class Autostart {
public:
    virtual ~Autostart() = default;
    // Writes or removes the entry; callers treat both as always succeeding.
    virtual void SetAutostart(bool enabled) = 0;
    virtual bool IsAutostartEnabled() = 0;
};

// The XDG autostart entry "<autostart folder>/<product name>.desktop", which
// every freedesktop session starts at log-in; enabled exactly when the file
// exists. The entry starts the given program with no arguments.
class XdgAutostart : public Autostart {
public:
    XdgAutostart(std::string autostartFolder, std::string programPath);

    // "$XDG_CONFIG_HOME/autostart" (default ~/.config/autostart).
    static std::string DefaultFolder();

    void SetAutostart(bool enabled) override;
    bool IsAutostartEnabled() override;

    std::string EntryPath() const;

    // Text of the desktop entry that starts `programPath` with --hidden, in the
    // tray.
    static std::string EntryText(const std::string& programPath);

private:
    std::string folder_;
    std::string program_;
};
