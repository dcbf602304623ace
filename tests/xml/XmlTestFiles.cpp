/*
 * Gives each test its own empty folder and byte-level file helpers. SetUp creates the folder and
 * TearDown deletes it.
 */
#include "XmlTestFiles.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

void XmlFileTest::SetUp()
{
    const char* root = std::getenv("ORVA_TEST_ROOT");
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized gtest names contain '/', which would otherwise create nested folders.
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    folder_ = std::filesystem::path(root ? root : testing::TempDir()) / "xml" / name;
    // Removing first clears leftovers from an earlier interrupted run.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
}

void XmlFileTest::TearDown()
{
    std::filesystem::remove_all(folder_);
}

Text XmlFileTest::TextPath(const std::string& name) const
{
    return Utf8ToText(Path(name).string());
}

void XmlFileTest::WriteBytes(const std::string& name, const std::string& bytes) const
{
    // The temporary stream closes at the end of the statement, so the bytes are flushed before a
    // document reads them.
    std::ofstream(Path(name), std::ios::binary) << bytes;
}

std::string XmlFileTest::ReadBytes(const std::string& name) const
{
    std::ifstream in(Path(name), std::ios::binary);
    // Reads the whole file in binary; a missing file yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
