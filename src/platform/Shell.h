#pragma once

#include "base/Text.h"

#include <vector>

// Hands addresses and programs to the desktop.
class Shell {
public:
    virtual ~Shell() = default;
    // Opens a web address (or a file) with the user's preferred application.
    virtual bool OpenAddress(const Text& address) = 0;
    // Starts a program detached from this process, without waiting for it.
    virtual bool StartProgram(const Text& path) = 0;
    // Starts the first word of the command with the others as its arguments,
    // detached. Shells that start no commands refuse.
    virtual bool StartCommand(const std::vector<Text>& command)
    {
        (void)command;
        return false;
    }
};

// The desktop's own handlers: the URL handler for addresses, a detached
// process for programs.
class DesktopShell : public Shell {
public:
    bool OpenAddress(const Text& address) override;
    bool StartProgram(const Text& path) override;
    bool StartCommand(const std::vector<Text>& command) override;
};
