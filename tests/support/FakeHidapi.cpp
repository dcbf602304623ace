/*
 * Replaces the hidapi C functions with an in-process fake whose behaviour comes from one
 * process-wide State. Tests script devices, open outcomes, feature-report replies and a per-call
 * delay through the setters, then inspect the recorded calls and counters. Library-wide functions
 * (init, exit, enumerate, free, open, and hid_error on null) run inside LibraryCall, which counts
 * overlapping entries and may sleep to widen the overlap window; per-device functions only record
 * themselves. Reset clears scripts and records between tests.
 */
#include "support/FakeHidapi.h"

#include <hidapi.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

// The handle carries only the path, so every per-device call can be recorded against its device.
struct hid_device_ {
    std::string path;
};

namespace fake_hidapi {
namespace {

struct State {
    std::mutex mutex;
    std::vector<Device> devices;
    std::map<std::string, std::deque<bool>> opens;
    std::deque<std::vector<uint8_t>> featureReplies;
    // Each library-wide call sleeps this long while counted as inside.
    std::chrono::microseconds duration{0};
    std::vector<Call> calls;
    // Raised on each successful open and lowered on each close, to check that handles are
    // balanced.
    int openDevices = 0;
    // Atomic so entry counting needs no mutex and works while another call sleeps.
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
};

// A function-local static is built on first use, whichever fake function runs first.
State& Fake()
{
    static State state;
    return state;
}

void Record(Call call)
{
    std::lock_guard lock(Fake().mutex);
    Fake().calls.push_back(std::move(call));
}

// Marks a library-wide call for its whole duration.
class LibraryCall {
public:
    explicit LibraryCall(const char* function, std::string path = {})
    {
        // fetch_add returns the previous count; if a second thread enters while one is still
        // sleeping, it sees 1 and adds an overlap.
        if (Fake().inside.fetch_add(1) > 0)
            ++Fake().overlaps;
        Record({function, std::move(path), 0, {}});
        // The duration is copied under the lock and slept outside it, so concurrent calls are not
        // serialized by the mutex.
        std::chrono::microseconds duration{};
        {
            std::lock_guard lock(Fake().mutex);
            duration = Fake().duration;
        }
        if (duration.count() > 0)
            std::this_thread::sleep_for(duration);
    }
    ~LibraryCall() { --Fake().inside; }
    LibraryCall(const LibraryCall&) = delete;
    LibraryCall& operator=(const LibraryCall&) = delete;
};

// A null buffer records as no bytes.
std::vector<uint8_t> Bytes(const unsigned char* data, size_t length)
{
    return data != nullptr ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>{};
}

} // namespace

void Reset()
{
    std::lock_guard lock(Fake().mutex);
    Fake().devices.clear();
    Fake().opens.clear();
    Fake().featureReplies.clear();
    Fake().duration = {};
    Fake().calls.clear();
    Fake().overlaps = 0;
}

void SetDevices(std::vector<Device> devices)
{
    std::lock_guard lock(Fake().mutex);
    Fake().devices = std::move(devices);
}

// Each path consumes its results in order; once the queue is empty, further opens succeed.
void ScriptOpens(const std::string& path, std::vector<bool> results)
{
    std::lock_guard lock(Fake().mutex);
    Fake().opens[path].assign(results.begin(), results.end());
}

void ScriptFeatureReplies(std::vector<std::vector<uint8_t>> replies)
{
    std::lock_guard lock(Fake().mutex);
    Fake().featureReplies.assign(replies.begin(), replies.end());
}

void SetLibraryCallDuration(std::chrono::microseconds duration)
{
    std::lock_guard lock(Fake().mutex);
    Fake().duration = duration;
}

std::vector<Call> Calls()
{
    std::lock_guard lock(Fake().mutex);
    return Fake().calls;
}

std::vector<Call> CallsOf(const std::string& function)
{
    std::vector<Call> matching;
    // Calls returns a copy, so moving its elements out is harmless.
    for (Call& call : Calls())
        if (call.function == function)
            matching.push_back(std::move(call));
    return matching;
}

int Overlaps()
{
    return Fake().overlaps;
}

int OpenDevices()
{
    std::lock_guard lock(Fake().mutex);
    return Fake().openDevices;
}

} // namespace fake_hidapi

using namespace fake_hidapi;

extern "C" {

int hid_init(void)
{
    LibraryCall call("hid_init");
    return 0;
}

int hid_exit(void)
{
    LibraryCall call("hid_exit");
    return 0;
}

// Builds the list with calloc and strdup so hid_free_enumeration's free calls match; next points
// at the slot to fill, keeping device order. With devices A and B, first holds A, A's next holds
// B, and B's next stays null from calloc.
hid_device_info* hid_enumerate(unsigned short, unsigned short)
{
    LibraryCall call("hid_enumerate");
    std::vector<Device> devices;
    {
        std::lock_guard lock(Fake().mutex);
        devices = Fake().devices;
    }
    hid_device_info* first = nullptr;
    hid_device_info** next = &first;
    for (const Device& device : devices) {
        auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
        info->path = ::strdup(device.path.c_str());
        info->vendor_id = device.vendorId;
        info->product_id = device.productId;
        info->usage_page = device.usagePage;
        info->usage = device.usage;
        info->interface_number = device.interfaceNumber;
        info->bus_type = HID_API_BUS_USB;
        *next = info;
        next = &info->next;
    }
    return first;
}

void hid_free_enumeration(hid_device_info* list)
{
    LibraryCall call("hid_free_enumeration");
    while (list != nullptr) {
        hid_device_info* next = list->next;
        std::free(list->path);
        std::free(list);
        list = next;
    }
}

hid_device* hid_open_path(const char* path)
{
    LibraryCall call("hid_open_path", path);
    std::lock_guard lock(Fake().mutex);
    // operator[] creates an empty queue for an unscripted path, which then opens successfully.
    auto& results = Fake().opens[path];
    const bool opens = results.empty() || results.front();
    if (!results.empty())
        results.pop_front();
    if (!opens) {
        // Pairs with hid_error(nullptr), which reports permission denied.
        errno = EACCES;
        return nullptr;
    }
    ++Fake().openDevices;
    return new hid_device{path};
}

hid_device* hid_open(unsigned short, unsigned short, const wchar_t*)
{
    LibraryCall call("hid_open");
    return nullptr;
}

// Only the null-device form is a library-wide call and recorded; a device handle returns "Success"
// unrecorded.
const wchar_t* hid_error(hid_device* device)
{
    if (device == nullptr) {
        LibraryCall call("hid_error");
        return L"Failed to open a device: Permission denied";
    }
    return L"Success";
}

// Recorded but not run as a LibraryCall, so closes never count toward overlaps.
void hid_close(hid_device* device)
{
    if (device == nullptr)
        return;
    Record({"hid_close", device->path, 0, {}});
    {
        std::lock_guard lock(Fake().mutex);
        --Fake().openDevices;
    }
    delete device;
}

int hid_write(hid_device* device, const unsigned char* data, size_t length)
{
    // Always reports the whole buffer as written.
    Record({"hid_write", device->path, length, Bytes(data, length)});
    return static_cast<int>(length);
}

int hid_send_feature_report(hid_device* device, const unsigned char* data, size_t length)
{
    Record({"hid_send_feature_report", device->path, length, Bytes(data, length)});
    return static_cast<int>(length);
}

int hid_get_feature_report(hid_device* device, unsigned char* data, size_t length)
{
    // Records the caller's buffer as passed in, before the reply overwrites it.
    Record({"hid_get_feature_report", device->path, length, Bytes(data, length)});
    std::vector<uint8_t> reply;
    {
        std::lock_guard lock(Fake().mutex);
        // Each call consumes one scripted reply; no reply left, or an empty one, gives -1.
        if (Fake().featureReplies.empty())
            return -1;
        reply = std::move(Fake().featureReplies.front());
        Fake().featureReplies.pop_front();
    }
    if (reply.empty())
        return -1;
    // A longer reply is cut to the buffer: a 10-byte reply into 8 bytes copies 8 and returns 8.
    const size_t count = std::min(reply.size(), length);
    std::memcpy(data, reply.data(), count);
    return static_cast<int>(count);
}

int hid_read_timeout(hid_device* device, unsigned char*, size_t length, int)
{
    Record({"hid_read_timeout", device->path, length, {}});
    // 0 means no data arrived; the buffer is left untouched.
    return 0;
}

int hid_read(hid_device* device, unsigned char* data, size_t length)
{
    // Recorded as hid_read_timeout with a -1 timeout.
    return hid_read_timeout(device, data, length, -1);
}

int hid_set_nonblocking(hid_device*, int)
{
    // Neither recorded nor checked.
    return 0;
}

} // extern "C"
