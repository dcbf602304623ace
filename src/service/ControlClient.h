#pragma once

#include "service/CommandLine.h"

#include <string>

// Carries out a command (Status, ListProfiles, Profile, Light, Export,
// Import) through the running program's session-bus service. When no program
// runs, `program` is started with --hidden and the command waits for its
// service, then leaves it running. Results go to out, the reason of a
// refusal or failure to err. Returns the exit status: 0 done, 1 refused or
// failed. Needs a QCoreApplication.
int RunControlCommand(const ParsedCommand& command, const std::string& program, std::string& out, std::string& err);
