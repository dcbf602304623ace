/*
 * Walks UTF-16 text one unit at a time, joins surrogate pairs into code points and maps each code
 * point to one X keysym, so a text becomes the sequence of keys that types it.
 */
#include "platform/Keysyms.h"

namespace {

constexpr uint32_t kUnicodeKeysymBase = 0x01000000;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

} // namespace

std::vector<uint32_t> KeysymsOfText(TextView text)
{
    std::vector<uint32_t> keysyms;
    keysyms.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t point = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, sent as keysym
            // 0x0101F600.
            point = 0x10000 + ((point - 0xd800) << 10) + (text[i + 1] - 0xdc00);
            ++i;
        } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
            continue;
        }
        if (point == u'\r') {
            // "\r\n" is one line break, so it yields a single Return.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            keysyms.push_back(kKeysymReturn);
        } else if (point == u'\n') {
            keysyms.push_back(kKeysymReturn);
        } else if (point == u'\t') {
            keysyms.push_back(kKeysymTab);
        } else if (point < 0x20 || (point >= 0x7f && point < 0xa0)) {
            continue;
        } else if (point <= 0xff) {
            keysyms.push_back(point);
        } else {
            keysyms.push_back(kUnicodeKeysymBase + point);
        }
    }
    return keysyms;
}
