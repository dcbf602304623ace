/*
 * Loads libcurl at run time with dlopen and fills the function table from its exported symbols,
 * then runs curl's global initialisation, all at most once per process behind Curl(). RTLD_NOW
 * resolves the library's symbols at load time, and RTLD_LOCAL keeps them out of the symbols seen
 * by libraries loaded later.
 */
#include "update/CurlLibrary.h"

#include "base/Trace.h"

#include <dlfcn.h>

namespace {

template <typename Function>
bool Resolve(void* library, const char* name, Function& function)
{
    // A missing symbol gives null, which Resolve reports as false.
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

bool Load(CurlLibrary& curl)
{
    // The soname of the ABI this program was built against.
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        Trace("update", "libcurl cannot be loaded: %s", ::dlerror());
        return false;
    }
    CURLcode (*globalInit)(long) = nullptr;
    // The && chain stops at the first missing function, leaving later entries null; dlerror then
    // names the lookup that failed.
    const bool complete = Resolve(library, "curl_global_init", globalInit)
        && Resolve(library, "curl_easy_init", curl.easyInit) && Resolve(library, "curl_easy_setopt", curl.easySetopt)
        && Resolve(library, "curl_easy_getinfo", curl.easyGetinfo)
        && Resolve(library, "curl_easy_cleanup", curl.easyCleanup)
        && Resolve(library, "curl_easy_strerror", curl.easyStrerror)
        && Resolve(library, "curl_multi_init", curl.multiInit)
        && Resolve(library, "curl_multi_add_handle", curl.multiAddHandle)
        && Resolve(library, "curl_multi_remove_handle", curl.multiRemoveHandle)
        && Resolve(library, "curl_multi_perform", curl.multiPerform)
        && Resolve(library, "curl_multi_poll", curl.multiPoll)
        && Resolve(library, "curl_multi_wakeup", curl.multiWakeup)
        && Resolve(library, "curl_multi_info_read", curl.multiInfoRead)
        && Resolve(library, "curl_multi_cleanup", curl.multiCleanup)
        && Resolve(library, "curl_slist_append", curl.slistAppend)
        && Resolve(library, "curl_slist_free_all", curl.slistFreeAll);
    if (!complete) {
        Trace("update", "libcurl lacks a function: %s", ::dlerror());
        return false;
    }
    // A failed global initialisation also makes the load fail, so Curl() gives null.
    return globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

} // namespace

const CurlLibrary* Curl()
{
    // A function-local static is initialised only once, even when first calls come from several
    // threads at once, so Load runs at most once and a failure is never retried.
    static const CurlLibrary* const loaded = [] {
        // Static storage keeps the table, and so the returned pointer, valid until the process
        // ends.
        static CurlLibrary curl{};
        return Load(curl) ? &curl : nullptr;
    }();
    return loaded;
}
