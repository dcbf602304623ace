// Feeds arbitrary bytes to the macro file reader as a file, and checks that
// whatever it read survives being written as a macro file and read back.

#include "macros/MacroFile.h"
#include "xml/XmlDocument.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string& FilePath()
{
    static const std::string path = "/tmp/macro_file_fuzzer." + std::to_string(getpid()) + ".xml";
    return path;
}

bool SameRecords(const MacroFileContent& a, const MacroFileContent& b)
{
    if (a.records.size() != b.records.size())
        return false;
    for (size_t i = 0; i < a.records.size(); ++i) {
        const MacroRecord& x = a.records[i];
        const MacroRecord& y = b.records[i];
        if (x.desc != y.desc || x.type != y.type || x.value != y.value || x.delay_time != y.delay_time ||
            x.record_index != y.record_index)
            return false;
    }
    return a.info.play_times == b.info.play_times && a.info.delay_type == b.info.delay_type &&
           a.info.delay_time == b.info.delay_time;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(FilePath().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    XmlDocument doc;
    if (!doc.LoadFile(Utf8ToText(FilePath())))
        return 0;
    MacroFileContent content;
    if (!ReadMacroDocument(doc, content))
        return 0;
    NameFromFileTitle(FileTitleOfPath(Utf8ToText(FilePath())));

    // Texts read from a file are valid UTF-16 after decoding except for lone
    // surrogates from character references, which UTF-8 cannot carry; the
    // round trip is checked on the in-memory text.
    XmlDocument again;
    if (!again.SetText(MacroFileText(content.info, content.records)))
        std::abort();
    MacroFileContent back;
    if (!ReadMacroDocument(again, back) || !SameRecords(content, back))
        std::abort();
    return 0;
}
