#pragma once

#include "base/Text.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class ProfileDatabase;

inline constexpr size_t kMaxProfiles = 200;
// New databases start with this many profiles, the first one active.
inline constexpr int kFirstStartProfiles = 3;

// One entry of the profile list: the name as shown and the profile id.
struct ProfileItem {
    int32_t id = 0;
    Text name;
};

struct ProfileList {
    std::vector<ProfileItem> items;
    int32_t current = 0; // the active profile, 0 when the list is empty
    int selected = -1;   // its item
};

enum class AddStatus { Added, TooMany, Failed };
struct AddedProfile {
    AddStatus status = AddStatus::Failed;
    int32_t id = 0;
    Text name;
};

enum class RenameStatus {
    Renamed,
    ForbiddenWord, // refused; the stored name is shown again
    Empty,         // refused; the stored name is shown again
    Failed,        // not stored; the stored name is shown again
};
struct RenamedProfile {
    RenameStatus status = RenameStatus::Failed;
    Text shown; // the text the list shows afterwards
};

// The rules of the profile list over the profile database, without the list
// control: the page mirrors the items and asks the model for each change.
// Names are shown through DisplayProfileName (store) with the language and base word
// the model was given last.
class ProfileModel {
public:
    explicit ProfileModel(ProfileDatabase& db) : db_(db) {}

    // languageId and baseText (the default name's base word) of the interface.
    void SetLanguage(int32_t languageId, TextView baseText);

    // Reads the profiles; a database without any gets "<base> 1" to "<base> 3"
    // (the settings rows seeded after the first), the first active. The active
    // profile becomes current; when none of the listed is active, the first
    // one is made active and current.
    ProfileList Load();

    // Adds "<base> n" with the first free n among the shown names; refused at
    // kMaxProfiles. The new profile becomes the active one, since its keys are
    // what the keyboard gets next.
    AddedProfile Add(std::span<const Text> shownNames);

    // Whether the delete command may run: two profiles at least, one selected,
    // and a keyboard to take the next profile's keys.
    static bool CanDelete(size_t itemCount, int selected, bool keyboardConnected);
    bool Delete(int32_t id);
    // The item the list selects after item deletedIndex went, among remaining:
    // the one before it, or the new first item when the first was deleted.
    static int SelectionAfterDelete(int deletedIndex, size_t remaining);

    RenamedProfile Rename(int32_t id, TextView text);

    // Makes the profile active in the database.
    bool Activate(int32_t id);
    void ResetKeys(int32_t id);

    Text Shown(TextView stored) const;

private:
    Text StoredShown(int32_t id);

    ProfileDatabase& db_;
    int32_t languageId_ = 1033;
    Text baseText_ = u"Profile";
};
