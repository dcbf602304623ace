#include "device/HidapiTransport.h"

#include "device/InterfacePath.h"

#include <hidapi.h>

#include <cerrno>
#include <filesystem>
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

class HidapiConnection : public HidConnection {
public:
    explicit HidapiConnection(HidDevicePtr device) : device_(std::move(device)) {}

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
        return hid_read_timeout(device_.get(), data.data(), data.size(), timeoutMs);
    }

private:
    HidDevicePtr device_;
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
    return {HidOpenStatus::Opened, std::make_unique<HidapiConnection>(std::move(device))};
}
