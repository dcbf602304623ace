/*
 * Implements the focus-following rules. ReadFollowingProfiles turns the store's profile list into
 * profiles with parsed application ids. FocusFollowing holds those profiles, the program's own
 * ids, the enabled flag and at most one pending focused application. Focused records the latest
 * focus change unless following is off or the window is the program's own. Settled consumes that
 * pending change and picks the first profile that lists the application, or else the active one.
 * It returns that profile only when it differs from the current profile.
 */
#include "profiles/FocusFollowing.h"

#include "profiles/AppIds.h"
#include "store/ProfileDatabase.h"

#include <algorithm>

std::vector<FollowingProfile> ReadFollowingProfiles(ProfileDatabase& db)
{
    std::vector<ProfileInfo> infos;
    db.ListProfiles(infos);
    std::vector<FollowingProfile> profiles;
    profiles.reserve(infos.size());
    for (const ProfileInfo& info : infos)
        profiles.push_back({info.profile, ParseAppIds(info.app)});
    return profiles;
}

void FocusFollowing::SetProfiles(std::vector<FollowingProfile> profiles)
{
    profiles_ = std::move(profiles);
}

bool FocusFollowing::AnyListed() const
{
    return std::any_of(profiles_.begin(), profiles_.end(),
                       [](const FollowingProfile& profile) { return !profile.apps.empty(); });
}

void FocusFollowing::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    // Turning following off drops a waiting change, so a settle timer that still fires gets 0 from
    // Settled.
    if (!enabled)
        pending_.reset();
}

int32_t FocusFollowing::FirstListing(std::string_view id) const
{
    for (const FollowingProfile& profile : profiles_) {
        for (const std::string& app : profile.apps) {
            if (SameAppId(app, id))
                return profile.profile;
        }
    }
    return 0;
}

int32_t FocusFollowing::ListingProfile(const FocusedApplication& application) const
{
    // List order decides, not the order of the window's ids.
    for (const FollowingProfile& profile : profiles_) {
        for (const std::string& app : profile.apps) {
            for (const std::string& id : application.ids) {
                if (SameAppId(app, id))
                    return profile.profile;
            }
        }
    }
    return 0;
}

bool FocusFollowing::IsOwn(const FocusedApplication& application) const
{
    for (const std::string& id : application.ids) {
        for (const std::string& own : ownIds_) {
            if (SameAppId(id, own))
                return true;
        }
    }
    return false;
}

bool FocusFollowing::Focused(const FocusedApplication& application)
{
    // An own window leaves pending_ untouched, so a change that was waiting before it still
    // settles.
    if (!enabled_ || IsOwn(application))
        return false;
    pending_ = application;
    return true;
}

int32_t FocusFollowing::Settled(int32_t current, int32_t active)
{
    if (!pending_ || !enabled_)
        return 0;
    // The change is copied and cleared before the lookup, so each focus change is answered by at
    // most one Settled call.
    const FocusedApplication focused = *pending_;
    pending_.reset();
    const int32_t listing = ListingProfile(focused);
    const int32_t target = listing != 0 ? listing : active;
    // Example: the application is listed by profile 4 and current is 2, so 4 is returned; an
    // unlisted application with active 1 and current 1 gives target 1, equal to current, so 0 is
    // returned.
    return target > 0 && target != current ? target : 0;
}
