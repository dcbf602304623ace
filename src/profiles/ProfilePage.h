#pragma once

#include "base/Text.h"
#include "keys/KeyTip.h"
#include "keys/OtherAction.h"
#include "platform/TextPaster.h"
#include "profiles/ProfileFile.h"
#include "profiles/ProfileModel.h"
#include "shell/PageModule.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class DListBox;

// A key of the current profile as the key picture marks it.
struct KeyMark {
    int32_t keyCode = 0;
    std::optional<KeyTipContent> tip; // none: marked without a tip
    Text title;                       // the tip's title text
};

// The profile list of the key page and its buttons: loading (and creating the
// first profiles), switching, adding, deleting, renaming in place and
// clearing a profile's keys, each change uploaded to the keyboard (task 6,
// which this module runs). It also carries out the PC-side key actions the
// keyboard reports (message 0x0444).
class ProfilePage final : public PageModule {
public:
    // A question or notice: message and caption text ids, style 0 or 4;
    // returns 2 for the second button or a box closed without an answer.
    using Prompt = std::function<int(int messageText, int captionText, int32_t style)>;
    // The file to write (save) or to read (an existing one); empty when
    // cancelled. filter is a name filter such as "Profile (*.xml)".
    using FileChoice = std::function<Text(bool save, const Text& filter)>;

    // paster types the texts of paste actions; null for the desktop's own.
    explicit ProfilePage(PageContext& context, std::unique_ptr<TextPaster> paster = nullptr);
    ~ProfilePage() override;

    std::string Name() const override { return "profiles"; }
    void Link(PageLinks& links) override;
    void DeclareRoutes(RouteTable& routes) override;
    void RegisterTasks(TaskTable& tasks) override;
    void Build() override;
    void Place(int width, int height) override;
    void RefreshTexts() override;

    // Replaces the message boxes (tests answer them).
    void SetPrompt(Prompt prompt) { prompt_ = std::move(prompt); }
    // Replaces the file dialogs (tests choose the files).
    void SetFileChoice(FileChoice choice) { chooseFile_ = std::move(choice); }

    void LoadProfileList();
    void ShowProfileKeys(int32_t profile);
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

    // The keys ShowProfileKeys marked last, in the order they were read.
    std::vector<KeyMark> Marks() const;

    // For callers outside the window. Choosing a profile does what a click on
    // it in the list does (made active and current, its keys shown and
    // uploaded) and returns once the upload is queued: an upload that waits
    // already takes this profile, so the last choice wins.
    void ChooseProfile(int32_t id);
    // The import button's work on a file, without its dialogs: the new
    // profile is listed, made current and uploaded as ChooseProfile does.
    ImportedProfile ImportProfileFrom(TextView path);
    // A stored profile name as the list shows it.
    Text ShownName(TextView stored) const { return model_.Shown(stored); }

private:
    class DesktopActions;

    DListBox* List() const;
    int Ask(int messageText, int captionText, int32_t style);
    // The desktop's plain message box, not the skinned one.
    void Notice(int messageText, int captionText);
    Text ChooseFile(bool save, const Text& filter);
    std::vector<Text> ShownNames() const;
    // The current profile becomes id; its keys are shown and uploaded.
    void MakeCurrentAndUpload(int32_t id);
    void SelectItemOf(int32_t id);
    void SetCurrent(int32_t id);
    void UploadKeyMapTask();

    ProfileModel model_;
    Prompt prompt_;
    FileChoice chooseFile_;
    std::unique_ptr<DesktopActions> actions_;
    std::unique_ptr<OtherActionRunner> runner_;
    mutable std::mutex marksLock_;
    std::vector<KeyMark> marks_;
};
