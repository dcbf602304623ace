/*
 * Spawns the file directly, path as sole argument, inherited environment, then waits; true only
 * when it exits with status zero.
 */
#include "update/ProgramRunner.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

bool RunProgram(const std::string& path)
{
    pid_t pid = 0;
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
