#pragma once

#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A PulseAudio server of our own with one null sink ("test_sink", 44.1 kHz
// stereo 16-bit) as the default output, reached through a socket in a
// temporary folder. PULSE_SERVER points there for the life of the object, so
// the program's capture finds it as it would find the desktop's server.
class PrivateSoundServer {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    PrivateSoundServer()
    {
        socket_ = folder_ / "pulse.sock";
        address_ = "unix:" + socket_;
        ::setenv("PULSE_SERVER", address_.c_str(), 1);
    }
    ~PrivateSoundServer()
    {
        Stop();
        ::unsetenv("PULSE_SERVER");
    }

    // Starts the server and a keeper stream on the sink's monitor, which makes
    // the monitor deliver data at once to later streams. False when pulseaudio
    // cannot run here.
    bool Start()
    {
        Stop();
        std::filesystem::create_directories(folder_.Path() / "home");
        const std::vector<std::string> env = Env();
        server_ = std::make_unique<Subprocess>(
            "/usr/bin/pulseaudio",
            std::vector<std::string>{"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                                     "--use-pid-file=no", "--log-target=stderr", "-L",
                                     "module-null-sink sink_name=test_sink rate=44100 channels=2 format=s16le", "-L",
                                     "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1"},
            env);
        if (!server_->Started() || !WaitForSocket())
            return false;
        keeper_ = std::make_unique<Subprocess>(
            "/usr/bin/pacat",
            std::vector<std::string>{"-r", "--latency-msec=10", "-d", "test_sink.monitor",
                                     "/dev/null"},
            env);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        return keeper_->Started();
    }

    void Stop()
    {
        player_.reset();
        keeper_.reset();
        server_.reset();
        std::error_code ignored;
        std::filesystem::remove(socket_, ignored);
    }

    // Plays a square wave of that amplitude into the sink for the duration,
    // in the background.
    bool PlaySquareWave(int16_t amplitude, std::chrono::milliseconds duration, int frequency = 100,
                        const std::string& sink = "test_sink")
    {
        const std::string wav = folder_ / "tone.wav";
        WriteSquareWave(wav, amplitude, duration, frequency);
        player_ = std::make_unique<Subprocess>(
            "/usr/bin/paplay", std::vector<std::string>{"--device=" + sink, wav}, Env());
        return player_->Started();
    }

    const std::string& Address() const { return address_; }

    // Runs pactl with the arguments; true when it succeeded.
    bool Control(const std::vector<std::string>& args)
    {
        Subprocess pactl("/usr/bin/pactl", args, Env());
        return pactl.Started() && pactl.Wait(std::chrono::seconds(10)) == 0;
    }

    static void WriteSquareWave(const std::string& path, int16_t amplitude, std::chrono::milliseconds duration,
                                int frequency)
    {
        const uint32_t frames = static_cast<uint32_t>(static_cast<int64_t>(kRate) * duration.count() / 1000);
        const uint32_t dataBytes = frames * kChannels * 2;
        std::ofstream out(path, std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        u32(36 + dataBytes);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(kChannels);
        u32(kRate);
        u32(kRate * kChannels * 2);
        u16(kChannels * 2);
        u16(16);
        out.write("data", 4);
        u32(dataBytes);
        const uint32_t half = static_cast<uint32_t>(kRate / frequency / 2);
        for (uint32_t i = 0; i < frames; ++i) {
            const int16_t value = (i / half) % 2 == 0 ? amplitude : static_cast<int16_t>(-amplitude);
            for (int c = 0; c < kChannels; ++c)
                u16(static_cast<uint16_t>(value));
        }
    }

private:
    std::vector<std::string> Env() const
    {
        return {"HOME=" + (folder_ / "home"), "XDG_RUNTIME_DIR=" + folder_.Path().string(),
                "PULSE_SERVER=" + address_};
    }
    bool WaitForSocket()
    {
        for (int i = 0; i < 500; ++i) {
            if (std::filesystem::exists(socket_))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    TempFolder folder_;
    std::string socket_;
    std::string address_;
    std::unique_ptr<Subprocess> server_;
    std::unique_ptr<Subprocess> keeper_;
    std::unique_ptr<Subprocess> player_;
};
