#pragma once

#include "base/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace {

// Table cases print as their name.
template <typename Case>
    requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

// A private folder per test for the files a document reads and writes.
class XmlFileTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path Path(const std::string& name) const { return folder_ / name; }
    Text TextPath(const std::string& name) const;
    void WriteBytes(const std::string& name, const std::string& bytes) const;
    std::string ReadBytes(const std::string& name) const;

private:
    std::filesystem::path folder_;
};
