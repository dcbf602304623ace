#include "device/ReportDescriptor.h"

#include <cstddef>
#include <cstdint>

// A report descriptor comes from the device: any bytes at all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<HidUsage> collections = TopLevelCollections({data, size});
    // Each top-level collection takes at least a two-byte Collection item.
    if (collections.size() > size / 2 + 1)
        __builtin_trap();
    return 0;
}
