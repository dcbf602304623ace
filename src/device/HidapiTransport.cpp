#include "device/HidapiTransport.h"

#include "base/Trace.h"
#include "device/CancellableRead.h"
#include "device/HidrawNodes.h"
#include "device/InterfacePath.h"
#include "device/ReportDescriptor.h"

#include <hidapi.h>

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <map>
#include <mutex>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// How long an open waits for udev to finish a node that refuses us, in steps.
constexpr auto kSettleStep = 50ms;
constexpr int kSettleSteps = 10;

// hidapi's own state is process-wide, so its lock and the count of transports
// that keep it initialised are too.
struct HidapiLibrary {
    std::mutex mutex;
    int users = 0;
};

HidapiLibrary& Library()
{
    static HidapiLibrary library;
    return library;
}

struct HidDeviceCloser {
    void operator()(hid_device* device) const { hid_close(device); }
};
using HidDevicePtr = std::unique_ptr<hid_device, HidDeviceCloser>;

struct EnumerationFreer {
    void operator()(hid_device_info* list) const { hid_free_enumeration(list); }
};
using EnumerationPtr = std::unique_ptr<hid_device_info, EnumerationFreer>;

// A file descriptor closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_ = -1;
};

std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        const auto c = static_cast<char32_t>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18 & 0x07));
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Writes and feature reports go through hidapi. Input reports are read from a
// descriptor of the node's own, opened with the device, because hidapi's read
// cannot be woken: a poll on it and on an eventfd lets CancelReads end a
// waiting read at once.
class HidapiConnection : public HidConnection {
public:
    HidapiConnection(HidDevicePtr device, int input)
        : device_(std::move(device)), input_(input), cancel_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }

    int Write(std::span<const uint8_t> data) override
    {
        return hid_write(device_.get(), data.data(), data.size());
    }
    int SendFeatureReport(std::span<const uint8_t> data) override
    {
        return hid_send_feature_report(device_.get(), data.data(), data.size());
    }
    int GetFeatureReport(std::span<uint8_t> data) override
    {
        return hid_get_feature_report(device_.get(), data.data(), data.size());
    }
    int Read(std::span<uint8_t> data, int timeoutMs) override
    {
        return ReadUnlessCancelled(input_.Get(), cancel_.Get(), data, timeoutMs);
    }
    void CancelReads() override
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(cancel_.Get(), &one, sizeof one);
    }

private:
    HidDevicePtr device_;
    const Descriptor input_;
    const Descriptor cancel_; // readable once CancelReads was called
};

// One hid_open_path under the library lock; on failure the error text hidapi
// left is traced before another call can free it.
HidDevicePtr OpenPath(const std::string& node)
{
    std::lock_guard lock(Library().mutex);
    HidDevicePtr device(hid_open_path(node.c_str()));
    if (!device)
        Trace("devices", "hidapi cannot open %s: %s", node.c_str(), Narrow(hid_error(nullptr)).c_str());
    return device;
}

using NodeUsage = std::pair<std::string, std::pair<uint16_t, uint16_t>>;

} // namespace

HidapiTransport::HidapiTransport() : HidapiTransport(SystemHidrawNodes()) {}

HidapiTransport::HidapiTransport(std::shared_ptr<HidrawNodes> nodes) : nodes_(std::move(nodes))
{
    std::lock_guard lock(Library().mutex);
    // A failed initialisation is retried by hidapi on the next enumeration or
    // open; until it succeeds nothing is found.
    if (Library().users++ == 0)
        hid_init();
}

HidapiTransport::~HidapiTransport()
{
    std::lock_guard lock(Library().mutex);
    if (--Library().users == 0)
        hid_exit();
}

std::vector<HidInterfaceInfo> HidapiTransport::Enumerate()
{
    std::vector<HidInterfaceInfo> listed;
    {
        std::lock_guard lock(Library().mutex);
        const EnumerationPtr list(hid_enumerate(0, 0));
        for (const hid_device_info* info = list.get(); info != nullptr; info = info->next) {
            if (info->path == nullptr)
                continue;
            // The native node rides in the path until the entries are sorted out.
            listed.push_back({Utf8ToText(info->path), info->vendor_id, info->product_id, info->usage_page,
                              info->usage, info->interface_number});
        }
    }

    std::vector<HidInterfaceInfo> interfaces;
    std::map<std::string, std::vector<HidUsage>> topLevel; // per node, read once
    std::vector<NodeUsage> seen;
    for (const HidInterfaceInfo& entry : listed) {
        const std::string node = TextToUtf8(entry.path);
        auto collections = topLevel.find(node);
        if (collections == topLevel.end())
            collections = topLevel.emplace(node, TopLevelCollections(nodes_->ReportDescriptor(node))).first;
        const HidUsage usage{entry.usagePage, entry.usage};
        // Without a readable descriptor hidapi's list is all there is.
        const std::vector<HidUsage>& own = collections->second;
        if (!own.empty() && std::find(own.begin(), own.end(), usage) == own.end())
            continue;
        const NodeUsage key{node, {usage.usagePage, usage.usage}};
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        HidInterfaceInfo info = entry;
        info.path = MakeInterfacePath(entry.vendorId, entry.productId, entry.interfaceNumber, node);
        interfaces.push_back(std::move(info));
    }
    return interfaces;
}

HidOpenResult HidapiTransport::Open(const Text& path)
{
    const std::string node = NativeNodeOf(path);
    if (node.empty())
        return {HidOpenStatus::NotFound, nullptr};
    if (const HidOpenStatus usable = nodes_->Check(node); usable != HidOpenStatus::Opened)
        return {usable, nullptr};
    for (int step = 0;; ++step) {
        if (HidDevicePtr device = OpenPath(node)) {
            const int input = nodes_->OpenInput(node);
            if (input < 0) {
                Trace("devices", "cannot read input reports of %s", node.c_str());
                return {nodes_->WhyNotOpened(node), nullptr};
            }
            return {HidOpenStatus::Opened, std::make_unique<HidapiConnection>(std::move(device), input)};
        }
        const HidOpenStatus why = nodes_->WhyNotOpened(node);
        if (why != HidOpenStatus::PermissionDenied || nodes_->Settled(node))
            return {why, nullptr};
        // Listed before udev gave it its permissions: the keyboard's nodes are
        // prepared in parallel and the refresh started with the first one.
        if (step == kSettleSteps) {
            Trace("devices", "%s is not ready yet", node.c_str());
            return {HidOpenStatus::NotFound, nullptr};
        }
        std::this_thread::sleep_for(kSettleStep);
    }
}
