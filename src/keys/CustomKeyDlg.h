#pragma once

#include "base/Text.h"
#include "ui/MDialog.h"

#include <cstdint>
#include <string>
#include <vector>

class ProfileDatabase;
class TextCatalogue;

// The small modal dialog that puts an action of its mode on one key, the key's
// label beside the mode's editor: a list of macros (mode 3) or built-in
// shortcuts (7); a program (8) from the desktop's applications or any
// executable file chosen with Browse; a web address (9); a text of several
// lines (10); another profile to switch to (11). OK stores the assignment and
// ends with result 1, or says in a message box why it cannot; the close
// button and closing the window store nothing.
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

    // The editors of the PC-side actions.
    static constexpr int kFieldCaption = 39;
    static constexpr int kBrowseButton = 40;
    static constexpr int kAddressEdit = 41;
    static constexpr int kTextArea = 42;
    static constexpr int kProgramIcon = 43;

    static constexpr int32_t kMacroMode = 3;
    static constexpr int32_t kShortcutMode = 7;
    static constexpr int32_t kProgramMode = 8;
    static constexpr int32_t kWebMode = 9;
    static constexpr int32_t kTextMode = 10;
    static constexpr int32_t kProfileMode = 11;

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

    // Where the program list comes from; the desktop's data folders unless set
    // before the dialog is created.
    void SetDataFolders(std::vector<std::string> folders) { dataFolders_ = std::move(folders); }

private:
    struct Program {
        Text name;
        Text path;
        Text icon;
    };

    void CreateActionEditors(int width);
    void FillChoices();
    void FillPrograms();
    void FillProfiles();
    void BrowseProgram();
    void ShowProgramIcon();
    void Apply();
    void ApplyAction();
    void Refuse(int messageText);

    ProfileDatabase& profiles_;
    const TextCatalogue& texts_;
    int32_t languageId_;
    int32_t keyCode_;
    int32_t profile_;
    int32_t mode_;
    std::vector<std::string> dataFolders_;
    std::vector<Program> programs_;
};
