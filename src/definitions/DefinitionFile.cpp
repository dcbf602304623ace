/*
 * Checks that a definition file may be read, and writes a trace line naming the file and the
 * reason when it may not.
 */
#include "definitions/DefinitionFile.h"

#include "base/Trace.h"

FileRefusal CheckDefinitionFile(const Text& path)
{
    const std::string utf8 = TextToUtf8(path);
    const FileRefusal refusal = CheckRegularFile(utf8, kMaxDefinitionFileBytes);
    if (refusal != FileRefusal::None)
        Trace("definitions", "%s: %s", utf8.c_str(), DescribeFileRefusal(refusal));
    return refusal;
}
