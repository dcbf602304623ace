#pragma once

#include <chrono>
#include <string>
#include <vector>

// A child process for tests that need a second real program: started with
// fork/exec, its standard output read through a pipe.
class Subprocess {
public:
    Subprocess(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& extraEnv = {});
    ~Subprocess();
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    bool Started() const { return pid_ > 0; }
    int Pid() const { return pid_; }

    // Reads standard output until `text` has appeared or the time is up.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout);

    // Waits for the process to end; returns its exit code, or -1 when it did
    // not end in time (it is then killed) or ended by a signal.
    int Wait(std::chrono::milliseconds timeout);

    const std::string& Output() const { return output_; }

private:
    void ReadAvailable(int timeoutMs);

    int pid_ = -1;
    int out_ = -1;
    std::string output_;
    bool ended_ = false;
    int status_ = 0;
};
