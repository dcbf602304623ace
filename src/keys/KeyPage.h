#pragma once

#include "shell/PageModule.h"
#include "store/ProfileRecords.h"

#include <functional>
#include <memory>

class KeyboardCtrl;
class KeyFuncControl;
class MenuWnd;

// The key page: the keyboard picture and the function picker under it. A
// click selects a key; a picked function, or a command of the key's menu
// (restore default, macro, shortcut, program, web page, text, profile switch,
// disable), becomes the key's assignment in the
// current profile at once, its mark and tip follow, and the key map goes to
// the keyboard (task 6, run by the profile page).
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
    void DeclareRoutes(RouteTable& routes) override;
    void Build() override;
    void Place(int width, int height) override;
    void RefreshTexts() override;

    // Replace the message boxes and the dialog (tests answer them).
    void SetNotice(Notice notice) { notice_ = std::move(notice); }
    void SetKeyDialog(KeyDialog dialog) { dialog_ = std::move(dialog); }

    // Stores the record for the selected key of the current profile and
    // layer, shows the outcome on the picture and the picker, and uploads.
    void SaveAssignment(KeyAction record);

    void OnKeyClick();
    void OnKeyRightClick(int x, int y);
    void OnMenuCommand(int command);
    void OnFunctionPicked();

private:
    KeyboardCtrl* Picture() const;
    KeyFuncControl* Picker() const;
    void FillPicker();
    void Tell(int messageText, int captionText);
    void ClearPickerMark();
    void MarkPickerItem(const KeyAction& action);
    void Upload();
    bool HasOtherProfile(int32_t current) const;

    Notice notice_;
    KeyDialog dialog_;
    std::unique_ptr<MenuWnd> menu_;
};
