/*
 * Loads the client library at run time and fills each listed call by its name. If the library or
 * any one call is absent, the whole set is given up.
 */
#include "lighting/PulseLibrary.h"

#include "base/Trace.h"

#include <dlfcn.h>

#include <type_traits>

std::unique_ptr<PulseLibrary> PulseLibrary::Open()
{
    // Never unloaded: the library leaves thread-local data behind in the
    // threads that called it.
    void* handle = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* error = ::dlerror();
        Trace("music", "the sound library cannot be loaded: %s", error ? error : "unknown error");
        return nullptr;
    }
    std::unique_ptr<PulseLibrary> library(new PulseLibrary);
    library->handle_ = handle;
    bool complete = true;
    const auto find = [&](auto& call, const char* name) {
        // call is a reference, so the reference is stripped from its type before dlsym's pointer
        // is cast to that function pointer type.
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(handle, name));
        if (!call) {
            Trace("music", "the sound library lacks %s", name);
            complete = false;
        }
    };
#define ORVA_PULSE_FIND(name) find(library->name, #name);
    ORVA_PULSE_CALLS(ORVA_PULSE_FIND)
#undef ORVA_PULSE_FIND
    return complete ? std::move(library) : nullptr;
}

PulseLibrary::~PulseLibrary()
{
    // With RTLD_NODELETE this only drops the handle; the library's code stays mapped.
    if (handle_)
        ::dlclose(handle_);
}
