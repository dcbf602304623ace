#pragma once

#include "base/Text.h"
#include "ui/MDialog.h"

#include <cstdint>

class ProfileDatabase;
class TextCatalogue;

// The small modal dialog that puts a macro (mode 3) or a built-in shortcut
// (mode 7) on one key: the key's label beside a list of the mode's choices.
// OK stores the assignment and ends with result 1; the close button and
// closing the window store nothing.
class CustomKeyDlg : public MDialog {
public:
    static constexpr char16_t kWindowTitle[] = u"CustomKeyDlg";
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 280;

    static constexpr int kTitleBar = 30;
    static constexpr int kTitle = 31;
    static constexpr int kCloseButton = 32;
    static constexpr int kKeyFrame = 33;
    static constexpr int kKeyLabel = 34;
    static constexpr int kKindCaption = 35;
    static constexpr int kKindList = 36;
    static constexpr int kChoiceList = 37;
    static constexpr int kOkButton = 44;
    // Between the key and the choice: the key becomes the choice.
    static constexpr int kArrow = 38;

    static constexpr int32_t kMacroMode = 3;
    static constexpr int32_t kShortcutMode = 7;

    // languageId decides how default macro names are shown (and stored).
    CustomKeyDlg(ProfileDatabase& profiles, const TextCatalogue& texts, int32_t languageId, int32_t keyCode,
                 int32_t profile, int32_t mode);

    // Creates the dialog over owner, centred on it, and runs it modally;
    // kModalOk when an assignment was stored.
    static int Run(MWindow& owner, ProfileDatabase& profiles, const TextCatalogue& texts, int32_t languageId,
                   int32_t keyCode, int32_t profile, int32_t mode);
    // The custom key dialog that is open, or null.
    static CustomKeyDlg* FindOpen();

    bool OnInitDialog() override;
    void InitUI() override;
    LResult OnMessage(int id, int code, WParam wParam, LParam lParam) override;

private:
    void FillChoices();
    void Apply();

    ProfileDatabase& profiles_;
    const TextCatalogue& texts_;
    int32_t languageId_;
    int32_t keyCode_;
    int32_t profile_;
    int32_t mode_;
};
