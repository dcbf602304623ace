#include "device/HidrawNodes.h"

#include <libudev.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel refuses descriptors above this size.
constexpr std::streamsize kMaxDescriptorSize = 4096;

std::string NodeName(const std::string& node)
{
    return std::filesystem::path(node).filename().string();
}

class SystemNodes : public HidrawNodes {
public:
    HidOpenStatus Check(const std::string& node) const override
    {
        // hidapi's open crashes on nodes that are not hidraw devices (seen
        // with 0.13.1 on a plain file), so nothing else is handed to it.
        struct stat info {};
        if (::stat(node.c_str(), &info) != 0)
            return errno == EACCES ? HidOpenStatus::PermissionDenied : HidOpenStatus::NotFound;
        return S_ISCHR(info.st_mode) && NodeName(node).starts_with("hidraw") ? HidOpenStatus::Opened
                                                                             : HidOpenStatus::Failed;
    }

    HidOpenStatus WhyNotOpened(const std::string& node) const override
    {
        if (::access(node.c_str(), R_OK | W_OK) == 0)
            return HidOpenStatus::Failed;
        if (errno == EACCES || errno == EPERM)
            return HidOpenStatus::PermissionDenied;
        if (errno == ENOENT || errno == ENODEV)
            return HidOpenStatus::NotFound;
        return HidOpenStatus::Failed;
    }

    bool Settled(const std::string& node) const override
    {
        // udevd creates its control socket when it starts; without it nobody
        // will change the node's permissions.
        if (::access("/run/udev/control", F_OK) != 0)
            return true;
        struct stat info {};
        if (::stat(node.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
            return true;
        udev* context = udev_new();
        if (context == nullptr)
            return true;
        udev_device* device = udev_device_new_from_devnum(context, 'c', info.st_rdev);
        // The database entry that makes a device "initialised" is written
        // after the rules, access lists included, were applied.
        const bool settled = device == nullptr || udev_device_get_is_initialized(device) > 0;
        if (device != nullptr)
            udev_device_unref(device);
        udev_unref(context);
        return settled;
    }

    std::vector<uint8_t> ReportDescriptor(const std::string& node) const override
    {
        std::ifstream file("/sys/class/hidraw/" + NodeName(node) + "/device/report_descriptor", std::ios::binary);
        std::vector<uint8_t> bytes(kMaxDescriptorSize);
        file.read(reinterpret_cast<char*>(bytes.data()), kMaxDescriptorSize);
        bytes.resize(static_cast<size_t>(file.gcount()));
        return bytes;
    }

    int OpenInput(const std::string& node) const override
    {
        return ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
};

} // namespace

std::shared_ptr<HidrawNodes> SystemHidrawNodes()
{
    return std::make_shared<SystemNodes>();
}
