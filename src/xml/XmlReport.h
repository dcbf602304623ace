#pragma once

#include "base/Text.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The load report of a document: a run of empty XML elements, one per
// event, whose names are report words ("bom", "read", "lone_end_tag", ...).
// It is kept for inspection only and stops growing at 1,000 characters.
class XmlReport {
public:
    // The optional details of one record, written in this order.
    struct Details {
        std::string_view textName;  // "tagname", "type", "encoding" or "msg"
        Text text;
        std::string_view numberName;  // "n", "count", "length" or "offset"
        int64_t number = 0;
        std::optional<int64_t> offset2;
    };

    void Clear() { text_.clear(); }
    void Add(std::string_view word);
    void Add(std::string_view word, const Details& details);

    const Text& GetText() const { return text_; }

private:
    static constexpr size_t kLimit = 1000;

    Text text_;
};
