#pragma once

#include "base/Text.h"
#include "keys/KeyTip.h"
#include "pagekit/PageModule.h"
#include "store/ProfileRecords.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class KeyboardCtrl;
class KeyFuncControl;
class MenuWnd;

// A key of the current profile as the key picture marks it.
struct KeyMark {
    int32_t keyCode = 0;
    std::optional<KeyTipContent> tip; // none: marked without a tip
    Text title;                       // the tip's title text
};

// The key page and the home of the key map: the keyboard picture and the
// function picker under it. A click selects a key; a picked function, or a
// command of the key's menu (restore default, macro, shortcut, program, web
// page, text, profile switch, disable), becomes the key's assignment in the
// current profile at once, its mark and tip follow, and the key map goes to
// the keyboard (task 6, which this module runs for every page that changes
// keys).
class KeyPage final : public PageModule {
public:
    // A notice: message and caption text ids.
    using Notice = std::function<void(int messageText, int captionText)>;
    // Runs the custom key dialog for (key, profile, mode: the kind it
    // assigns, 3 or 7..11); 1 when it stored an assignment.
    using KeyDialog = std::function<int(int32_t keyCode, int32_t profile, int32_t mode)>;

    explicit KeyPage(PageContext& context);
    ~KeyPage() override;

    std::string Name() const override { return "keys"; }
    std::optional<PageTab> Tab() const override;
    void Link(PageLinks& links) override;
    void DeclareRoutes(RouteTable& routes) override;
    void RegisterTasks(TaskTable& tasks) override;
    void Build() override;
    void Place(int width, int height) override;
    void RefreshTexts() override;

    // Replace the message boxes and the dialog (tests answer them).
    void SetNotice(Notice notice) { notice_ = std::move(notice); }
    void SetKeyDialog(KeyDialog dialog) { dialog_ = std::move(dialog); }

    // Stores the record for the selected key of the current profile and
    // layer, shows the outcome on the picture and the picker, and uploads.
    void SaveAssignment(KeyAction record);

    // A click on the picture selected key (KeyboardCtrl::kNoKey: beside the
    // keys); a right click opens the key's menu at (x, y) in the picture.
    void OnKeyClick(uint32_t key);
    void OnKeyRightClick(uint32_t key, int x, int y);
    void OnMenuCommand(int command);
    void OnFunctionPicked(const KeyAction& picked);

    // Marks the keys of the profile (in the selection's Fn layer) on the
    // picture with their tips.
    void ShowProfileKeys(int32_t profile);
    // The keys ShowProfileKeys marked last, in the order they were read.
    std::vector<KeyMark> Marks() const;

private:
    KeyboardCtrl* Picture() const;
    KeyFuncControl* Picker() const;
    void FillPicker();
    void Tell(int messageText, int captionText);
    void ClearPickerMark();
    void MarkPickerItem(const KeyAction& action);
    // The clicked key becomes the selected one; false when it is none.
    bool SelectKey(uint32_t key);
    void Upload();
    void UploadKeyMapTask();
    bool HasOtherProfile(int32_t current) const;

    Notice notice_;
    KeyDialog dialog_;
    std::unique_ptr<MenuWnd> menu_;
    mutable std::mutex marksLock_;
    std::vector<KeyMark> marks_;
};
