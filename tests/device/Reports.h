#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

// Report builders for the device tests: the bytes a sender puts on the wire.
using Block = std::array<uint8_t, 64>;

inline Block MakeBlock(std::initializer_list<uint8_t> leading)
{
    Block block{};
    std::copy(leading.begin(), leading.end(), block.begin());
    return block;
}

// Report id 0 followed by the block, as an output report goes out.
inline std::vector<uint8_t> OutputReport(const Block& block)
{
    std::vector<uint8_t> report(block.size() + 1, 0x00);
    std::copy(block.begin(), block.end(), report.begin() + 1);
    return report;
}

// The chunked data reports that carry a payload of 48 * n bytes: eight chunks
// of 07, tag and six payload bytes per report.
inline std::vector<Block> ChunkedReports(uint8_t tag, std::span<const uint8_t> payload)
{
    std::vector<Block> reports;
    for (size_t base = 0; base < payload.size(); base += 48) {
        Block block{};
        for (size_t k = 0; k < 8; ++k) {
            block[8 * k] = 0x07;
            block[8 * k + 1] = tag;
            std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(base + 6 * k), 6, block.begin() + 8 * k + 2);
        }
        reports.push_back(block);
    }
    return reports;
}
