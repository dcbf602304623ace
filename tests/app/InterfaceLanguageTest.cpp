#include "app/InterfaceLanguage.h"
#include "platform/IniSettingsStore.h"
#include "platform/UiLanguage.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

enum class Store { Missing, Unopenable, Empty, NonNumeric, Stored1031 };

struct StartCase {
    const char* name;
    Store store;
    const char* locale;
    int32_t current;       // language of this run
    const char* storedAfter; // "LCID" line after the start, or nullptr when nothing is stored
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirstStartLanguage : public testing::TestWithParam<StartCase> {};

TEST_P(FirstStartLanguage, SettlesAndStoresTheLanguage)
{
    const StartCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder / "brand/settings.ini";
    fs::create_directories(folder / "brand");
    switch (c.store) {
    case Store::Missing:
        fs::remove(folder / "brand");
        break;
    case Store::Unopenable:
        fs::create_directories(path);
        break;
    case Store::Empty:
        std::ofstream(path) << "LCID=\n";
        break;
    case Store::NonNumeric:
        std::ofstream(path) << "LCID=chinese\n";
        break;
    case Store::Stored1031:
        std::ofstream(path) << "LCID=1031\n";
        break;
    }
    ScopedEnv all("LC_ALL", c.locale);
    IniSettingsStore settings(path);
    EXPECT_EQ(SettleInterfaceLanguage(settings, GetUserDefaultUiLanguage()), c.current);

    std::string body;
    if (fs::is_regular_file(path)) {
        std::ifstream in(path);
        body.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (c.storedAfter)
        EXPECT_NE(body.find(c.storedAfter), std::string::npos) << body;
    else
        EXPECT_EQ(body.find("LCID=1"), std::string::npos) << body;

    // The next start uses what was stored.
    if (c.storedAfter && c.store != Store::Stored1031) {
        IniSettingsStore again(path);
        EXPECT_EQ(SettleInterfaceLanguage(again, 1031), std::atoi(c.storedAfter + 5));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstStartLanguage, testing::Values(
    StartCase{"missing_store_chinese", Store::Missing, "zh_CN.UTF-8", 2052, "LCID=2052"},
    StartCase{"missing_store_english", Store::Missing, "en_US.UTF-8", 1033, "LCID=1033"},
    StartCase{"missing_store_german_runs_german", Store::Missing, "de_DE.UTF-8", 1031, "LCID=1033"},
    StartCase{"empty_value_restarts_first_start", Store::Empty, "zh_CN.UTF-8", 2052, "LCID=2052"},
    StartCase{"non_numeric_value", Store::NonNumeric, "de_DE.UTF-8", 1031, "LCID=1033"},
    StartCase{"unopenable_store_is_chinese", Store::Unopenable, "en_US.UTF-8", 2052, nullptr},
    StartCase{"stored_value_wins", Store::Stored1031, "zh_CN.UTF-8", 1031, "LCID=1031"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
