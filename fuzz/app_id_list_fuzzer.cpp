// Feeds arbitrary bytes as a stored list of application ids: every id read
// back must be one the page could have added, and writing the list and
// reading it again must give the same ids.

#include "profiles/AppIds.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> ids = ParseAppIds(Utf8ToText(bytes));
    std::vector<std::string> before;
    for (const std::string& id : ids) {
        if (TrimAppId(id) != id || CheckAppId(id, before) != AppIdCheck::Ok)
            std::abort();
        before.push_back(id);
    }
    if (ParseAppIds(JoinAppIds(ids)) != ids)
        std::abort();
    return 0;
}
