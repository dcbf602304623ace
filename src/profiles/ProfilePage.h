#pragma once

#include "base/Text.h"
#include "keys/OtherAction.h"
#include "platform/DesktopNotice.h"
#include "platform/TextPaster.h"
#include "profiles/ProfileFile.h"
#include "profiles/ProfileModel.h"
#include "pagekit/PageModule.h"

#include <functional>
#include <memory>
#include <vector>

class DListBox;

// The profile list of the key page and its buttons: loading (and creating the
// first profiles), switching, adding, deleting, renaming in place and
// clearing a profile's keys, each change shown on the key picture and
// uploaded to the keyboard by the key map's owner (the showProfileKeys link
// and task 6). It also carries out the PC-side key actions the
// keyboard reports (message 0x0444).
class ProfilePage final : public PageModule {
public:
    // A question or notice: message and caption text ids, style 0 or 4;
    // returns 2 for the second button or a box closed without an answer.
    using Prompt = std::function<int(int messageText, int captionText, int32_t style)>;
    // The file to write (save) or to read (an existing one); empty when
    // cancelled. filter is a name filter such as "Profile (*.xml)".
    using FileChoice = std::function<Text(bool save, const Text& filter)>;

    // paster types the texts of paste actions and notice tells the user when
    // one waits on the clipboard; null for the desktop's own.
    explicit ProfilePage(PageContext& context, std::unique_ptr<TextPaster> paster = nullptr,
                         std::unique_ptr<DesktopNotice> notice = nullptr);
    ~ProfilePage() override;

    std::string Name() const override { return "profiles"; }
    void Link(PageLinks& links) override;
    void DeclareRoutes(RouteTable& routes) override;
    void Build() override;
    void Place(int width, int height) override;
    void RefreshTexts() override;
    bool AwaitsDesktop() const override;

    // Replaces the message boxes (tests answer them).
    void SetPrompt(Prompt prompt) { prompt_ = std::move(prompt); }
    // Replaces the file dialogs (tests choose the files).
    void SetFileChoice(FileChoice choice) { chooseFile_ = std::move(choice); }

    void LoadProfileList();
    void SelectProfile();
    void AddProfileEntry();
    void DeleteProfileEntry();
    void StartRename();
    void EndRename();
    void ResetProfileKeys();
    void RunOtherAction(int32_t id);
    // The selected profile to a file; a file's profile and macros as a new
    // profile, made current and uploaded.
    void ExportProfileEntry();
    void ImportProfileEntry();
    // The same without the list and the file dialogs, for callers outside
    // the window: the profile id under its shown name to path, and the
    // profile of the file at path, listed, made current and uploaded.
    bool ExportProfileTo(int32_t id, const Text& shownName, const Text& path);
    ImportedProfile ImportProfileFrom(TextView path, bool fromWindow = false);
    // The profile becomes the active and current one; its keys are shown and
    // uploaded. False for an id the list does not hold.
    bool ActivateProfile(int32_t id);
    // Choosing a profile from outside the window does what a click on it in
    // the list does and returns once the upload is queued, without the wait
    // dialog: an upload that waits already takes this profile.
    void ChooseProfile(int32_t id);
    // The focused application's profile: selected, made current and
    // uploaded without the wait dialog, not made active.
    void FollowProfile(int32_t id);
    // A stored profile name as the list shows it.
    Text ShownName(TextView stored) const { return model_.Shown(stored); }

private:
    class DesktopActions;

    DListBox* List() const;
    int Ask(int messageText, int captionText, int32_t style);
    // The desktop's plain message box, not the skinned one.
    void Notice(int messageText, int captionText);
    Text ChooseFile(bool save, const Text& filter);
    // The current profile becomes id; its keys are shown and uploaded, with
    // the wait dialog when the window asked for it.
    void MakeCurrentAndUpload(int32_t id, bool fromWindow);
    void SelectItemOf(int32_t id);
    void SetCurrent(int32_t id);
    // The current profile's keys on the key picture.
    void ShowCurrentKeys();

    ProfileModel model_;
    Prompt prompt_;
    FileChoice chooseFile_;
    std::unique_ptr<DesktopActions> actions_;
    std::unique_ptr<OtherActionRunner> runner_;
};
