#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class EmulatedHidTransport;
class KeyboardDlg;
class PcKeyboard;

// Drives the running program from a script, one command a line, for
// demonstrations and end-to-end tests. Commands run on the UI thread, one
// after the other; waits let the event loop run. The commands are listed in
// docs/automation.md.
class AutomationDriver : public QObject {
    Q_OBJECT
public:
    AutomationDriver(KeyboardDlg& window, std::shared_ptr<EmulatedHidTransport> keyboards);
    ~AutomationDriver() override;

    // Reads the script; false (with the reason in Error) when it can't be read.
    bool Load(const std::string& path);
    // Starts running the script from the event loop.
    void Start();

    // Empty while every command succeeded; else the first failure with its line.
    const std::string& Error() const { return error_; }

private:
    void Next();
    // Runs one command; false when it failed. `deferred` is set when the
    // command schedules the next step itself.
    bool Execute(const std::vector<std::string>& words, bool& deferred);
    void WaitUntilIdle(int timeoutMs, qint64 startedMs);
    void Fail(const std::string& reason);
    void Quit();
    // Ends the timing of a `timed` command: draws the frame it caused and
    // prints the time from the command's start.
    void EndTiming();

    // The commands of the macro page: press, release, file, menu.
    bool ExecutePageCommand(const std::vector<std::string>& words, bool& deferred, bool& known);

    bool Dump(const std::string& path);
    void DumpKeyMarks(std::ostream& out) const;
    bool SavePicture(const std::string& path, const std::string& title);

    KeyboardDlg& window_;
    std::shared_ptr<EmulatedHidTransport> keyboards_;
    std::unique_ptr<PcKeyboard> pcKeyboard_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
    std::string error_;
    struct Timing {
        std::string command;
        QElapsedTimer clock;
    };
    std::optional<Timing> timing_;
};
