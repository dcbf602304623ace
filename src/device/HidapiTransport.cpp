#include "device/HidapiTransport.h"

#include "device/CancellableRead.h"
#include "device/InterfacePath.h"

#include <hidapi.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void Reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int Get() const { return fd_; }

private:
    int fd_ = -1;
};

// Writes and feature reports go through hidapi. Input reports are read from a
// descriptor of the node's own, opened on the first read, because hidapi's
// read cannot be woken: a poll on it and on an eventfd lets CancelReads end a
// waiting read at once.
class HidapiConnection : public HidConnection {
public:
    HidapiConnection(HidDevicePtr device, std::string node)
        : device_(std::move(device)), node_(std::move(node)), cancel_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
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
        if (input_.Get() < 0)
            input_.Reset(::open(node_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        return ReadUnlessCancelled(input_.Get(), cancel_.Get(), data, timeoutMs);
    }
    void CancelReads() override
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(cancel_.Get(), &one, sizeof one);
    }

private:
    HidDevicePtr device_;
    const std::string node_;
    Descriptor input_;        // used by the reading thread only
    const Descriptor cancel_; // readable once CancelReads was called
};

// hidapi reports only that the open failed; the node itself tells why.
HidOpenStatus WhyNotOpened(const std::string& node)
{
    if (::access(node.c_str(), R_OK | W_OK) == 0)
        return HidOpenStatus::Failed;
    if (errno == EACCES || errno == EPERM)
        return HidOpenStatus::PermissionDenied;
    if (errno == ENOENT || errno == ENODEV)
        return HidOpenStatus::NotFound;
    return HidOpenStatus::Failed;
}

// hidapi's open crashes on nodes that are not hidraw devices (seen with
// 0.13.1 on a plain file), so nothing else is handed to it.
HidOpenStatus CheckHidrawNode(const std::string& node)
{
    struct stat info {};
    if (::stat(node.c_str(), &info) != 0)
        return errno == EACCES ? HidOpenStatus::PermissionDenied : HidOpenStatus::NotFound;
    const bool hidraw = S_ISCHR(info.st_mode) &&
                        std::filesystem::path(node).filename().string().starts_with("hidraw");
    return hidraw ? HidOpenStatus::Opened : HidOpenStatus::Failed;
}

} // namespace

HidapiTransport::HidapiTransport()
{
    // A failed initialisation is retried by hidapi on the next enumeration or
    // open; until it succeeds nothing is found.
    hid_init();
}

HidapiTransport::~HidapiTransport()
{
    hid_exit();
}

std::vector<HidInterfaceInfo> HidapiTransport::Enumerate()
{
    std::vector<HidInterfaceInfo> interfaces;
    const EnumerationPtr list(hid_enumerate(0, 0));
    for (const hid_device_info* info = list.get(); info != nullptr; info = info->next) {
        if (info->path == nullptr)
            continue;
        interfaces.push_back({MakeInterfacePath(info->vendor_id, info->product_id,
                                                info->interface_number, info->path),
                              info->vendor_id, info->product_id, info->usage_page, info->usage,
                              info->interface_number});
    }
    return interfaces;
}

HidOpenResult HidapiTransport::Open(const Text& path)
{
    const std::string node = NativeNodeOf(path);
    if (node.empty())
        return {HidOpenStatus::NotFound, nullptr};
    if (const HidOpenStatus usable = CheckHidrawNode(node); usable != HidOpenStatus::Opened)
        return {usable, nullptr};
    HidDevicePtr device(hid_open_path(node.c_str()));
    if (!device)
        return {WhyNotOpened(node), nullptr};
    return {HidOpenStatus::Opened, std::make_unique<HidapiConnection>(std::move(device), node)};
}
