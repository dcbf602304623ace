// Feeds arbitrary bytes to the desktop-entry reader, and to the Exec splitter
// directly: an entry taken as shown must have a name and a command.

#include "keys/DesktopEntries.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DesktopEntry entry;
    if (ParseDesktopEntry(bytes, "zh_CN.UTF-8", entry) && (entry.name.empty() || ExecArguments(entry.exec).empty()))
        std::abort();
    for (const Text& argument : ExecArguments(Utf8ToText(bytes)))
        if (argument.empty() && bytes.find('"') == std::string_view::npos && bytes.find('%') == std::string_view::npos)
            std::abort();
    return 0;
}
