#pragma once

#include "pagekit/PageModule.h"
#include "platform/FocusSource.h"
#include "profiles/AppIds.h"
#include "profiles/FocusFollowing.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTimer;
class SettingsStore;
struct DesktopEntry;

// Profiles that follow the focused application: the selected profile's
// list of applications below the profile list (picked from the applications
// that have windows, or typed as an id), the setting that turns following
// off, a summary of which profile follows which application, and the
// following itself. The sources report focus changes; after the settle time
// the profile of the focused application becomes current through the
// profile page (linked followProfile), which uploads its key map through
// the same worker task as a choice in the list.
class FocusFollowPage final : public PageModule {
public:
    // A notice: message and caption text ids.
    using Notice = std::function<void(int messageText, int captionText)>;

    // ownIds: the program's own window ids, whose focus changes nothing.
    FocusFollowPage(PageContext& context, SettingsStore& settings, std::vector<FocusSourcePtr> sources,
                    std::vector<std::string> ownIds);
    ~FocusFollowPage() override;

    std::string Name() const override { return "focus"; }
    void Link(PageLinks& links) override;
    void DeclareRoutes(RouteTable& routes) override;
    void Build() override;
    void Place(int width, int height) override;
    void RefreshTexts() override;
    void Start() override;
    void Stop() override;
    void OnPageShown(int pageItem) override;

    // Replaces the message box (tests answer it).
    void SetNotice(Notice notice) { notice_ = std::move(notice); }

    // A focus change from any source, the desktop's D-Bus call included.
    void ApplicationFocused(const FocusedApplication& application);
    // The id to the selected profile's list; told to the user when refused.
    AppIdCheck AddApp(const std::string& id);
    void RemoveSelectedApp();
    void SetFollowing(bool on);
    // The selected profile's applications, the summary and the choices.
    void ShowProfileApps();
    // The applications that have windows now, into the choice box.
    void FillOpenApplications();

    const FocusFollowing& Following() const { return following_; }
    // The sources that started (for the settings page and traces).
    std::vector<std::string> RunningSources() const;

private:
    struct Source;

    int32_t SelectedProfile() const;
    void Settled();
    void ReloadProfiles();
    Text AppLabel(const std::string& id) const;
    void ShowChosenIcon();
    const std::vector<DesktopEntry>& Entries();
    void Tell(AppIdCheck check);

    SettingsStore& settings_;
    std::vector<std::unique_ptr<Source>> sources_;
    FocusFollowing following_;
    std::unique_ptr<QTimer> settle_;
    Notice notice_;
    std::vector<std::string> openApps_;
    std::unique_ptr<std::vector<DesktopEntry>> entries_;
};
