#pragma once

#include "platform/FocusSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ProfileDatabase;

// One profile with the application ids it lists.
struct FollowingProfile {
    int32_t profile = 0;
    std::vector<std::string> apps;
    bool operator==(const FollowingProfile&) const = default;
};

// The profiles in list order (the store's order), with their stored ids.
std::vector<FollowingProfile> ReadFollowingProfiles(ProfileDatabase& db);

// The rules of profiles that follow the focused application, without time
// and without the keyboard. The owner reports focus changes, waits the
// settle time after the last one (kSettleMs, restarted by every change) and
// then asks Settled which profile to make current; that switch makes the
// profile current and uploads its key map, it does not make it active.
class FocusFollowing {
public:
    static constexpr int kSettleMs = 300;

    void SetProfiles(std::vector<FollowingProfile> profiles);
    const std::vector<FollowingProfile>& Profiles() const { return profiles_; }
    // True when at least one profile lists an application.
    bool AnyListed() const;

    // Ids of the program's own windows: focusing them changes nothing, so
    // the user can edit the profile that follows the application left.
    void SetOwnIds(std::vector<std::string> ids) { ownIds_ = std::move(ids); }
    bool IsOwn(const FocusedApplication& application) const;

    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }

    // The first profile in list order that lists one of the application's
    // ids; 0 for none (also for an application without ids).
    int32_t ListingProfile(const FocusedApplication& application) const;
    // The first profile in list order that lists the id; an id in two
    // profiles follows the first one only.
    int32_t FirstListing(std::string_view id) const;

    // A focus change. True when the owner (re)starts the settle time; false
    // when it changes nothing (following off, one of the program's windows).
    bool Focused(const FocusedApplication& application);
    // The settle time has passed since the last change: the profile to make
    // current, or 0 when nothing is to be sent (no change waits, or the
    // profile is current already). An unlisted application brings the
    // active profile back.
    int32_t Settled(int32_t current, int32_t active);
    // A source went away: what it reported last no longer counts.
    void Forget() { pending_.reset(); }

private:
    std::vector<FollowingProfile> profiles_;
    std::vector<std::string> ownIds_;
    std::optional<FocusedApplication> pending_;
    bool enabled_ = true;
};
