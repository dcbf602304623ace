#pragma once

#include "base/Text.h"
#include "xml/XmlReport.h"

#include <cstdint>

// Reading a whole file into document text and writing document text back,
// with the byte-order marks, declared encodings and conversions a document
// file may use. Both append their records to the report.

// The largest document file read: far above any profile, macro or layout
// file, far below what would exhaust memory.
inline constexpr uint64_t kXmlMaxFileBytes = 64ull << 20;

// Reads `path` into `text`: only a regular file of at most kXmlMaxFileBytes
// (a FIFO, device or folder is refused without waiting). `byteOrderFlags` receives the XmlDocFlag of the
// mark found (0 without one). Undeclared, undetectable and unknown encodings
// are decoded with `ansiCodePage`. False when the file cannot be read.
bool ReadXmlFile(TextView path, uint32_t ansiCodePage, Text& text, uint32_t& byteOrderFlags,
                 XmlReport& report);

// Writes `text` to `path`: with the mark and encoding of `byteOrderFlags`
// if one is set, else in the encoding the text declares, else UTF-8. False
// when the path is something other than a regular file (refused before
// opening) or the file cannot be opened or fully written.
bool WriteXmlFile(TextView path, TextView text, uint32_t ansiCodePage, uint32_t byteOrderFlags,
                  XmlReport& report);
