#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class EmulatedHidTransport;
class EmulatedKeyboard;
class KeyboardDlg;
class PcKeyboard;

// Drives the running program from a script, one command a line, for
// demonstrations and end-to-end tests. The commands are listed in
// docs/automation.md.
//
// Each line runs from a low-priority posted event, in whichever event loop
// is innermost then: a command that opens a modal window runs that window's
// loop, and the script goes on inside it. Before the next line runs, what the
// command caused has happened: the windows have no message posted, no
// zero-time timer running and no modal loop about to return, and no queued
// call was delivered since the last look. At the end (quit, the last line or
// a failing line) the open modal windows, popups and in-place editors are
// closed one at a time, innermost first, as cancelled; the main window goes
// once only its own loop is left.
class AutomationDriver : public QObject {
    Q_OBJECT
public:
    using Words = std::vector<std::string>;
    // One command of the script language.
    struct Verb {
        const char* name;
        const char* arguments;  // as docs/automation.md writes them
        bool (AutomationDriver::*run)(const Words&);
        const char* help;
    };
    static const std::vector<Verb>& Verbs();
    // "name arguments", as the command table of docs/automation.md shows it.
    static std::string Usage(const Verb& verb);

    AutomationDriver(KeyboardDlg& window, std::shared_ptr<EmulatedHidTransport> keyboards);
    ~AutomationDriver() override;

    // Reads the script; false (with the reason in Error) when it can't be read.
    bool Load(const std::string& path);
    // Starts running the script from the event loop.
    void Start();

    // Empty while every command succeeded; else the first failure with its line.
    const std::string& Error() const { return error_; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // End: the program is expected to end by itself before waitEnd_.
    enum class Waiting { Nothing, Time, Idle, Busy, File, RequestRead, End };

    void Schedule(int delayMs = 0);
    void PostStep();
    void Step();
    bool Settled() const;
    bool WaitIsOver();
    void RunNextLine();
    void Fail(const std::string& reason);
    void BeginEnding();
    void ContinueEnding();
    bool CloseInnermost();
    bool InOutermostLoop() const;

    bool Notify(const Words& words);
    bool Click(const Words& words);
    bool Choose(const Words& words);
    bool Slide(const Words& words);
    bool Key(const Words& words);
    bool Pick(const Words& words);
    bool DialogCommand(const Words& words);
    bool Edit(const Words& words);
    bool Post(const Words& words);
    bool Task(const Words& words);
    bool Wait(const Words& words);
    bool Idle(const Words& words);
    bool Await(const Words& words);
    bool AwaitedFileExists() const;
    bool EndWithin(const Words& words);
    bool DumpCommand(const Words& words);
    bool Png(const Words& words);
    bool Plug(const Words& words);
    bool Request(const Words& words);
    bool Answer(const Words& words);
    bool Tray(const Words& words);
    bool PressOrRelease(const Words& words);
    bool File(const Words& words);
    bool Menu(const Words& words);
    bool Quit(const Words& words);
    bool Timed(const Words& words);
    // Ends the timing of a `timed` command: draws the frame it caused and
    // prints the time from the command's start.
    void EndTiming();

    // The numbers words[from..] (between least and most of them, the missing
    // ones 0); false with the reason in error_.
    bool Numbers(const Words& words, size_t from, size_t least, size_t most, std::vector<int64_t>& out);
    bool Dump(const std::string& path);
    void DumpKeyMarks(std::ostream& out) const;
    bool SavePicture(const std::string& path, const std::string& title);

    KeyboardDlg& window_;
    std::shared_ptr<EmulatedHidTransport> keyboards_;
    std::unique_ptr<PcKeyboard> pcKeyboard_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
    std::string error_;
    std::string reason_;
    bool scheduled_ = false;
    // Queued calls and window messages delivered since the step was posted.
    int delivered_ = 0;
    int unsettledRounds_ = 0;
    Waiting waiting_ = Waiting::Nothing;
    int64_t waitEnd_ = 0;
    int idleTimeoutMs_ = 0;
    std::string awaited_;
    int64_t endWithinMs_ = 0;
    // The keyboard whose request the program is to read (RequestRead).
    std::shared_ptr<EmulatedKeyboard> requesting_;
    bool ending_ = false;
    struct Timing {
        std::string command;
        QElapsedTimer clock;
    };
    std::optional<Timing> timing_;
    bool finished_ = false;
};
