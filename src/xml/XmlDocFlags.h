#pragma once

#include <cstdint>

// The document flags word of XmlDocument.
enum XmlDocFlag : uint32_t {
    kXmlUtf16Le = 0x01,     // the file is UTF-16 little-endian (with its mark)
    kXmlUtf8Bom = 0x04,     // the file is UTF-8 with a byte-order mark
    kXmlIgnoreCase = 0x08,  // compare tag and attribute names ignoring ASCII case
    kXmlReading = 0x10,     // a file read is in progress
    kXmlWriting = 0x20,     // a file write is in progress
    kXmlUtf16Be = 0x80,     // the file is UTF-16 big-endian (with its mark)
};

constexpr uint32_t kXmlByteOrderFlags = kXmlUtf16Le | kXmlUtf8Bom | kXmlUtf16Be;
