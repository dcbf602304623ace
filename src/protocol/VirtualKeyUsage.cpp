/*
 * Maps virtual-key codes to HID usages through a 256-entry table built at compile time, with a
 * short list for the few codes above 255. Codes in 0 to 255 that no rule fills stay 0. A code
 * found in neither the table nor the wide list, negative ones included, also gives 0.
 */
#include "protocol/VirtualKeyUsage.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

struct Pair {
    int16_t virtualKey;
    uint8_t usage;
};

// Codes that no range rule below covers.
constexpr Pair kSingles[] = {
    {13, 40}, {27, 41}, {8, 42}, {9, 43}, {32, 44},
    {189, 45}, {187, 46}, {219, 47}, {221, 48}, {220, 49}, {186, 51}, {222, 52}, {192, 53},
    {188, 54}, {190, 55}, {191, 56}, {20, 57},
    {44, 70}, {145, 71}, {19, 72}, {45, 73}, {36, 74}, {33, 75}, {46, 76}, {35, 77}, {34, 78},
    {39, 79}, {37, 80}, {40, 81}, {38, 82},
    {144, 83}, {111, 84}, {106, 85}, {109, 86}, {107, 87}, {108, 88}, {96, 98}, {110, 99},
    {162, 224}, {160, 225}, {164, 226}, {91, 227}, {163, 228}, {161, 229}, {165, 230}, {92, 231},
    {93, 101}, {226, 100}, {254, 175}, {136, 136}, {137, 137}, {138, 138}, {139, 139},
    {173, 235}, {174, 233}, {175, 234}, {176, 239}, {177, 237}, {178, 236}, {179, 238},
    {166, 243}, {167, 244}, {168, 246}, {169, 245}, {170, 247}, {171, 248}, {172, 241},
    {182, 249}, {183, 242}, {180, 240}, {181, 232},
};

// Codes above the virtual-key byte that the program gives a meaning.
constexpr Pair kWide[] = {{666, 50}, {301, 236}, {302, 235}};

// Range rules run first, then the single pairs, so a single pair would override a range entry for
// the same code. For example, 'A' (65) gives 4, '1' (49) gives 30, F1 (112) gives 58, F13 (124)
// gives 104 and keypad 1 (97) gives 89.
constexpr std::array<uint8_t, 256> BuildTable()
{
    std::array<uint8_t, 256> table{};
    for (int code = 'A'; code <= 'Z'; ++code)
        table[code] = static_cast<uint8_t>(code - 61);
    for (int code = '1'; code <= '9'; ++code)
        table[code] = static_cast<uint8_t>(code - 19);
    table['0'] = 39;
    for (int code = 112; code <= 123; ++code) // F1..F12
        table[code] = static_cast<uint8_t>(code - 54);
    for (int code = 124; code <= 135; ++code) // F13..F24
        table[code] = static_cast<uint8_t>(code - 20);
    for (int code = 97; code <= 105; ++code) // keypad 1..9
        table[code] = static_cast<uint8_t>(code - 8);
    for (const Pair& pair : kSingles)
        table[pair.virtualKey] = pair.usage;
    return table;
}

constexpr std::array<uint8_t, 256> kTable = BuildTable();

} // namespace

int32_t VirtualKeyToUsage(int32_t virtualKey)
{
    // Codes inside the table never reach the wide list, so a wide entry only takes effect above
    // 255.
    if (virtualKey >= 0 && virtualKey < static_cast<int32_t>(kTable.size()))
        return kTable[static_cast<std::size_t>(virtualKey)];
    for (const Pair& pair : kWide)
        if (pair.virtualKey == virtualKey)
            return pair.usage;
    return 0;
}
