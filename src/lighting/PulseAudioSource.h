#pragma once

#include "lighting/AudioSource.h"

#include <memory>
#include <string>

struct PulseLibrary;
struct pa_context;
struct pa_server_info;
struct pa_stream;
struct pa_threaded_mainloop;

// Records what the desktop plays: the monitor of the default output, through
// the PulseAudio client API in its asynchronous form (PipeWire serves it
// through pipewire-pulse). "@DEFAULT_MONITOR@" is asked for first; where the
// server does not know that name, the default sink's monitor by name. The
// data arrives as 16-bit values in the server's channel layout and rate.
// When the user picks another default output, the next Read records that
// one's monitor.
//
// Threads: the owner (the capture thread) calls Open, Read and Close; the
// library's callbacks run on its own main loop thread, under its lock.
class PulseAudioSource : public AudioSource {
public:
    PulseAudioSource();
    ~PulseAudioSource() override;

    bool Open() override;
    AudioRead Read(AudioPacket& packet) override;
    void Close() override;

private:
    static void OnContextState(pa_context* context, void* self);
    static void OnServerInfo(pa_context* context, const pa_server_info* info, void* self);
    static void OnServerEvent(pa_context* context, unsigned type, uint32_t index, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnStreamRead(pa_stream* stream, size_t bytes, void* self);

    // With the main loop's lock held.
    bool ContextUsable() const;
    bool QueryServer();
    bool ConnectMonitor();
    bool ConnectStream(const char* device);
    void DropStream();

    // Loaded by the first Open; a library found missing is not looked for again.
    std::unique_ptr<PulseLibrary> pulse_;
    bool libraryMissing_ = false;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;

    // Under the main loop's lock.
    std::vector<int16_t> pending_;
    bool pendingSilent_ = false;
    size_t pendingLimit_ = 0;
    std::string defaultSink_;
    bool serverAnswered_ = false;
    bool sinkChanged_ = false;
    uint32_t rate_ = 44100;
    uint8_t channels_ = 2;
};
