/*
 * ProfileModel turns the stored profiles into the list the page shows, and it carries out add,
 * delete, rename, activate and key reset against the ProfileDatabase. SetLanguage comes first: its
 * language and base text feed the shown names through DisplayProfileName and also name the new
 * profiles. Load also repairs the store. A store with no profiles gets the first-start profiles
 * and default settings, and an active mark that matches no listed profile moves to the first one.
 */
#include "profiles/ProfileModel.h"

#include "base/Format.h"
#include "base/Trace.h"
#include "store/RecordNames.h"
#include "store/DisplayName.h"
#include "store/ProfileDatabase.h"

#include <algorithm>

void ProfileModel::SetLanguage(int32_t languageId, TextView baseText)
{
    languageId_ = languageId;
    baseText_ = Text(baseText);
}

Text ProfileModel::Shown(TextView stored) const
{
    return DisplayProfileName(stored, languageId_, baseText_);
}

ProfileList ProfileModel::Load()
{
    std::vector<ProfileInfo> profiles;
    // A count below one means a first start. With base text B, the profiles "B 1", "B 2" and so on
    // up to kFirstStartProfiles are created, and the default settings are seeded once, right after
    // the first profile is stored.
    if (db_.ListProfiles(profiles) < 1) {
        int32_t first = 0;
        for (int n = 1; n <= kFirstStartProfiles; ++n) {
            const int id = db_.AddProfile({0, FormatText(u"%s %d", baseText_, n), 0, Text(), 0});
            if (n == 1 && id > 0) {
                first = id;
                db_.SeedDefaultSettings();
            }
        }
        // If the first insert failed, no profile is marked here; the check below then picks the
        // first listed one.
        if (first > 0)
            db_.SetActiveProfile(first);
        db_.ListProfiles(profiles);
    }

    ProfileList list;
    list.items.reserve(profiles.size());
    for (const ProfileInfo& info : profiles)
        list.items.push_back({info.profile, Shown(info.name)});

    const int32_t active = db_.GetActiveProfile();
    auto found = std::find_if(list.items.begin(), list.items.end(),
                              [active](const ProfileItem& item) { return item.id == active; });
    if (found == list.items.end() && !list.items.empty()) {
        // The active profile was deleted (or the mark lost): the first one
        // takes its place, so keys are never shown for a profile that is gone.
        Trace("profiles", "active profile %d is not listed, %d takes its place", active, list.items.front().id);
        found = list.items.begin();
        db_.SetActiveProfile(found->id);
    }
    if (found != list.items.end()) {
        list.current = found->id;
        // current is a profile id, while selected is that profile's index in the list.
        list.selected = static_cast<int>(found - list.items.begin());
    }
    return list;
}

AddedProfile ProfileModel::Add(std::span<const Text> shownNames)
{
    AddedProfile added;
    // The limit is checked against the shown names, so the caller's list decides the count.
    if (shownNames.size() >= kMaxProfiles) {
        added.status = AddStatus::TooMany;
        return added;
    }
    added.name = MakeUniqueName(baseText_, shownNames);
    added.id = db_.AddProfile({0, added.name, 0, Text(), 0});
    if (added.id <= 0) {
        Trace("profiles", "profile \"%s\" could not be stored", TextToUtf8(added.name).c_str());
        added.status = AddStatus::Failed;
        // A failed insert reports id 0, so callers never see the negative value.
        added.id = 0;
        return added;
    }
    db_.SetActiveProfile(added.id);
    added.status = AddStatus::Added;
    return added;
}

// Deleting needs at least two profiles, a selection in range and a connected keyboard, so the last
// remaining profile can never be deleted.
bool ProfileModel::CanDelete(size_t itemCount, int selected, bool keyboardConnected)
{
    return itemCount >= 2 && selected >= 0 && static_cast<size_t>(selected) < itemCount && keyboardConnected;
}

bool ProfileModel::Delete(int32_t id)
{
    if (db_.DeleteProfile(id))
        return true;
    Trace("profiles", "profile %d could not be deleted", id);
    return false;
}

// Example: deleting index 0 of 3 leaves 2 and selects 0; deleting index 2 leaves 2 and selects 1,
// the row above it.
int ProfileModel::SelectionAfterDelete(int deletedIndex, size_t remaining)
{
    if (remaining == 0)
        return -1;
    const int last = static_cast<int>(remaining) - 1;
    return std::clamp(deletedIndex - 1, 0, last);
}

Text ProfileModel::StoredShown(int32_t id)
{
    Text stored;
    db_.GetProfileName(id, stored);
    return Shown(stored);
}

RenamedProfile ProfileModel::Rename(int32_t id, TextView text)
{
    RenamedProfile renamed;
    // The forbidden-word check runs before the empty check. Both refusals and a failed store fall
    // through to show the stored name again.
    if (ContainsForbiddenWord(text)) {
        renamed.status = RenameStatus::ForbiddenWord;
    } else if (text.empty()) {
        renamed.status = RenameStatus::Empty;
    } else if (db_.RenameProfile(id, Text(text))) {
        renamed.status = RenameStatus::Renamed;
        // The shown name is built from the given text without reading the store again.
        renamed.shown = Shown(text);
        return renamed;
    } else {
        // The list would otherwise show a name that was never stored.
        Trace("profiles", "profile %d could not be renamed", id);
        renamed.status = RenameStatus::Failed;
    }
    renamed.shown = StoredShown(id);
    return renamed;
}

bool ProfileModel::Activate(int32_t id)
{
    return db_.SetActiveProfile(id);
}

void ProfileModel::ResetKeys(int32_t id)
{
    db_.ClearProfileKeyActions(id);
}
