#pragma once

// Qt hands a posted event from the posting thread to the receiving one under
// locks of its own, which ThreadSanitizer cannot see because the system's Qt
// is not built with it. The poster marks the event released before posting
// it, the receiver acquires it before looking into it, so that the hand-over
// (and what the poster did before it) is visible to the race detector.
// Without ThreadSanitizer both are empty.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>

inline void ReleaseForHandOver(const void* event)
{
    __tsan_release(const_cast<void*>(event));
}

inline void AcquireHandedOver(const void* event)
{
    __tsan_acquire(const_cast<void*>(event));
}
#else
inline void ReleaseForHandOver(const void*) {}
inline void AcquireHandedOver(const void*) {}
#endif
