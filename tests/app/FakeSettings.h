#pragma once

#include "base/Numbers.h"
#include "platform/SettingsStore.h"

#include <map>

// Settings kept in memory; a missing value reads as 0, as the real store does.
class FakeSettings : public SettingsStore {
public:
    std::map<Text, Text> values;

    int32_t ReadSettingInt(const Text& name) override
    {
        const auto it = values.find(name);
        return it == values.end() ? 0 : DecimalToInt(it->second);
    }
    void WriteSettingString(const Text& name, const Text& value) override { values[name] = value; }
    int32_t ReadLanguageSetting() override { return ReadSettingInt(u"LCID"); }
    void WriteLanguageSetting(int32_t id) override { values[u"LCID"] = IntToText(id); }
};
