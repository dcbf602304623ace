// How quickly and how small the whole program starts, beside the floor that
// Qt itself sets: on one private X display, the simulator with one emulated
// keyboard and a bare frameless Qt window of the main window's size are
// started in turn, and for each start the benchmark takes
//   - launch to window viewable: from the fork to the MapNotify of a
//     top-level window of 1200 x 720, watched on the root window (no polling);
//   - resident memory 2 s after launch (VmRSS);
//   - once each, the processor time of the idle program over a stretch that
//     begins when the start's update checks are queued (5 s after launch).
// Then the program runs an automation script that clicks the tabs: each page
// shown for the first time and each later switch is timed from the click to
// the end of the frame it causes (the driver's `timed` command).
//
//   startup_bench [--runs N] [--page-runs N] [--idle SECONDS] [--program PATH] [--bare PATH]
#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kWindowWidth = 1200;
constexpr int kWindowHeight = 720;
constexpr auto kMemorySample = 2s;
constexpr auto kIdleFrom = 5s;
constexpr auto kLaunchTimeout = 15s;

struct Options {
    int runs = 7;
    int pageRuns = 5;
    int idleSeconds = 30;
    std::string program = ORVA_SIM_PROGRAM;
    std::string bare = ORVA_BARE_WINDOW;
};

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A private Xvfb and a connection that hears every top-level window being
// created, resized, mapped and destroyed.
class PrivateDisplay {
public:
    bool Start()
    {
        server_ = std::make_unique<Subprocess>(
            "/usr/bin/Xvfb", std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten",
                                                      "tcp"});
        if (!server_->WaitForOutput("\n", 10s))
            return false;
        name_ = ":" + server_->Output().substr(0, server_->Output().find('\n'));
        connection_ = XOpenDisplay(name_.c_str());
        if (!connection_)
            return false;
        XSelectInput(connection_, DefaultRootWindow(connection_), SubstructureNotifyMask);
        XSync(connection_, False);
        return true;
    }
    ~PrivateDisplay()
    {
        if (connection_)
            XCloseDisplay(connection_);
    }

    const std::string& Name() const { return name_; }

    // Reads what the display has reported so far; the time a window of the
    // size is mapped, if one was.
    std::optional<Clock::time_point> Read(int width, int height)
    {
        std::optional<Clock::time_point> mapped;
        while (XPending(connection_) > 0) {
            XEvent event;
            XNextEvent(connection_, &event);
            const Clock::time_point now = Clock::now();
            switch (event.type) {
            case CreateNotify:
                sizes_[event.xcreatewindow.window] = {event.xcreatewindow.width, event.xcreatewindow.height};
                break;
            case ConfigureNotify:
                sizes_[event.xconfigure.window] = {event.xconfigure.width, event.xconfigure.height};
                break;
            case DestroyNotify:
                sizes_.erase(event.xdestroywindow.window);
                break;
            case MapNotify: {
                const auto it = sizes_.find(event.xmap.window);
                if (!mapped && it != sizes_.end() && it->second == std::pair{width, height})
                    mapped = now;
                break;
            }
            default:
                break;
            }
        }
        return mapped;
    }

    std::optional<Clock::time_point> WaitForWindow(int width, int height, Clock::time_point deadline)
    {
        for (;;) {
            if (const auto mapped = Read(width, height))
                return mapped;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd p{ConnectionNumber(connection_), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()));
        }
    }

private:
    std::unique_ptr<Subprocess> server_;
    std::string name_;
    ::Display* connection_ = nullptr;
    std::map<Window, std::pair<int, int>> sizes_;
};

double ResidentMb(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return -1;
}

// User and system time of every thread of the process, in seconds.
double CpuSeconds(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    if (end == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(end + 2));
    std::vector<std::string> words;
    for (std::string word; fields >> word;)
        words.push_back(word);
    if (words.size() < 13)
        return -1;
    // utime and stime are fields 14 and 15; the words start at field 3.
    const double ticks = std::strtod(words[11].c_str(), nullptr) + std::strtod(words[12].c_str(), nullptr);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The private folders of one kind of program: kept across its starts, so
// only the warm-up start finds them empty; a fresh runtime folder per start,
// so no lock of an ended start is left.
class Surroundings {
public:
    explicit Surroundings(std::string display) : display_(std::move(display)) {}

    std::vector<std::string> Environment(const std::vector<std::string>& extra = {})
    {
        const std::string runtime = folder_ / ("run" + std::to_string(++starts_));
        std::filesystem::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
        std::vector<std::string> env{"DISPLAY=" + display_,
                                     "HOME=" + folder_.Path().string(),
                                     "XDG_CONFIG_HOME=" + (folder_ / "config"),
                                     "XDG_DATA_HOME=" + (folder_ / "data"),
                                     "XDG_CACHE_HOME=" + (folder_ / "cache"),
                                     "XDG_RUNTIME_DIR=" + runtime,
                                     "ORVA87_EMULATOR=legacy"};
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }
    std::string File(const std::string& name) const { return folder_ / name; }

private:
    TempFolder folder_;
    std::string display_;
    int starts_ = 0;
};

struct Start {
    double viewableMs = -1;
    double residentMb = -1;
    double idlePercent = -1;
};

Start Launch(PrivateDisplay& display, Surroundings& where, const std::string& program, int idleSeconds)
{
    display.Read(0, 0);
    Start figures;
    const Clock::time_point launched = Clock::now();
    Subprocess child(program, {}, where.Environment());
    if (const auto mapped = display.WaitForWindow(kWindowWidth, kWindowHeight, launched + kLaunchTimeout))
        figures.viewableMs = Ms(*mapped - launched);
    std::this_thread::sleep_until(launched + kMemorySample);
    figures.residentMb = ResidentMb(child.Pid());
    if (idleSeconds > 0) {
        std::this_thread::sleep_until(launched + kIdleFrom);
        const double before = CpuSeconds(child.Pid());
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const double after = CpuSeconds(child.Pid());
        if (before >= 0 && after >= 0)
            figures.idlePercent = (after - before) * 100.0 / idleSeconds;
    }
    ::kill(child.Pid(), SIGTERM);
    child.Wait(5s);
    return figures;
}

struct Spread {
    double median = -1;
    double low = -1;
    double high = -1;
    size_t count = 0;
};

Spread Summarise(std::vector<double> values)
{
    std::erase_if(values, [](double v) { return v < 0; });
    Spread s;
    s.count = values.size();
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.low = values.front();
    s.high = values.back();
    return s;
}

void PrintSpread(const char* what, const Spread& s, const char* unit)
{
    if (s.count == 0) {
        std::printf("  %-22s no figure\n", what);
        return;
    }
    std::printf("  %-22s %8.1f %s  (%.1f-%.1f, %zu runs)\n", what, s.median, unit, s.low, s.high, s.count);
}

// One click of the page script: the page, whether it is its first show, and
// the command that shows it. The keyboard page is the one the window opens
// with; it comes back from the home page through the keyboard chooser.
struct PageStep {
    const char* page;
    bool first;
    const char* command;
};

constexpr PageStep kPageSteps[] = {
    {"macros", true, "choose 46 2"},    {"lighting", true, "choose 46 3"}, {"settings", true, "choose 46 4"},
    {"home", true, "choose 46 0"},      {"keys", false, "choose 53 0"},    {"macros", false, "choose 46 2"},
    {"lighting", false, "choose 46 3"}, {"settings", false, "choose 46 4"}, {"home", false, "choose 46 0"},
    {"keys", false, "choose 53 0"},
};

// Runs the page script once; the times of its steps in order, or fewer when
// the program failed.
std::vector<double> TimePages(Surroundings& where, const std::string& program)
{
    const std::string script = where.File("pages.txt");
    {
        std::ofstream out(script);
        out << "idle\n";
        for (const PageStep& step : kPageSteps)
            out << "timed " << step.command << "\nidle\n";
        out << "quit\n";
    }
    Subprocess child(program, {}, where.Environment({"ORVA87_AUTOMATION=" + script}));
    const int code = child.Wait(60s);
    if (code != 0)
        std::printf("  the page script ended with %d\n", code);
    std::vector<double> times;
    std::istringstream lines(child.Output());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("timed ", 0) == 0)
            times.push_back(std::strtod(line.c_str() + 6, nullptr));
    }
    return times;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (name == "--runs")
            options.runs = std::max(1, std::atoi(value.c_str()));
        else if (name == "--page-runs")
            options.pageRuns = std::max(0, std::atoi(value.c_str()));
        else if (name == "--idle")
            options.idleSeconds = std::max(0, std::atoi(value.c_str()));
        else if (name == "--program")
            options.program = value;
        else if (name == "--bare")
            options.bare = value;
        else
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--page-runs N] [--idle SECONDS] [--program PATH] [--bare PATH]\n",
                     argv[0]);
        return 2;
    }
    for (const std::string& file : {options.program, options.bare}) {
        if (!std::filesystem::exists(file)) {
            std::fprintf(stderr, "%s is not built\n", file.c_str());
            return 1;
        }
    }
    // Both programs take the private display, whatever this shell uses.
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("WAYLAND_DISPLAY");

    PrivateDisplay display;
    if (!display.Start()) {
        std::fprintf(stderr, "the private X display did not start\n");
        return 1;
    }
    Surroundings programFolders(display.Name());
    Surroundings bareFolders(display.Name());
    std::printf("start on the private display %s: %s (one emulated keyboard) and a bare %dx%d Qt window, "
                "%d interleaved starts each after one warm-up\n",
                display.Name().c_str(), options.program.c_str(), kWindowWidth, kWindowHeight, options.runs);

    // The warm-up start creates the settings and the profile store.
    Launch(display, programFolders, options.program, 0);
    Launch(display, bareFolders, options.bare, 0);
    std::vector<double> programViewable, bareViewable, programResident, bareResident;
    for (int run = 0; run < options.runs; ++run) {
        for (const bool bare : {false, true}) {
            const Start s = bare ? Launch(display, bareFolders, options.bare, 0)
                                 : Launch(display, programFolders, options.program, 0);
            (bare ? bareViewable : programViewable).push_back(s.viewableMs);
            (bare ? bareResident : programResident).push_back(s.residentMb);
        }
    }
    const Spread pv = Summarise(programViewable);
    const Spread bv = Summarise(bareViewable);
    const Spread pr = Summarise(programResident);
    const Spread br = Summarise(bareResident);
    std::printf("launch to window viewable\n");
    PrintSpread("program", pv, "ms");
    PrintSpread("bare window", bv, "ms");
    if (pv.count && bv.count)
        std::printf("  %-22s %8.2f     (goal at most 1.30)\n", "ratio of the medians", pv.median / bv.median);
    std::printf("resident memory %lld s after launch\n", static_cast<long long>(kMemorySample.count()));
    PrintSpread("program", pr, "MB");
    PrintSpread("bare window", br, "MB");
    if (pr.count && br.count)
        std::printf("  %-22s %8.2f     (difference %.1f MB, goal at most 12 MB)\n", "ratio of the medians",
                    pr.median / br.median, pr.median - br.median);

    if (options.idleSeconds > 0) {
        const Start p = Launch(display, programFolders, options.program, options.idleSeconds);
        const Start b = Launch(display, bareFolders, options.bare, options.idleSeconds);
        std::printf("processor time while idle, %lld s to %lld s after launch\n",
                    static_cast<long long>(kIdleFrom.count()),
                    static_cast<long long>(kIdleFrom.count()) + options.idleSeconds);
        std::printf("  %-22s %8.3f %% of a core  (goal at most 0.3 %%)\n", "program", p.idlePercent);
        std::printf("  %-22s %8.3f %% of a core\n", "bare window", b.idlePercent);
    }

    if (options.pageRuns > 0) {
        constexpr size_t kSteps = std::size(kPageSteps);
        std::vector<std::vector<double>> times(kSteps);
        for (int run = 0; run < options.pageRuns; ++run) {
            const std::vector<double> run_times = TimePages(programFolders, options.program);
            for (size_t i = 0; i < kSteps && i < run_times.size(); ++i)
                times[i].push_back(run_times[i]);
        }
        std::printf("page shown: click on its tab to the end of the frame, %d runs "
                    "(goals: first show at most 50 ms, later switches at most 16 ms)\n",
                    options.pageRuns);
        for (size_t i = 0; i < kSteps; ++i) {
            const std::string what = std::string(kPageSteps[i].first ? "first " : "later ") + kPageSteps[i].page;
            PrintSpread(what.c_str(), Summarise(times[i]), "ms");
        }
    }
    return 0;
}
