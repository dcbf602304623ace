#pragma once

#include "base/Text.h"

#include <cstdint>

// The program's small settings store: the interface language ("LCID") and the
// close behaviour ("exit_mode"), both kept as decimal texts. Every failure is
// silent; reads fall back to the documented values.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The decimal value of a stored text; 0 when the value is missing, empty or
    // not a number. A missing store is created and yields 0.
    virtual int32_t ReadSettingInt(const Text& name) = 0;

    // Stores a text value; does nothing when the store can't be opened (the
    // store is not created here).
    virtual void WriteSettingString(const Text& name, const Text& value) = 0;

    // The stored language id, 0 when none is stored. A missing store is created
    // and yields 0; a store that can't be opened or created yields 2052.
    virtual int32_t ReadLanguageSetting() = 0;

    // Stores the language id as decimal text in "LCID"; the store is not created.
    virtual void WriteLanguageSetting(int32_t id) = 0;
};
