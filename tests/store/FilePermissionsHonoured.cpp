/*
 * Drops and restores the calling thread's permission-override capabilities through raw capget and
 * capset calls; the destructor raises them again only when the constructor's drop succeeded.
 */
#include "FilePermissionsHonoured.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr uint32_t kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// Capabilities are per thread; pid 0 is the calling thread.
bool SetEffectiveOverrides(bool raised)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    if (raised)
        data[0].effective |= data[0].permitted & kOverrides;
    else
        data[0].effective &= ~kOverrides;
    return syscall(SYS_capset, &header, data) == 0;
}

}

FilePermissionsHonoured::FilePermissionsHonoured() : dropped_(SetEffectiveOverrides(false)) {}

FilePermissionsHonoured::~FilePermissionsHonoured()
{
    if (dropped_)
        SetEffectiveOverrides(true);
}
