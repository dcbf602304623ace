#include "platform/Folders.h"
#include "service/ControlNames.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

// The outside control of the running simulator program on a private session
// bus: how long a property read takes there and back, and how long the
// command line takes from its start to the first report of the key-map
// upload on the wire (goal: 50 ms beyond starting the executable, on top of
// the upload's own ~722 ms).
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A private session bus and the simulator program on it, for the whole run.
class Surroundings {
public:
    Surroundings()
    {
        bus_.setProgram(QStringLiteral("dbus-daemon"));
        bus_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        bus_.start();
        bus_.waitForReadyRead(5000);
        const QByteArray address = bus_.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        const QString home = home_.path();
        QDir(home).mkpath(QStringLiteral("run"));
        QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner);
        for (const auto& [name, value] :
             {std::pair{"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"}, {"XDG_DATA_HOME", home + "/data"},
              {"XDG_RUNTIME_DIR", home + "/run"}, {"QT_QPA_PLATFORM", QStringLiteral("offscreen")},
              {"ORVA87_EMULATOR", QStringLiteral("legacy")}, {"ORVA87_EMULATOR_LOG", LogPath()}})
            qputenv(name, value.toUtf8());
        program_.setProgram(Simulator());
        program_.setStandardOutputFile(QProcess::nullDevice());
        program_.setStandardErrorFile(QProcess::nullDevice());
        program_.start();
        const QString name = QString::fromLatin1(control_names::kApplicationId);
        const auto end = Clock::now() + 60s;
        while (!Bus().interface()->isServiceRegistered(name) && Clock::now() < end)
            std::this_thread::sleep_for(20ms);
        ready_ = Bus().interface()->isServiceRegistered(name);
    }
    ~Surroundings()
    {
        program_.kill();
        program_.waitForFinished(5000);
        QDBusConnection::disconnectFromBus(QStringLiteral("bench"));
        bus_.kill();
        bus_.waitForFinished(5000);
    }

    bool Ready() const { return ready_; }
    static QString Simulator() { return QString::fromStdString(TextToUtf8(GetModuleFolder()) + "orva87-sim"); }
    QString LogPath() const { return home_.path() + QStringLiteral("/reports.log"); }
    static QDBusConnection Bus()
    {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("bench"));
    }

private:
    QTemporaryDir home_;
    QProcess bus_;
    QProcess program_;
    bool ready_ = false;
};

Surroundings& Shared()
{
    static Surroundings* surroundings = new Surroundings;
    return *surroundings;
}

void PropertyReadRoundTrip(benchmark::State& state)
{
    if (!Shared().Ready()) {
        state.SkipWithError("the simulator's service did not appear");
        return;
    }
    QDBusConnection bus = Surroundings::Bus();
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(control_names::kApplicationId), QString::fromLatin1(control_names::kObjectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(control_names::kInterface) << QStringLiteral("CurrentProfile");
    for (auto _ : state) {
        const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            state.SkipWithError(reply.errorMessage().toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(PropertyReadRoundTrip)->Unit(benchmark::kMicrosecond);

size_t CountIn(const QString& path, const std::string& marker)
{
    std::ifstream in(path.toStdString());
    size_t count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.find(marker) != std::string::npos;
    return count;
}

// From starting `orva87-sim --profile N` to the first and the last report of
// the key map's upload in the emulated keyboard's log; the profiles 2 and 3
// take turns so that each run is a change.
void ProfileCommandToTheWire(benchmark::State& state)
{
    if (!Shared().Ready()) {
        state.SkipWithError("the simulator's service did not appear");
        return;
    }
    const std::string first = " set:legacy 07 01 23 45 67 ";
    const std::string last = " set:legacy 07 FE DC BA 00 ";
    double toFirst = 0;
    double toLast = 0;
    int profile = 2;
    for (auto _ : state) {
        const size_t starts = CountIn(Shared().LogPath(), first);
        const size_t ends = CountIn(Shared().LogPath(), last);
        const auto begin = Clock::now();
        QProcess client;
        client.start(Surroundings::Simulator(), {QStringLiteral("--profile"), QString::number(profile)});
        profile = profile == 2 ? 3 : 2;
        bool firstSeen = false;
        const auto limit = begin + 10s;
        while (Clock::now() < limit) {
            if (!firstSeen && CountIn(Shared().LogPath(), first) > starts) {
                firstSeen = true;
                toFirst += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            }
            if (CountIn(Shared().LogPath(), last) > ends) {
                toLast += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
                break;
            }
            std::this_thread::sleep_for(1ms);
        }
        client.waitForFinished(5000);
        if (client.exitCode() != 0) {
            state.SkipWithError(client.readAllStandardError().constData());
            return;
        }
        // The worker closes the wait dialog and settles 100 ms after the
        // upload; the next command should find it idle, as a user's does.
        state.PauseTiming();
        std::this_thread::sleep_for(300ms);
        state.ResumeTiming();
    }
    state.counters["first_report_ms"] = benchmark::Counter(toFirst, benchmark::Counter::kAvgIterations);
    state.counters["last_report_ms"] = benchmark::Counter(toLast, benchmark::Counter::kAvgIterations);
}
BENCHMARK(ProfileCommandToTheWire)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

// The floor under the command line's figures: starting the executable and
// letting it print its version, with no bus and no window.
void CommandStartFloor(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess client;
        client.start(Surroundings::Simulator(), {QStringLiteral("--version")});
        client.waitForFinished(10000);
        if (client.exitCode() != 0) {
            state.SkipWithError("--version failed");
            return;
        }
    }
}
BENCHMARK(CommandStartFloor)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
