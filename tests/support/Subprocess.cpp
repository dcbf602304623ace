/*
 * Runs a second program through fork and execv, with a pipe that collects its standard output, and
 * optionally its standard error, into output_. ReadAvailable is the only reader of the pipe, and
 * WaitForOutput and Wait drive it. The destructor kills and reaps a child that was never waited
 * for, then closes the pipe.
 */
#include "support/Subprocess.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

Subprocess::Subprocess(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& extraEnv, bool withErrors)
{
    int fds[2];
    // If the pipe fails, no process is started: pid_ stays -1, Started() is false and Wait returns
    // -1.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        if (withErrors)
            ::dup2(fds[1], STDERR_FILENO);
        // putenv changes only the child's copy of the environment, which execv passes on.
        for (const auto& assignment : extraEnv)
            ::putenv(const_cast<char*>(assignment.c_str()));
        std::vector<char*> argv;
        for (auto& a : argvText)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    out_ = fds[0];
}

Subprocess::~Subprocess()
{
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        ::close(out_);
}

void Subprocess::ReadAvailable(int timeoutMs)
{
    if (out_ < 0)
        return;
    pollfd p{out_, POLLIN, 0};
    // On timeout or a poll error, nothing is read.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return;
    char buffer[4096];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n > 0) {
        output_.append(buffer, static_cast<size_t>(n));
    } else {
        ::close(out_);
        out_ = -1;
    }
}

bool Subprocess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (output_.find(text) == std::string::npos) {
        // The remaining time is recomputed on every round, so several reads together stay within
        // the timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || out_ < 0)
            return output_.find(text) != std::string::npos;
        ReadAvailable(static_cast<int>(left.count()));
    }
    return true;
}

int Subprocess::Wait(std::chrono::milliseconds timeout)
{
    if (pid_ <= 0)
        return -1;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!ended_) {
        const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
        if (r == pid_) {
            ended_ = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
            ended_ = true;
            return -1;
        }
        // Draining the pipe while waiting keeps a chatty child from blocking on a full pipe.
        ReadAvailable(5);
    }
    // After the child ends, the rest of the output is read until end of file.
    while (out_ >= 0)
        ReadAvailable(50);
    // A normal exit gives its code; death by a signal gives -1.
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}
