#pragma once

#include "base/Text.h"
#include "store/ProfileRecords.h"

#include <vector>

class ProfileDatabase;

// The key assignments of the profiles and the extra data of PC-side actions,
// over the profile database. A record with macro_value and macro_value2 both 0
// means "no assignment": saving it removes the key's row.
class KeyActions {
public:
    explicit KeyActions(ProfileDatabase& db) : db_(db) {}

    // The new row id, or 0 when the key has no assignment now (cleared, key
    // code 0, or a failed store).
    int Save(const KeyAction& action);
    // The key's row, or a zeroed record for the key when it has none.
    KeyAction Get(int32_t profile, int32_t layer, int32_t keyCode);
    std::vector<KeyAction> List(int32_t profile, int32_t layer);
    void ClearProfile(int32_t profile);
    // Whether one more assignment of the kind fits into the layer's limits.
    bool Fits(int32_t profile, int32_t layer, int32_t kind);

    // Assigns the key to a PC-side action (kinds 8..11), reusing the row of an
    // identical action or one no key refers to; see ProfileDatabase.
    OtherKeySave SaveOther(const KeyAction& action, const Text& description, const Text& parameter);
    // A record of type 0 when the id has no row.
    KeyOtherData OtherData(int32_t id);

private:
    ProfileDatabase& db_;
};
