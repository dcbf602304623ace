/*
 * Records the default output's monitor through the PulseAudio threaded main loop. Open connects a
 * context and waits for it, asks the server for its default sink and sample format, subscribes to
 * server changes and connects a record stream. The loop thread's read callback fills a bounded
 * pending buffer, and Read takes that buffer out under the same lock. A server change re-queries
 * the sink and raises sinkChanged_, which the next Read answers by reconnecting. Close tears down
 * the stream, the context and the loop, in that order.
 */
#include "lighting/PulseAudioSource.h"

#include "base/Trace.h"
#include "lighting/PulseLibrary.h"

#include <cstring>

namespace {

constexpr char kDefaultMonitor[] = "@DEFAULT_MONITOR@";
// Small fragments: the level follows the music within a few milliseconds.
constexpr pa_usec_t kFragmentUsec = 10 * PA_USEC_PER_MSEC;

// Holds the loop's lock for one scope, so every return out of a locked block releases it; a wait
// inside the scope drops the lock and retakes it.
class LoopLock {
public:
    LoopLock(const PulseLibrary& pulse, pa_threaded_mainloop* loop) : pulse_(pulse), loop_(loop)
    {
        pulse_.pa_threaded_mainloop_lock(loop_);
    }
    ~LoopLock() { pulse_.pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    const PulseLibrary& pulse_;
    pa_threaded_mainloop* loop_;
};

} // namespace

PulseAudioSource::PulseAudioSource() = default;

PulseAudioSource::~PulseAudioSource()
{
    Close();
}

// Only wakes the waits in Open and ConnectStream, which read the state again themselves.
void PulseAudioSource::OnContextState(pa_context*, void* self)
{
    auto* source = static_cast<PulseAudioSource*>(self);
    source->pulse_->pa_threaded_mainloop_signal(source->loop_, 0);
}

// Answers both QueryServer and later server events. The sink counts as changed only after a first
// answer, so the first query never raises sinkChanged_. A format the library rejects keeps the
// previous rate and channels. A null info still counts as an answer and wakes the waiter.
void PulseAudioSource::OnServerInfo(pa_context*, const pa_server_info* info, void* self)
{
    auto* source = static_cast<PulseAudioSource*>(self);
    if (info) {
        const std::string sink = info->default_sink_name ? info->default_sink_name : "";
        if (source->serverAnswered_ && sink != source->defaultSink_)
            source->sinkChanged_ = true;
        source->defaultSink_ = sink;
        if (source->pulse_->pa_sample_spec_valid(&info->sample_spec)) {
            source->rate_ = info->sample_spec.rate;
            source->channels_ = info->sample_spec.channels;
        }
    }
    source->serverAnswered_ = true;
    source->pulse_->pa_threaded_mainloop_signal(source->loop_, 0);
}

// Runs on the loop thread, where nothing may wait, so the query is sent and its operation released
// at once; OnServerInfo handles the answer later.
void PulseAudioSource::OnServerEvent(pa_context* context, unsigned type, uint32_t, void* self)
{
    // A change of the default output is a change of the server's settings.
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SERVER)
        return;
    const PulseLibrary& pulse = *static_cast<PulseAudioSource*>(self)->pulse_;
    if (pa_operation* op = pulse.pa_context_get_server_info(context, &PulseAudioSource::OnServerInfo, self))
        pulse.pa_operation_unref(op);
}

void PulseAudioSource::OnStreamState(pa_stream*, void* self)
{
    auto* source = static_cast<PulseAudioSource*>(self);
    source->pulse_->pa_threaded_mainloop_signal(source->loop_, 0);
}

// Copies every readable fragment into pending_. A drop follows each non-empty peek, and an empty
// peek ends the loop before any drop. Values past pendingLimit_ go from the front: at 48000 Hz
// stereo the limit is 96000, so 115200 unread values lose their first 19200.
void PulseAudioSource::OnStreamRead(pa_stream* stream, size_t, void* self)
{
    auto* source = static_cast<PulseAudioSource*>(self);
    const void* data = nullptr;
    size_t bytes = 0;
    while (source->pulse_->pa_stream_readable_size(stream) > 0) {
        if (source->pulse_->pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            break;
        const size_t values = bytes / sizeof(int16_t);
        std::vector<int16_t>& pending = source->pending_;
        const size_t at = pending.size();
        pending.resize(at + values);
        if (data) {
            std::memcpy(pending.data() + at, data, values * sizeof(int16_t));
        } else {
            // A hole in the stream: silence.
            std::fill(pending.begin() + static_cast<std::ptrdiff_t>(at), pending.end(), int16_t{0});
            source->pendingSilent_ = true;
        }
        source->pulse_->pa_stream_drop(stream);
        // Only the latest data matters; an owner that reads late keeps the tail.
        if (pending.size() > source->pendingLimit_)
            pending.erase(pending.begin(),
                          pending.begin() + static_cast<std::ptrdiff_t>(pending.size() - source->pendingLimit_));
    }
}

bool PulseAudioSource::ContextUsable() const
{
    return context_ && pulse_->pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool PulseAudioSource::Open()
{
    // Open on an open source starts over from nothing.
    Close();
    if (!pulse_ && !libraryMissing_) {
        pulse_ = PulseLibrary::Open();
        libraryMissing_ = !pulse_;
    }
    if (!pulse_)
        return false;
    loop_ = pulse_->pa_threaded_mainloop_new();
    if (!loop_)
        return false;
    context_ = pulse_->pa_context_new(pulse_->pa_threaded_mainloop_get_api(loop_), "keyboard music lighting");
    if (!context_) {
        Close();
        return false;
    }
    pulse_->pa_context_set_state_callback(context_, &PulseAudioSource::OnContextState, this);
    // The capture traces the change of state; retries stay quiet.
    if (pulse_->pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        Close();
        return false;
    }
    if (pulse_->pa_threaded_mainloop_start(loop_) < 0) {
        Close();
        return false;
    }
    bool ok = false;
    {
        LoopLock lock(*pulse_, loop_);
        // Waits under the lock until the context is ready or has failed; each signal from
        // OnContextState ends one wait so the state is read again.
        for (;;) {
            const pa_context_state_t state = pulse_->pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state))
                break;
            pulse_->pa_threaded_mainloop_wait(loop_);
        }
        // The subscription and the stream need a ready context and an answered query; any failure
        // leaves ok false, and Close undoes the partial setup.
        if (ContextUsable() && QueryServer()) {
            pulse_->pa_context_set_subscribe_callback(
                context_,
                [](pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* self) {
                    OnServerEvent(c, static_cast<unsigned>(type), index, self);
                },
                this);
            if (pa_operation* op = pulse_->pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr))
                pulse_->pa_operation_unref(op);
            ok = ConnectMonitor();
        }
    }
    if (!ok)
        Close();
    return ok;
}

bool PulseAudioSource::QueryServer()
{
    // Cleared first so that this query's answer decides the result; with serverAnswered_ false,
    // that answer cannot itself raise sinkChanged_, and a change reported earlier is dropped.
    serverAnswered_ = false;
    sinkChanged_ = false;
    pa_operation* op = pulse_->pa_context_get_server_info(context_, &PulseAudioSource::OnServerInfo, this);
    if (!op)
        return false;
    // A context that fails mid-query wakes this wait through OnContextState, so the wait does not
    // last forever.
    while (pulse_->pa_operation_get_state(op) == PA_OPERATION_RUNNING && ContextUsable())
        pulse_->pa_threaded_mainloop_wait(loop_);
    pulse_->pa_operation_unref(op);
    return serverAnswered_ && ContextUsable();
}

// If the alias is refused, the name comes from QueryServer: a default sink named s is recorded as
// s.monitor.
bool PulseAudioSource::ConnectMonitor()
{
    if (ConnectStream(kDefaultMonitor))
        return true;
    if (defaultSink_.empty() || !ContextUsable())
        return false;
    return ConnectStream((defaultSink_ + ".monitor").c_str());
}

bool PulseAudioSource::ConnectStream(const char* device)
{
    // One stream at a time; the old stream and its pending data go first.
    DropStream();
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16NE;
    spec.rate = rate_;
    spec.channels = channels_;
    if (!pulse_->pa_sample_spec_valid(&spec)) {
        spec.rate = 44100;
        spec.channels = 2;
    }
    stream_ = pulse_->pa_stream_new(context_, "level", &spec, nullptr);
    if (!stream_)
        return false;
    pendingLimit_ = static_cast<size_t>(spec.rate) * spec.channels; // one second
    pulse_->pa_stream_set_state_callback(stream_, &PulseAudioSource::OnStreamState, this);
    pulse_->pa_stream_set_read_callback(stream_, &PulseAudioSource::OnStreamRead, this);
    pa_buffer_attr attr{};
    // -1 leaves a field to the server; fragsize asks for 10 ms of data, which at 48000 Hz stereo
    // 16-bit is 1920 bytes.
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(pulse_->pa_usec_to_bytes(kFragmentUsec, &spec));
    if (pulse_->pa_stream_connect_record(stream_, device, &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
        DropStream();
        return false;
    }
    // Waits under the lock for READY; a failed stream or a lost context ends with a trace line and
    // no stream.
    for (;;) {
        const pa_stream_state_t state = pulse_->pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY)
            return true;
        if (!PA_STREAM_IS_GOOD(state) || !ContextUsable()) {
            Trace("music", "cannot record %s: %s", device, pulse_->pa_strerror(pulse_->pa_context_errno(context_)));
            DropStream();
            return false;
        }
        pulse_->pa_threaded_mainloop_wait(loop_);
    }
}

void PulseAudioSource::DropStream()
{
    if (!stream_)
        return;
    pulse_->pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pulse_->pa_stream_set_read_callback(stream_, nullptr, nullptr);
    if (pulse_->pa_stream_get_state(stream_) != PA_STREAM_UNCONNECTED)
        pulse_->pa_stream_disconnect(stream_);
    pulse_->pa_stream_unref(stream_);
    stream_ = nullptr;
    pending_.clear();
    pendingSilent_ = false;
}

AudioRead PulseAudioSource::Read(AudioPacket& packet)
{
    if (!loop_)
        return AudioRead::Lost;
    LoopLock lock(*pulse_, loop_);
    if (!ContextUsable())
        return AudioRead::Lost;
    // The new default output is followed here, on the owner's thread, because reconnecting waits
    // on the loop, which the loop thread's own callbacks cannot do.
    if (sinkChanged_) {
        sinkChanged_ = false;
        Trace("music", "the default output is now %s", defaultSink_.c_str());
        if (!ConnectMonitor())
            return AudioRead::Lost;
    }
    if (!stream_ || pulse_->pa_stream_get_state(stream_) != PA_STREAM_READY)
        return AudioRead::Lost;
    if (pending_.empty())
        return AudioRead::Nothing;
    // swap gives pending_ the packet's old buffer, which clear then empties, so that buffer's
    // storage is reused.
    packet.samples.swap(pending_);
    packet.silent = pendingSilent_;
    pending_.clear();
    pendingSilent_ = false;
    return AudioRead::Packet;
}

void PulseAudioSource::Close()
{
    if (!loop_)
        return;
    {
        LoopLock lock(*pulse_, loop_);
        DropStream();
        if (context_) {
            pulse_->pa_context_set_state_callback(context_, nullptr, nullptr);
            pulse_->pa_context_set_subscribe_callback(context_, nullptr, nullptr);
            pulse_->pa_context_disconnect(context_);
            pulse_->pa_context_unref(context_);
            context_ = nullptr;
        }
    }
    // Stop comes after the lock scope ends, since the loop thread cannot be stopped and joined
    // while this thread holds its lock.
    pulse_->pa_threaded_mainloop_stop(loop_);
    pulse_->pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}
