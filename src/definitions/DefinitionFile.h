#pragma once

#include "base/RegularFile.h"
#include "base/Text.h"

#include <cstdint>

// config.xml and the layout files are small (a few KiB each); anything above
// 16 MiB is not one of them and is refused unread.
inline constexpr uint64_t kMaxDefinitionFileBytes = uint64_t{16} << 20;

// Whether the definition file at path may be read: a regular file within the
// limit. A refusal writes a trace line naming the file and the reason.
FileRefusal CheckDefinitionFile(const Text& path);
