// Figures of the music-reactive lighting on a private PulseAudio server while
// a tone plays: the gaps between level reports in the emulated keyboard's
// report log for each interval, the CPU the capture costs, and how long
// stopping the capture takes.
#include "device/EmulatedHidTransport.h"
#include "device/HidDeviceManager.h"
#include "lighting/AudioCapture.h"
#include "lighting/MusicLevelSender.h"
#include "lighting/PrivateSoundServer.h"
#include "lighting/PulseAudioSource.h"
#include "protocol/KeyboardCommands.h"

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are summed apart and the microsecond part is divided afterwards, so
    // a microsecond sum above one million still adds correctly. The figure covers every thread of
    // the process, the capture's included.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The emulated legacy keyboard is added to the transport before the manager's Refresh, so that
// FindDevice can return its position for KeyboardCommands.
struct Keyboard {
    Keyboard()
    {
        EmulatedKeyboardSetup setup;
        setup.name = "legacy";
        setup.productId = 0x0001;
        setup.generation = KeyboardGeneration::Legacy;
        keyboard = transport->AddKeyboard(setup);
        manager.AddAcceptedDevice(0x1209, 0x0001, u"VID_1209&PID_0001");
        manager.Refresh();
        position = manager.FindDevice(0x1209, 0x0001);
    }
    // Takes the times of feature-set reports of at least 7 bytes whose second byte is 0x23, in log
    // order. They are counted from construction, so callers skip earlier entries by count.
    std::vector<double> LevelTimes() const
    {
        std::vector<double> times;
        for (const LoggedReport& r : keyboard->Log())
            if (r.direction == ReportDirection::FeatureSet && r.bytes.size() >= 7 && r.bytes[1] == 0x23)
                times.push_back(r.TimeMs());
        return times;
    }
    // Members initialise in declaration order, so transport must stay above manager, which is
    // built from it.
    std::shared_ptr<EmulatedHidTransport> transport = std::make_shared<EmulatedHidTransport>();
    HidDeviceManager manager{transport};
    std::shared_ptr<EmulatedKeyboard> keyboard;
    int position = -1;
};

// RUSAGE_CHILDREN counts only children that have ended and been waited for. That is why RunProgram
// reads it again only after the Subprocess block has closed.
double ChildCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct GapFigures {
    size_t gaps = 0;
    double mean = 0;
    double p99 = 0;
};

// The mean is taken over the raw gaps, and p99 over their absolute distance from interval. For
// times 0, 30, 70 and interval 33, the gaps are 30 and 40, the mean is 35, and the deviations are
// 3 and 7. The p99 index is min(1, 2*99/100 = 1), which gives 7. Fewer than two times leave every
// figure at zero.
GapFigures Gaps(const std::vector<double>& times, int interval)
{
    GapFigures f;
    std::vector<double> deviations;
    double sum = 0;
    for (size_t i = 1; i < times.size(); ++i) {
        const double gap = times[i] - times[i - 1];
        sum += gap;
        deviations.push_back(std::fabs(gap - interval));
    }
    std::sort(deviations.begin(), deviations.end());
    f.gaps = deviations.size();
    if (!deviations.empty()) {
        f.mean = sum / static_cast<double>(deviations.size());
        // Integer division picks the index: 100 deviations give 99, the last one. The min keeps
        // the index inside the vector.
        f.p99 = deviations[std::min(deviations.size() - 1, deviations.size() * 99 / 100)];
    }
    return f;
}

// The whole program (orva87-sim, legacy keyboard) on the lighting page with
// the music mode and the interval list's entry chosen, for `seconds` after
// start-up. Returns its CPU time; the level report times of the last
// `tailSeconds` go to times.
double RunProgram(const std::string& program, const std::string& serverAddress, int intervalIndex, int seconds,
                  double tailSeconds, std::vector<double>& times)
{
    // The script and every settings, data and runtime folder live in a fresh temporary home, so no
    // run sees another's stored choices. The interval list's entry is spliced into the script.
    TempFolder home;
    std::filesystem::create_directories(home.Path() / "run");
    std::ofstream(home / "script.txt") << "idle\nchoose 46 3\nidle\nchoose 68 7\nidle\nchoose 82 "
                                       << intervalIndex << "\nwait " << seconds * 1000 << "\n";
    const std::vector<std::string> env = {
        "HOME=" + home.Path().string(),
        "XDG_CONFIG_HOME=" + (home / "config"),
        "XDG_DATA_HOME=" + (home / "data"),
        "XDG_RUNTIME_DIR=" + (home / "run"),
        "QT_QPA_PLATFORM=offscreen",
        "LC_ALL=en_US.UTF-8",
        "PULSE_SERVER=" + serverAddress,
        "ORVA87_EMULATOR=legacy",
        "ORVA87_EMULATOR_LOG=" + (home / "reports.log"),
        "ORVA87_AUTOMATION=" + (home / "script.txt"),
    };
    const double cpu0 = ChildCpuSeconds();
    {
        Subprocess sim(program, {}, env);
        sim.Wait(std::chrono::seconds(seconds + 60));
    }
    const double cpu = ChildCpuSeconds() - cpu0;
    std::ifstream log(home / "reports.log");
    std::string line;
    std::vector<double> all;
    while (std::getline(log, line)) {
        // Only lines holding this byte run count as level reports. Each line's leading number is
        // read by stod as its time in milliseconds.
        if (line.find(" 07 23 45 67 89 ") == std::string::npos)
            continue;
        all.push_back(std::stod(line));
    }
    times.clear();
    // Only the times within tailSeconds of the last report are kept. With 9.5 and a last report at
    // 13200 ms, that means t >= 3700. A tail of 0 keeps only the reports stamped with the last
    // time.
    if (!all.empty()) {
        for (double t : all)
            if (t >= all.back() - tailSeconds * 1000.0)
                times.push_back(t);
    }
    return cpu;
}

} // namespace

int main(int argc, char** argv)
{
    PrivateSoundServer server;
    // Without a sound server the program prints a note and still exits with 0.
    if (!server.Start()) {
        std::printf("pulseaudio cannot run here; no figures\n");
        return 0;
    }
    std::printf("music capture on a private PulseAudio server, tone playing, music mode shown\n");
    for (int interval : {33, 66, 99}) {
        Keyboard kb;
        MusicSettings settings;
        MusicLevelSender::Hooks hooks;
        hooks.musicShown = [] { return true; };
        hooks.send = [&](int32_t style, int32_t value) {
            KeyboardCommands(kb.manager, 1, kb.position).SendMusicLevel(style, value);
        };
        MusicLevelSender sender(settings, std::move(hooks));
        AudioCapture capture(std::make_unique<PulseAudioSource>(), sender, settings.intervalMs);
        settings.intervalMs = interval;
        server.PlaySquareWave(12000, 12s);
        capture.Start();
        std::this_thread::sleep_for(500ms); // connected and recording
        // Reports from the 500 ms warm-up are counted here, and the gap loop starts one past them.
        // The first gap measured therefore lies between two reports made after the warm-up.
        const size_t skip = kb.LevelTimes().size();
        // The main thread only sleeps between the two readings, so the difference is mostly the
        // capture's and sender's work.
        const double cpu0 = CpuSeconds();
        const auto wall0 = Clock::now();
        std::this_thread::sleep_for(10s);
        const double cpu = CpuSeconds() - cpu0;
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();

        // Stopping is timed apart from the 10 s window, so its cost does not enter the CPU share.
        const auto t0 = Clock::now();
        capture.Stop();
        const double stopMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

        const std::vector<double> times = kb.LevelTimes();
        std::vector<double> deviations;
        double sum = 0;
        for (size_t i = skip + 1; i < times.size(); ++i) {
            const double gap = times[i] - times[i - 1];
            sum += gap;
            deviations.push_back(std::fabs(gap - interval));
        }
        std::sort(deviations.begin(), deviations.end());
        const double mean = deviations.empty() ? 0 : sum / static_cast<double>(deviations.size());
        const double p99 =
            deviations.empty() ? 0 : deviations[std::min(deviations.size() - 1, deviations.size() * 99 / 100)];
        std::printf("interval %2d ms: %zu gaps, mean gap %.3f ms (%+.2f %%), p99 deviation %.3f ms, "
                    "capture CPU %.2f %% of one core, StopAudioCapture to thread end %.3f ms\n",
                    interval, deviations.size(), mean, (mean - interval) * 100.0 / interval, p99,
                    cpu * 100.0 / wall, stopMs);
    }

    // The whole program: the steady state is the difference of a long and a
    // short run, so start-up does not count.
    const std::string program = argc > 1 ? argv[1] : ORVA_SIM_PROGRAM;
    if (!std::filesystem::exists(program)) {
        std::printf("%s not built; no whole-program figures\n", program.c_str());
        return 0;
    }
    std::printf("whole program (orva87-sim, legacy keyboard, lighting page, music mode, tone playing)\n");
    std::vector<double> times;
    server.PlaySquareWave(12000, 60s);
    // The 3 s run measures start-up alone, and its report times are overwritten by the next run.
    // Each 13 s run minus it leaves about 10 s of steady state, hence the division by 10.0.
    const double shortRun = RunProgram(program, server.Address(), 0, 3, 0, times);
    for (int index = 0; index < 3; ++index) {
        // Entries 0, 1 and 2 are taken to be 33, 66 and 99 ms, the same intervals timed above.
        const int interval = 33 * (index + 1);
        const double longRun = RunProgram(program, server.Address(), index, 13, 9.5, times);
        const GapFigures f = Gaps(times, interval);
        std::printf("interval %2d ms: %zu gaps, mean gap %.3f ms (%+.2f %%), p99 deviation %.3f ms, "
                    "program CPU %.2f %% of one core\n",
                    interval, f.gaps, f.mean, f.gaps ? (f.mean - interval) * 100.0 / interval : 0.0, f.p99,
                    (longRun - shortRun) * 100.0 / 10.0);
    }
    return 0;
}
