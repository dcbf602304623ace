#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// A stand-in for the hidapi library, linked in its place by tests that run the
// hidapi transport without hardware. It implements hidapi's C interface over a
// scripted list of devices and records every call. Its state is process-wide,
// as the library's is; Reset puts it back at the start of each test.
namespace fake_hidapi {

struct Call {
    std::string function; // "hid_write", "hid_open_path", …
    std::string path;     // the opened path, or the node of the device used
    size_t length = 0;    // the length passed with data
    std::vector<uint8_t> bytes; // the data passed in (for get-feature: before the reply)
};

// One entry of hid_enumerate's list.
struct Device {
    std::string path;
    uint16_t vendorId = 0x1209;
    uint16_t productId = 0x0001;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    int interfaceNumber = 0;
};

void Reset();
void SetDevices(std::vector<Device> devices);
// The next opens of path, in order: true opens it, false fails (errno EACCES,
// an error text set). Once they are used up, every open of path succeeds.
void ScriptOpens(const std::string& path, std::vector<bool> results);
// Replies to the next get-feature requests, in order: each overwrites the
// first bytes of the caller's buffer and returns its length; an empty reply
// fails (-1). With none left, get-feature fails.
void ScriptFeatureReplies(std::vector<std::vector<uint8_t>> replies);
// Every library-wide call (init, exit, enumerate, free enumeration, open, the
// library's error text) lasts at least this long, so that callers on several
// threads that do not take turns meet inside the library.
void SetLibraryCallDuration(std::chrono::microseconds duration);

std::vector<Call> Calls();
// The calls of one function, in order.
std::vector<Call> CallsOf(const std::string& function);
// Library-wide calls that began while another was still running: each one is
// the race that frees hidapi 0.13's error text twice.
int Overlaps();
// Devices opened and not yet closed.
int OpenDevices();

} // namespace fake_hidapi
