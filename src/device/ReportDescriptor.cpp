#include "device/ReportDescriptor.h"

#include <cstddef>

namespace {

// Item prefixes with their size bits masked off.
constexpr uint8_t kUsagePage = 0x04;     // global
constexpr uint8_t kPush = 0xA4;          // global
constexpr uint8_t kPop = 0xB4;           // global
constexpr uint8_t kUsage = 0x08;         // local
constexpr uint8_t kCollection = 0xA0;    // main
constexpr uint8_t kEndCollection = 0xC0; // main
constexpr uint8_t kLongItem = 0xFE;
constexpr uint8_t kTypeMask = 0x0C;
constexpr uint8_t kMainType = 0x00;

// A pushed global state needs nothing but the usage page here; the depth of
// the stack is bounded because a descriptor holds at most a few kilobytes,
// but a cap keeps hostile input from growing it with every byte.
constexpr size_t kMaxPushed = 64;

uint32_t LittleEndian(std::span<const uint8_t> data)
{
    uint32_t value = 0;
    for (size_t i = data.size(); i-- > 0;)
        value = value << 8 | data[i];
    return value;
}

} // namespace

std::vector<HidUsage> TopLevelCollections(std::span<const uint8_t> descriptor)
{
    std::vector<HidUsage> collections;
    std::vector<uint16_t> pushedPages;
    uint16_t usagePage = 0;
    // Local state, cleared after every main item: the first usage, whose
    // page is the one in force at the main item unless it carries its own.
    bool haveUsage = false;
    uint32_t usage = 0;
    bool extendedUsage = false;
    size_t depth = 0;

    for (size_t at = 0; at < descriptor.size();) {
        const uint8_t prefix = descriptor[at];
        if (prefix == kLongItem) {
            // 0xFE, data size, tag, data: carries nothing we read.
            if (at + 1 >= descriptor.size())
                break;
            at += 3 + size_t{descriptor[at + 1]};
            continue;
        }
        const size_t size = (prefix & 3) == 3 ? 4 : prefix & 3;
        if (descriptor.size() - at - 1 < size)
            break;
        const uint32_t value = LittleEndian(descriptor.subspan(at + 1, size));
        at += 1 + size;

        switch (prefix & 0xFC) {
        case kUsagePage:
            usagePage = static_cast<uint16_t>(value);
            break;
        case kPush:
            if (pushedPages.size() < kMaxPushed)
                pushedPages.push_back(usagePage);
            break;
        case kPop:
            if (!pushedPages.empty()) {
                usagePage = pushedPages.back();
                pushedPages.pop_back();
            }
            break;
        case kUsage:
            if (!haveUsage) {
                haveUsage = true;
                usage = value;
                extendedUsage = size == 4;
            }
            break;
        case kCollection:
            if (depth == 0) {
                const uint16_t page = extendedUsage ? static_cast<uint16_t>(usage >> 16) : usagePage;
                collections.push_back({page, haveUsage ? static_cast<uint16_t>(usage) : uint16_t{0}});
            }
            ++depth;
            break;
        case kEndCollection:
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
        if ((prefix & kTypeMask) == kMainType) {
            haveUsage = false;
            extendedUsage = false;
        }
    }
    return collections;
}
