/*
 * Converts whole buffers between UTF-16LE text and a named character set with iconv. Convert
 * drives iconv in a grow-and-retry loop and hands each spot it cannot convert to a callback,
 * through which ToText and FromText insert a replacement, skip input and set their flags.
 */
#include "xml/IconvConverter.h"

#include <algorithm>
#include <bit>
#include <cerrno>

// Text units are given to iconv as their bytes in memory, which is UTF-16LE only on a
// little-endian host.
static_assert(std::endian::native == std::endian::little, "text units are read as UTF-16LE");

namespace {

// Runs iconv over the whole input into `out`, growing it as needed, then
// flushes the shift state. On input that it cannot convert it calls
// onFault(errno, src, inLeft, out), which consumes input, may append output
// and returns false to give up on the rest.
template <typename Out, typename OnFault>
void Convert(iconv_t cd, const char* in, size_t inLeft, Out& out, OnFault onFault)
{
    using Unit = typename Out::value_type;
    char* src = const_cast<char*>(in);
    size_t used = 0;
    // Sizes count output units; the 16 extra leave room for the shift-state flush.
    out.resize(inLeft + 16);
    for (;;) {
        // With no input left iconv gets null input and writes any closing shift sequence, which
        // ends the loop.
        const bool flushing = inLeft == 0;
        char* dst = reinterpret_cast<char*>(out.data() + used);
        size_t room = (out.size() - used) * sizeof(Unit);
        const size_t before = room;
        const size_t r = flushing ? iconv(cd, nullptr, nullptr, &dst, &room)
                                  : iconv(cd, &src, &inLeft, &dst, &room);
        // Saved at once because later calls may change errno.
        const int error = errno;
        used += (before - room) / sizeof(Unit);
        if (r != static_cast<size_t>(-1)) {
            if (flushing)
                break;
            continue;
        }
        if (error == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        if (flushing)
            break;
        // Cut to the written part so the callback appends right after it; used then takes in what
        // it appended.
        out.resize(used);
        if (!onFault(error, src, inLeft, out))
            inLeft = 0;
        used = out.size();
        out.resize(used + inLeft + 16);
    }
    out.resize(used);
}

} // namespace

IconvConverter::IconvConverter(const char* charset, Direction direction)
    : cd_(direction == Direction::ToText ? iconv_open("UTF-16LE", charset) : iconv_open(charset, "UTF-16LE"))
{
}

IconvConverter::~IconvConverter()
{
    if (IsOpen())
        iconv_close(cd_);
}

Text IconvConverter::ToText(std::string_view bytes, bool& truncated)
{
    truncated = false;
    Text out;
    if (!IsOpen())
        return out;
    Convert(cd_, bytes.data(), bytes.size(), out, [&](int error, char*& src, size_t& left, Text& o) {
        o.push_back(u'\uFFFD');
        // EINVAL means a sequence cut off by the end of the input. Other faults skip one byte, so
        // UTF-8 "A\xFFB" becomes "A", U+FFFD, "B".
        if (error == EINVAL) {
            truncated = true;
            src += left;
            left = 0;
            return false;
        }
        ++src;
        --left;
        return left > 0;
    });
    return out;
}

std::string IconvConverter::FromText(TextView text, bool& lossy)
{
    lossy = false;
    std::string out;
    if (!IsOpen())
        return out;
    Convert(cd_, reinterpret_cast<const char*>(text.data()), text.size() * 2, out,
            [&](int error, char*& src, size_t& left, std::string& o) {
        lossy = true;
        o.push_back('?');
        // Skip the whole character: a surrogate pair is one character.
        const auto unit = static_cast<unsigned char>(src[1]);
        // U+1F600, stored as D83D DE00, becomes one '?'; under EINVAL, at the end of the input,
        // two bytes are skipped.
        const size_t skip = (error != EINVAL && unit >= 0xD8 && unit <= 0xDB && left >= 4) ? 4 : 2;
        const size_t step = std::min(skip, left);
        src += step;
        left -= step;
        return left > 0;
    });
    return out;
}
