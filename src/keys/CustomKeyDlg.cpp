#include "keys/CustomKeyDlg.h"

#include "keys/KeyActions.h"
#include "keys/KeyNames.h"
#include "shell/CUIMessageBox.h"
#include "store/DisplayName.h"
#include "shell/TextCatalogue.h"
#include "store/ProfileDatabase.h"
#include "ui/CArea.h"
#include "ui/CImageButton.h"
#include "ui/MButton.h"
#include "ui/MComboBox.h"
#include "ui/MText.h"
#include "ui/UiCall.h"

namespace {

constexpr int kTextClose = 2;
constexpr int kTextOk = 22;
constexpr int kTextKind = 204;
constexpr int kTextMacro = 206;
constexpr int kTextShortcut = 209;
constexpr int kTextMacroEmpty = 293;
constexpr int kTextMacroBase = 331;
constexpr int kTextFirstShortcut = 701;
constexpr int kShortcuts = 15;

} // namespace

CustomKeyDlg::CustomKeyDlg(ProfileDatabase& profiles, const TextCatalogue& texts, int32_t languageId,
                           int32_t keyCode, int32_t profile, int32_t mode)
    : profiles_(profiles), texts_(texts), languageId_(languageId), keyCode_(keyCode), profile_(profile),
      mode_(mode == kShortcutMode ? kShortcutMode : kMacroMode)
{
    LoadBKImage(u"bk_prompt.png");
    SetBackMode(1, 30);
}

int CustomKeyDlg::Run(MWindow& owner, ProfileDatabase& profiles, const TextCatalogue& texts, int32_t languageId,
                      int32_t keyCode, int32_t profile, int32_t mode)
{
    return UiCall([&] {
        CustomKeyDlg dialog(profiles, texts, languageId, keyCode, profile, mode);
        if (!dialog.Create(&owner, kWindowTitle, 0, 0, kWidth, kHeight))
            return kModalCancel;
        dialog.CenterWindow();
        const int result = dialog.ShowModal();
        dialog.DestroyDialog();
        return result == kModalOk ? kModalOk : kModalCancel;
    });
}

CustomKeyDlg* CustomKeyDlg::FindOpen()
{
    return UiCall([] {
        auto* dialog = dynamic_cast<CustomKeyDlg*>(MWindow::FindByTitle(kWindowTitle));
        return dialog && dialog->IsWindowVisible() ? dialog : nullptr;
    });
}

void CustomKeyDlg::InitUI()
{
    const int w = GetClientWidth();
    const int h = GetClientHeight();
    const Text modeText = texts_.LoadText(mode_ == kMacroMode ? kTextMacro : kTextShortcut);

    if (auto* bar = dynamic_cast<CArea*>(CreateArea(CArea::kClassName, kTitleBar, {1, 1, w - 1, 51}, {})))
        bar->SetTransparent(100, 100, MakeRgb(55, 55, 55) & 0xFFFFFF);
    if (auto* title = CreateControl<MText>(kTitle, {w / 2 - 100, 1, w / 2 + 100, 51}, modeText)) {
        title->SetFontSize(16);
        title->SetBold(true);
        title->SetAlignment(MControlFont::kAlignCenter);
        title->SetVAlignment(MControlFont::kVAlignCenter);
    }
    if (auto* close = CreateControl<CImageButton>(kCloseButton, {w - 40, 15, w - 20, 35})) {
        close->SetImage(u"sysbtn_close.png", 4);
        close->SetTooltip(texts_.LoadText(kTextClose));
    }
    if (auto* frame = dynamic_cast<CArea*>(CreateArea(CArea::kClassName, kKeyFrame, {50, 130, 170, 198}, {})))
        frame->SetTransparent(30, 80, MakeRgb(0, 180, 255) & 0xFFFFFF);
    if (auto* label = CreateControl<MText>(kKeyLabel, {50, 130, 170, 198}, Text(UsageLabel(keyCode_)))) {
        label->SetFontSize(20);
        label->SetBold(true);
        label->SetAlignment(MControlFont::kAlignCenter);
        label->SetVAlignment(MControlFont::kVAlignCenter);
    }
    if (auto* arrow = CreateControl<MText>(kArrow, {170, 130, 200, 198}, u"\u2192")) {
        arrow->SetFontSize(20);
        arrow->SetAlignment(MControlFont::kAlignCenter);
        arrow->SetVAlignment(MControlFont::kVAlignCenter);
    }
    CreateControl<MText>(kKindCaption, {}, texts_.LoadText(kTextKind));
    if (auto* kind = CreateControl<MComboBox>(kKindList, {})) {
        kind->SetImage(u"img_combobox.png", 4);
        kind->AddString(modeText, mode_);
        kind->SetCurSel(0);
    }
    if (auto* choices = CreateControl<MComboBox>(kChoiceList, {200, 147, 400, 177}))
        choices->SetImage(u"img_combobox.png", 4);
    if (auto* ok = CreateControl<MButton>(kOkButton, {w - 150, h - 40, w - 50, h - 10}, texts_.LoadText(kTextOk))) {
        ok->SetImage(u"btn_apply.png", 4);
        ok->SetFontSize(14);
    }
}

bool CustomKeyDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    FillChoices();
    return true;
}

void CustomKeyDlg::FillChoices()
{
    auto* choices = FindControl<MComboBox>(kChoiceList);
    if (!choices)
        return;
    choices->DeleteAllItems();
    if (mode_ == kMacroMode) {
        std::vector<MacroInfo> macros;
        profiles_.ListMacros(macros);
        const Text base = texts_.LoadText(kTextMacroBase);
        for (const MacroInfo& macro : macros)
            choices->AddString(DisplayMacroName(macro.name, languageId_, base), macro.macro_id);
    } else {
        for (int n = 1; n <= kShortcuts; ++n)
            choices->AddString(texts_.LoadText(kTextFirstShortcut - 1 + n), n);
    }
    choices->SetCurSel(0);
}

void CustomKeyDlg::Apply()
{
    auto* kind = FindControl<MComboBox>(kKindList);
    auto* choices = FindControl<MComboBox>(kChoiceList);
    if (!kind || !choices)
        return;
    const auto type = static_cast<int32_t>(kind->GetCurData());
    const int chosen = choices->GetCurSel();
    const auto value = chosen < 0 ? 0 : static_cast<int32_t>(choices->GetCurData());
    // A macro without steps would give the key nothing to play; an empty list
    // ends here too.
    if (type == kMacroMode && (chosen < 0 || profiles_.CountMacroRecords(value) <= 0)) {
        ShowMessageBox(this, texts_.LoadText(kTextMacroEmpty), texts_.LoadText(kTextMacro),
                       CUIMessageBox::kStyleOneButton, texts_);
        return;
    }
    if (chosen < 0)
        return;
    KeyAction action;
    action.profile = profile_;
    action.fn_layer = 0;
    action.key_code = keyCode_;
    action.macro_type = type;
    action.macro_value = value;
    action.macro_desc = choices->GetItemText(chosen);
    KeyActions(profiles_).Save(action);
    DoOK();
}

LResult CustomKeyDlg::OnMessage(int id, int code, WParam, LParam)
{
    if (code != kNotifyClick)
        return 0;
    if (id == kCloseButton) {
        DoCancel();
        return 1;
    }
    if (id == kOkButton) {
        Apply();
        return 1;
    }
    return 0;
}
