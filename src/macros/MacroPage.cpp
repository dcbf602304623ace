/*
 * Drives the macro page: a list of macros, their play settings, a step list and a recorder that
 * turns keys into steps. Button clicks, list notifications, hook messages and menu commands reach
 * the page through the routes set up in DeclareRoutes. The selected list entry's item data is the
 * macro id, and the step list and settings fields always show that macro; each edit is written
 * back to the ProfileDatabase at once. Recording disables the tab bar and locked controls, takes
 * the keyboard through a KeyboardGrab, feeds key messages to the recorder and saves the steps on
 * stop.
 */
#include "macros/MacroPage.h"

#include "base/Numbers.h"
#include "keys/KeyNames.h"
#include "pagekit/FileChooser.h"
#include "pagekit/FileProblem.h"
#include "macros/KeyboardGrab.h"
#include "macros/MacroFile.h"
#include "macros/MacroModel.h"
#include "macros/MacroPageIds.h"
#include "pagekit/CUIMessageBox.h"
#include "pagekit/PageContext.h"
#include "pagekit/PageLinks.h"
#include "pagekit/RouteTable.h"
#include "pagekit/TaskIds.h"
#include "pagekit/TaskSink.h"
#include "pagekit/TextCatalogue.h"
#include "pagekit/WindowMessages.h"
#include "store/ProfileDatabase.h"
#include "ui/CArea.h"
#include "ui/CImageButton.h"
#include "ui/CRadioButton.h"
#include "ui/CRecordList.h"
#include "ui/DListBox.h"
#include "ui/MButton.h"
#include "ui/MComboBox.h"
#include "ui/MDialog.h"
#include "ui/MEdit.h"
#include "ui/MText.h"
#include "ui/ModalLoops.h"
#include "ui/MenuWnd.h"
#include "ui/QtText.h"
#include "ui/UiCall.h"

#include <QCoreApplication>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>
#include <utility>

using namespace macro_ids;
namespace txt = macro_texts;

namespace {

// The steady clock never goes back, so the pause measured between two keys cannot come out
// negative.
int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr char16_t kSaveFilter[] = u"Macro (*.xml)";
constexpr char16_t kOpenFilter[] = u"Macros (*.xml)";

bool IsKeyMessage(uint32_t message)
{
    return message == key_messages::kKeyDown || message == key_messages::kKeyUp ||
           message == key_messages::kSysKeyDown || message == key_messages::kSysKeyUp;
}

} // namespace

// With no chooser given the page uses DialogFileChooser; the argument lets other code supply
// another chooser.
MacroPage::MacroPage(PageContext& context, std::unique_ptr<FileChooser> files)
    : PageModule(context),
      files_(files ? std::move(files) : std::make_unique<DialogFileChooser>()),
      recorder_(MacroRecorder::Sink{
          [this](int32_t delay) {
              // The recorder's first callback passes a pause to the step list, the second a
              // finished step; both do nothing while the step list does not exist.
              if (CRecordList* steps = Steps())
                  steps->UpdateDelayTime(delay);
          },
          [this](const MacroStepEntry& step) {
              if (CRecordList* steps = Steps())
                  steps->AddString(step.text, step.type, step.value, step.delay);
          }}),
      clock_(SteadyMilliseconds)
{
}

MacroPage::~MacroPage()
{
    // The grab is stopped here too, so a page destroyed mid-recording does not keep the keyboard.
    if (grab_)
        grab_->Stop();
}

std::optional<PageTab> MacroPage::Tab() const
{
    return PageTab{kPageItem, 52, u"icon/tab_macro.png", kPageContainer, 52, u"icon/icon_macro.png", true, false};
}

void MacroPage::Link(PageLinks& links)
{
    // Lets other pages refill this list, for example after the profile changes.
    links.fillMacroList = [this] { FillMacroList(); };
}

void MacroPage::DeclareRoutes(RouteTable& routes)
{
    const std::string owner = Name();
    // All these buttons go to OnClick, which answers 0 for an id it does not handle.
    auto click = [this](int id, int, WParam, LParam) { return OnClick(id); };
    for (int id : {kNewMacro, kDeleteMacro, kCopyMacro, kImportMacro, kExportMacro, kRenameMacro, kRecordedGapsRadio,
                   kNoGapsRadio, kFixedGapRadio, kStartRecording, kStopRecording, kStepUp, kStepDown, kDeleteStep})
        routes.AddControl(id, kNotifyClick, owner, click);
    // Made without a command: their clicks are taken as handled.
    for (int id : {kEventInsert, kInsertPause})
        routes.AddControl(id, kNotifyClick, owner, [](int, int, WParam, LParam) -> LResult { return 1; });
    routes.AddControl(kMacroList, kNotifySelChange, owner, [this](int, int, WParam, LParam) -> LResult {
        OnSelectionChanged();
        return 1;
    });
    routes.AddControl(kMacroList, kNotifyRightClick, owner, [this](int, int, WParam x, LParam y) -> LResult {
        OnListRightClick(static_cast<int>(x), static_cast<int>(y));
        return 1;
    });
    routes.AddControl(kMacroList, kNotifyEditEnd, owner, [this](int, int, WParam, LParam) -> LResult {
        OnRenameEnded();
        return 1;
    });
    routes.AddControl(kPlayTimes, kNotifyEditEnd, owner, [this](int, int, WParam, LParam) -> LResult {
        SavePlaySettings();
        return 1;
    });
    routes.AddControl(kStepList, kNotifyEditEnd, owner, [this](int, int, WParam, LParam) -> LResult {
        // The edit is saved only when a step row is selected.
        if (Steps() && Steps()->GetCurSel() >= 0)
            SaveSteps();
        return 1;
    });
    routes.AddMessage(messages::kKeyboardHookEvent, owner, [this](WParam message, LParam event) {
        // The WParam carries the key message code and the LParam points to the KeyHookEvent, valid
        // only during this call.
        return OnHookEvent(static_cast<uint32_t>(message), reinterpret_cast<const KeyHookEvent*>(event));
    });
    routes.AddMessage(messages::kMacroMenu, owner, [this](WParam command, LParam) -> LResult {
        // The menu only ever carries the copy command; any other command is left unhandled.
        if (static_cast<int>(command) != kCopyCommand)
            return 0;
        CopyMacro();
        return 1;
    });
}

void MacroPage::Build()
{
    MDialog& window = context_.window;
    MControl* page = Container();
    // Controls are created with an empty rectangle; Place gives them their positions later.
    auto make = [&]<typename T>(int id, const Text& text = Text()) {
        return window.CreateControl<T>(id, MRect{}, text, page);
    };
    auto area = [&](int id) {
        auto* created = dynamic_cast<CArea*>(window.CreateArea(CArea::kClassName, id, MRect{}, Text(), page));
        return created;
    };

    if (CArea* frame = area(kListFrame))
        frame->SetTransparent(20, 20, MakeRgb(55, 55, 55));
    if (auto* caption = make.operator()<MText>(kListCaption))
        caption->SetFontSize(15);
    if (auto* list = make.operator()<DListBox>(kMacroList)) {
        list->SetEditImage(u"img_edit.png");
        list->SetItemIcon(u"icon//icon_circle.png");
    }

    // The event panel exists without a place; it has no command.
    make.operator()<MText>(kEventCaption);
    make.operator()<MComboBox>(kEventKind);
    for (int id : {kEventPress, kEventRelease, kEventPressRelease}) {
        if (auto* radio = make.operator()<CRadioButton>(id))
            radio->SetGroupName(u"MACRO_EVENT");
    }
    make.operator()<MEdit>(kEventKey);
    if (auto* number = make.operator()<MEdit>(kEventNumber)) {
        number->SetNumberOnly(true);
        number->SetLimitText(4);
    }
    make.operator()<MComboBox>(kEventButton);
    make.operator()<MButton>(kEventInsert);

    for (int id : {kNewMacro, kDeleteMacro, kCopyMacro, kImportMacro, kExportMacro, kRenameMacro}) {
        if (auto* button = make.operator()<MButton>(id))
            button->SetImage(u"btn_apply.png", 4);
    }
    if (auto* times = make.operator()<MEdit>(kPlayTimes)) {
        times->SetNumberOnly(true);
        times->SetLimitText(2);
        times->SetText(u"1");
    }
    make.operator()<MText>(kPlayCaption);
    for (int id : {kRecordedGapsRadio, kNoGapsRadio, kFixedGapRadio}) {
        if (auto* radio = make.operator()<CRadioButton>(id)) {
            radio->SetGroupName(u"DELAY_TIME");
            radio->SetImage(u"btn_radiobox.png", 8);
        }
    }
    // The fixed gap starts at 10 ms and disabled, matching the recorded-gaps mode checked at the
    // end of Build.
    if (auto* gap = make.operator()<MEdit>(kFixedGap)) {
        gap->SetNumberOnly(true);
        gap->SetLimitText(4);
        gap->SetText(u"10");
        gap->SetEnabled(false);
    }
    make.operator()<MText>(kFixedGapUnit);
    for (int id : {kStartRecording, kStopRecording}) {
        if (auto* button = make.operator()<MButton>(id))
            button->SetImage(u"btn_apply.png", 4);
    }
    // Start and stop share one rectangle in Place, so showing one and hiding the other swaps the
    // button in place.
    SetVisible(kStopRecording, false);

    if (CArea* frame = area(kStepsFrame))
        frame->SetTransparent(20, 20, MakeRgb(55, 55, 55));
    if (CArea* header = area(kStepsHeader))
        header->SetTransparent(45, 0, MakeRgb(70, 76, 90));
    if (auto* caption = make.operator()<MText>(kStepsCaption))
        caption->SetFontSize(15);
    const std::pair<int, const char16_t*> imageButtons[] = {{kInsertPause, u"btn_record_time.png"},
                                                            {kStepUp, u"btn_record_up.png"},
                                                            {kStepDown, u"btn_record_down.png"},
                                                            {kDeleteStep, u"btn_record_del.png"}};
    for (const auto& [id, image] : imageButtons) {
        if (auto* button = make.operator()<CImageButton>(id))
            button->SetImage(image, 4);
    }
    for (int id : {kKeyColumn, kActionColumn, kDelayColumn}) {
        if (auto* column = make.operator()<MText>(id)) {
            column->SetTextColor(MakeRgb(0x8a, 0x8f, 0x9c));
            column->SetAlignment(MText::kAlignLeft);
        }
    }
    make.operator()<CRecordList>(kStepList);
    if (auto* save = make.operator()<MButton>(kSaveSteps))
        save->SetImage(u"btn_apply.png", 4);
    if (auto* note = make.operator()<MText>(kRecordingNote)) {
        note->SetAlignment(MText::kAlignRight);
        note->SetMultiLine(true);
        note->SetTextColor(MakeRgb(0x8a, 0x8f, 0x9c));
        note->SetVisible(false);
    }

    // The texts are applied after every control exists, since ApplyTexts only reaches controls it
    // can find.
    CheckDelayMode(kDelayRecorded);
    ApplyTexts();
    EnableEditor(false);
}

void MacroPage::Place(int w, int h)
{
    MDialog& window = context_.window;
    auto place = [&](int id, int left, int top, int right, int bottom) {
        if (MControl* control = window.FindControl(id))
            control->SetRect(left, top, right, bottom);
    };
    // The left column has fixed coordinates; the right-hand controls follow the page size, so with
    // w = 1200 the start button spans 1020 to 1140.
    place(kListFrame, 60, 90, 260, h - 1);
    place(kListCaption, 60, 60, 240, 90);
    place(kMacroList, 60, 90, 260, h - 1);
    place(kNewMacro, 300, 150, 410, 188);
    place(kDeleteMacro, 420, 150, 530, 188);
    place(kCopyMacro, 540, 150, 650, 188);
    place(kRenameMacro, 300, 195, 410, 233);
    // Import and export complete the second row of the macro buttons.
    place(kImportMacro, 420, 195, 530, 233);
    place(kExportMacro, 540, 195, 650, 233);
    place(kPlayTimes, 460, 295, 520, 325);
    place(kPlayCaption, 300, 295, 460, 325);
    place(kRecordedGapsRadio, 300, 345, 460, 375);
    place(kNoGapsRadio, 300, 380, 460, 410);
    place(kFixedGapRadio, 300, 415, 460, 445);
    place(kFixedGap, 460, 415, 520, 445);
    place(kFixedGapUnit, 520, 415, 560, 445);
    place(kStartRecording, w - 180, h - 60, w - 60, h - 30);
    place(kStopRecording, w - 180, h - 60, w - 60, h - 30);
    place(kRecordingNote, 300, h - 76, w - 196, h - 14);
    place(kStepsFrame, 700, 150, w - 60, h - 80);
    place(kStepsHeader, 700, 150, w - 60, 180);
    place(kStepsCaption, 700, 120, 860, 150);
    place(kStepUp, w - 132, 120, w - 112, 140);
    place(kStepDown, w - 102, 120, w - 82, 140);
    place(kDeleteStep, w - 162, 120, w - 142, 140);
    place(kKeyColumn, 714, 150, 860, 180);
    place(kActionColumn, 880, 150, 980, 180);
    place(kDelayColumn, 1000, 150, 1120, 180);
    place(kStepList, 700, 180, w - 60, h - 80);
}

void MacroPage::Stop()
{
    // Stopping through StopRecording releases the grab, saves the steps and unlocks the tab bar.
    if (recorder_.IsRecording())
        StopRecording();
    menu_.reset();
}

void MacroPage::RefreshTexts()
{
    ApplyTexts();
    // Default names follow the language.
    DListBox* list = List();
    if (!list)
        return;
    // Each entry's stored name is looked up by its item data, as the shown text may already be a
    // translated default name.
    for (int i = 0; i < list->GetItemCount(); ++i) {
        MacroInfo info;
        if (context_.profiles.GetMacro(static_cast<int32_t>(list->GetItemData(i)), info))
            list->ModifyItemString(i, DisplayName(info.name));
    }
}

void MacroPage::ApplyTexts()
{
    MDialog& window = context_.window;
    const TextCatalogue& texts = context_.texts;
    auto text = [&](int id, int textId) {
        if (MControl* control = window.FindControl(id))
            control->SetText(texts.LoadText(textId));
    };
    auto tooltip = [&](int id, int textId) {
        if (MControl* control = window.FindControl(id))
            control->SetTooltip(texts.LoadText(textId));
    };
    text(kListCaption, txt::kListCaption);
    text(kEventCaption, txt::kEventCaption);
    text(kEventPress, txt::kPress);
    text(kEventRelease, txt::kRelease);
    text(kEventPressRelease, txt::kPressRelease);
    text(kEventInsert, txt::kInsert);
    text(kNewMacro, txt::kNew);
    text(kDeleteMacro, txt::kDelete);
    text(kCopyMacro, txt::kCopy);
    text(kImportMacro, txt::kImport);
    text(kExportMacro, txt::kExport);
    text(kRenameMacro, txt::kRename);
    text(kPlayCaption, txt::kPlayTimes);
    text(kRecordedGapsRadio, txt::kDelayRecorded);
    text(kNoGapsRadio, txt::kDelayNone);
    text(kFixedGapRadio, txt::kDelayFixed);
    text(kFixedGapUnit, txt::kMilliseconds);
    text(kStartRecording, txt::kStart);
    text(kStopRecording, txt::kStop);
    text(kStepsCaption, txt::kStepsCaption);
    text(kKeyColumn, txt::kKeyColumn);
    text(kActionColumn, txt::kActionColumn);
    text(kDelayColumn, txt::kDelayColumn);
    text(kSaveSteps, txt::kSave);
    tooltip(kInsertPause, txt::kInsertPause);
    tooltip(kStepUp, txt::kMoveUp);
    tooltip(kStepDown, txt::kMoveDown);
    tooltip(kDeleteStep, txt::kDelete);
    auto fillCombo = [&](int id, std::initializer_list<int> entries) {
        auto* combo = window.FindControl<MComboBox>(id);
        if (!combo)
            return;
        // The previous selection index survives the refill; a combo with no selection gets the
        // first entry.
        const int selected = combo->GetCurSel();
        combo->DeleteAllItems();
        for (int entry : entries)
            combo->AddString(texts.LoadText(entry), entry);
        combo->SetCurSel(selected < 0 ? 0 : selected);
    };
    fillCombo(kEventKind, {txt::kEventKeyboard, txt::kEventMouse});
    fillCombo(kEventButton, {txt::kLeftButton, txt::kRightButton, txt::kMiddleButton});
    if (CRecordList* steps = Steps())
        steps->SetTypeTexts(texts.LoadText(txt::kPress), texts.LoadText(txt::kRelease));
    // The note keeps matching the recorder's state after a language change.
    if (recorder_.IsRecording())
        text(kRecordingNote, grabbed_ ? txt::kRecordingGrabbed : txt::kRecordingFocusOnly);
    else if (noKeyNote_)
        text(kRecordingNote, txt::kRecordingSawNoKey);
}

DListBox* MacroPage::List() const
{
    return context_.window.FindControl<DListBox>(kMacroList);
}

CRecordList* MacroPage::Steps() const
{
    return context_.window.FindControl<CRecordList>(kStepList);
}

int32_t MacroPage::SelectedMacro() const
{
    DListBox* list = List();
    // 0 stands for no list; callers check for an id of 0 or below before using it.
    return list ? static_cast<int32_t>(list->GetCurData()) : 0;
}

Text MacroPage::DisplayName(const Text& stored) const
{
    return MacroDisplayName(stored, context_.languageId.load(), context_.texts.LoadText(txt::kDefaultName));
}

void MacroPage::SetEnabled(int id, bool enable)
{
    if (MControl* control = context_.window.FindControl(id))
        control->SetEnabled(enable);
}

void MacroPage::SetVisible(int id, bool visible)
{
    if (MControl* control = context_.window.FindControl(id))
        control->SetVisible(visible);
}

void MacroPage::EnableEditor(bool enable)
{
    for (int id : kEditorControls)
        SetEnabled(id, enable);
}

void MacroPage::CheckDelayMode(int32_t mode)
{
    // The radio at index i is checked when mode equals i + 1, which ties this order to
    // kDelayRecorded 1, kDelayNone 2, kDelayFixed 3; a mode outside 1..3 unchecks all three.
    const int ids[] = {kRecordedGapsRadio, kNoGapsRadio, kFixedGapRadio};
    for (int i = 0; i < 3; ++i) {
        if (auto* radio = context_.window.FindControl<CRadioButton>(ids[i]))
            radio->SetCheck(mode == i + 1 ? 1 : 0);
    }
    SetEnabled(kFixedGap, mode == kDelayFixed);
}

std::pair<int32_t, int32_t> MacroPage::ChosenDelay() const
{
    auto checked = [&](int id) {
        auto* radio = context_.window.FindControl<CRadioButton>(id);
        return radio && radio->GetCheck() != 0;
    };
    // Modes other than fixed carry the default gap of 10 ms, which is what gets stored with them.
    if (checked(kRecordedGapsRadio))
        return {kDelayRecorded, macro_rules::kDefaultFixedGap};
    if (checked(kNoGapsRadio))
        return {kDelayNone, macro_rules::kDefaultFixedGap};
    if (checked(kFixedGapRadio)) {
        MControl* gap = context_.window.FindControl(kFixedGap);
        // The field's text is read as a decimal, so non-numeric text gives a gap of 0.
        return {kDelayFixed, gap ? DecimalToInt(gap->GetText()) : 0};
    }
    // With no radio checked the page falls back to recorded gaps.
    return {kDelayRecorded, macro_rules::kDefaultFixedGap};
}

void MacroPage::FillMacroList()
{
    // A refill while recording (a keyboard arrived) first ends the recording,
    // so its steps go to the macro they were recorded for.
    UiCall([this] {
        if (recorder_.IsRecording())
            StopRecording();
    });
    DListBox* list = List();
    if (!list)
        return;
    list->DeleteAllItems();
    if (CRecordList* steps = Steps())
        steps->DeleteAllItems();
    // The no-key note belongs to the recording that set it and goes with the refill.
    noKeyNote_ = false;
    SetVisible(kRecordingNote, false);
    EnableEditor(false);
    std::vector<MacroInfo> macros;
    context_.profiles.ListMacros(macros);
    for (const MacroInfo& info : macros)
        list->AddString(DisplayName(info.name), info.macro_id);
    // The editor is only enabled when there is an entry to select.
    if (list->GetItemCount() > 0) {
        list->SetCurSel(0);
        EnableEditor(true);
    }
    ShowMacro(static_cast<int32_t>(list->GetItemData(0)));
}

void MacroPage::ShowMacro(int32_t macroId)
{
    MDialog& window = context_.window;
    CRecordList* steps = Steps();
    if (steps)
        steps->DeleteAllItems();
    // Defaults go in first (one play, recorded gaps, 10 ms), so an unknown id, or a delay type
    // outside 1..3, shows them.
    if (MControl* times = window.FindControl(kPlayTimes))
        times->SetText(u"1");
    CheckDelayMode(kDelayRecorded);
    if (MControl* gap = window.FindControl(kFixedGap))
        gap->SetText(u"10");
    MacroInfo info;
    if (macroId > 0 && context_.profiles.GetMacro(macroId, info)) {
        if (MControl* times = window.FindControl(kPlayTimes))
            times->SetText(IntToText(info.play_times));
        if (info.delay_type == kDelayNone || info.delay_type == kDelayRecorded) {
            CheckDelayMode(info.delay_type);
        } else if (info.delay_type == kDelayFixed) {
            CheckDelayMode(kDelayFixed);
            if (MControl* gap = window.FindControl(kFixedGap))
                gap->SetText(IntToText(info.delay_time));
        }
    }
    if (!steps || macroId <= 0)
        return;
    std::vector<MacroRecord> records;
    context_.profiles.ListMacroRecords(macroId, records);
    for (const MacroRecord& r : records)
        steps->AddString(r.desc, r.type, r.value, r.delay_time);
    // No step row stays selected, so an edit-end notice from the step list stores nothing until a
    // row is picked.
    if (!records.empty())
        steps->SetCurSel(-1);
}

LResult MacroPage::OnClick(int id)
{
    switch (id) {
    case kNewMacro: NewMacro(); break;
    case kDeleteMacro: DeleteMacro(); break;
    case kCopyMacro: CopyMacro(); break;
    case kImportMacro: ImportMacro(); break;
    case kExportMacro: ExportMacro(); break;
    case kRenameMacro:
        if (DListBox* list = List(); list && list->GetCurSel() >= 0) {
            // The shown text is kept so that OnRenameEnded can tell an unchanged edit from a real
            // rename.
            renameFrom_ = list->GetItemText(list->GetCurSel());
            list->ShowEdit();
            list->UpdateControl();
            list->SetFocus();
        }
        break;
    case kRecordedGapsRadio:
    case kNoGapsRadio:
        // A radio click only toggles the gap field; ChosenDelay reads the radios when
        // SavePlaySettings runs.
        SetEnabled(kFixedGap, false);
        break;
    case kFixedGapRadio: SetEnabled(kFixedGap, true); break;
    case kStartRecording: StartRecording(); break;
    case kStopRecording: StopRecording(); break;
    case kStepUp: MoveStep(-1); break;
    case kStepDown: MoveStep(1); break;
    case kDeleteStep: DeleteStep(); break;
    default: return 0;
    }
    return 1;
}

void MacroPage::OnSelectionChanged()
{
    DListBox* list = List();
    if (!list)
        return;
    // Without a selection the step list is emptied, so it never keeps the steps of a macro no
    // longer selected.
    if (list->GetCurSel() < 0) {
        EnableEditor(false);
        if (CRecordList* steps = Steps())
            steps->DeleteAllItems();
        return;
    }
    EnableEditor(true);
    ShowMacro(SelectedMacro());
}

void MacroPage::OnListRightClick(int x, int y)
{
    DListBox* list = List();
    if (!list || list->GetCurSel() < 0)
        return;
    // The menu is made once and reused; ClearItems below refills it on every click.
    if (!menu_) {
        menu_ = std::make_unique<MenuWnd>(&context_.window, messages::kMacroMenu);
    }
    menu_->ClearItems();
    menu_->AddItem(context_.texts.LoadText(txt::kCopyMenu), kCopyCommand);
    QPoint at(x, y);
    // The click position comes relative to the list and is mapped to screen coordinates for the
    // popup.
    if (QWidget* widget = list->GetWidget())
        at = widget->mapToGlobal(at);
    menu_->Popup(at.x(), at.y(), 140);
}

void MacroPage::OnRenameEnded()
{
    DListBox* list = List();
    if (!list)
        return;
    const int selected = list->GetCurSel();
    if (selected < 0)
        return;
    const Text typed = list->GetItemText(selected);
    const int32_t id = static_cast<int32_t>(list->GetItemData(selected));
    // An edit left unchanged (or cancelled) stores nothing: the shown text
    // may be the translated default name, not the stored one.
    const std::optional<Text> before = std::exchange(renameFrom_, std::nullopt);
    // A missing renameFrom_ means no rename was started from the button, and the typed text is
    // still checked.
    if (before && *before == typed)
        return;
    const MacroNameCheck check = CheckMacroName(typed);
    if (check == MacroNameCheck::Accepted) {
        context_.profiles.RenameMacro(id, typed);
        return;
    }
    ShowMessageBox(&context_.window,
                   context_.texts.LoadText(check == MacroNameCheck::Forbidden ? txt::kForbiddenName : txt::kEmptyName),
                   context_.texts.LoadText(txt::kRename), CUIMessageBox::kStyleOneButton, context_.texts);
    MacroInfo info;
    // The refused text is replaced by the stored name read back from the database.
    if (context_.profiles.GetMacro(id, info))
        list->ModifyItemString(selected, info.name);
}

void MacroPage::SavePlaySettings()
{
    const int32_t id = SelectedMacro();
    if (id <= 0)
        return;
    MControl* field = context_.window.FindControl(kPlayTimes);
    if (!field)
        return;
    const int32_t times = ClampPlayTimes(field->GetText());
    // The field shows what is stored.
    if (field->GetText() != IntToText(times))
        field->SetText(IntToText(times));
    const auto [mode, gap] = ChosenDelay();
    // Only the id and the play and delay fields are filled in; the name is left as a
    // default-constructed MacroInfo has it.
    MacroInfo info;
    info.macro_id = id;
    info.play_times = times;
    info.delay_type = mode;
    info.delay_time = gap;
    context_.profiles.UpdateMacroSettings(info);
}

void MacroPage::NewMacro()
{
    DListBox* list = List();
    if (!list)
        return;
    const std::vector<Text> shown = List() ? List()->GetItemTexts() : std::vector<Text>();
    // The name search uses the texts shown in the list, so the new name differs from every shown
    // entry.
    const Text name = DefaultMacroName(context_.texts.LoadText(txt::kDefaultName), shown);
    const int32_t id = context_.profiles.AddMacro(name);
    if (id == 0)
        return;
    const int index = list->AddString(name, id);
    list->SetCurSel(index);
    ShowMacro(id);
    EnableEditor(true);
}

void MacroPage::DeleteMacro()
{
    DListBox* list = List();
    if (!list)
        return;
    const int selected = list->GetCurSel();
    const int32_t id = SelectedMacro();
    if (selected < 0 || id <= 0)
        return;
    if (!context_.profiles.DeleteMacro(id))
        return;
    list->DeleteItem(selected);
    // The entry above the deleted one is selected; deleting the first entry leaves the selection
    // at -1.
    list->SetCurSel(selected - 1);
    if (CRecordList* steps = Steps())
        steps->DeleteAllItems();
    // The entry now selected is shown with its own steps; the step list never
    // stands for a macro other than the selected one.
    if (list->GetCurSel() >= 0)
        ShowMacro(SelectedMacro());
    // Deleting a macro is followed by a refresh of the profile keys view and a queued key-map
    // upload, with a wait indication.
    PageLinks::Call(context_.links.showProfileKeys);
    context_.tasks.Queue(tasks::kUploadKeyMap);
    context_.tasks.ShowWait();
    if (list->GetCurSel() < 0)
        EnableEditor(false);
}

void MacroPage::CopyMacro()
{
    DListBox* list = List();
    const int32_t id = SelectedMacro();
    if (!list || list->GetCurSel() < 0 || id < 1)
        return;
    MacroInfo source;
    if (!context_.profiles.GetMacro(id, source))
        return;
    const Text name = CopyMacroName(source.name, List() ? List()->GetItemTexts() : std::vector<Text>());
    // The leading :: calls the free CopyMacro of MacroModel, not this member of the same name.
    const int32_t copy = ::CopyMacro(context_.profiles, id, name);
    if (copy == 0)
        return;
    // The copy is added at the end of the list and the selection stays on the source.
    list->AddString(name, copy);
}

void MacroPage::ImportMacro()
{
    const Text path = files_->ChooseOpenFile(context_.window, kOpenFilter);
    if (path.empty())
        return;
    const Text title = FileTitleOfPath(path);
    const int32_t id = ImportMacroFile(context_.profiles, path, title);
    if (id <= 0)
        return;
    if (DListBox* list = List())
        list->AddString(NameFromFileTitle(title), id);
}

void MacroPage::ExportMacro()
{
    DListBox* list = List();
    // Without a selection the user is told to pick a macro, before any file dialog opens.
    if (!list || list->GetCurSel() < 0) {
        ShowInformation(&context_.window, context_.texts.LoadText(txt::kExportTitle),
                        context_.texts.LoadText(txt::kSelectToExport));
        return;
    }
    const Text path = files_->ChooseSaveFile(context_.window, kSaveFilter);
    if (path.empty())
        return;
    if (!ExportMacroFile(context_.profiles, SelectedMacro(), path))
        TellFileNotWritten(&context_.window, context_.texts, txt::kExportTitle, path);
}

void MacroPage::MoveStep(int offset)
{
    CRecordList* steps = Steps();
    if (!steps)
        return;
    const int at = steps->GetCurSel();
    const int to = at + offset;
    // Moves past either end are refused: with 3 steps and row 2 selected, offset 1 gives 3, which
    // is not below the count of 3.
    if (at < 0 || to < 0 || to >= steps->GetItemCount())
        return;
    steps->SwapItem(at, to);
    steps->SetCurSel(to);
    steps->UpdateControl();
    // Every move is stored at once, renumbering all steps.
    SaveSteps();
}

void MacroPage::DeleteStep()
{
    CRecordList* steps = Steps();
    if (!steps)
        return;
    const int at = steps->GetCurSel();
    if (at < 0)
        return;
    steps->DeleteItem(at);
    // The same row index stays selected, so the step that followed the deleted one becomes
    // selected.
    steps->SetCurSel(at);
    SaveSteps();
}

void MacroPage::SaveSteps()
{
    const int32_t id = SelectedMacro();
    CRecordList* steps = Steps();
    if (id <= 0 || !steps)
        return;
    std::vector<MacroStepEntry> list;
    for (const RecordItem& item : steps->GetRecordItems())
        list.push_back(MacroStepEntry{item.text, item.type, item.value, item.delay});
    SaveMacroSteps(context_.profiles, id, list);
}

void MacroPage::StartRecording()
{
    const int32_t id = SelectedMacro();
    if (!List() || List()->GetCurSel() < 0 || id <= 0)
        return;
    // Steps already stored go to the recorder, so the limit of 30 covers the old and the new steps
    // together.
    const int32_t stored = context_.profiles.CountMacroRecords(id);
    if (stored >= macro_rules::kMaxCountedSteps) {
        ShowMacroFull();
        return;
    }
    const auto [mode, gap] = ChosenDelay();
    SetVisible(kStartRecording, false);
    SetVisible(kStopRecording, true);
    // The tab bar and locked controls are disabled so the page and the selected macro cannot
    // change mid-recording.
    SetEnabled(kTabBarId, false);
    for (int control : kLockedWhileRecording)
        SetEnabled(control, false);
    recorder_.Start(mode, gap, stored);
    // The grab is made on the first recording and reused after that.
    if (!grab_)
        grab_ = std::make_unique<KeyboardGrab>(context_.window, messages::kKeyboardHookEvent);
    grabbed_ = grab_->Start();
    sawKey_ = false;
    noKeyNote_ = false;
    // Red while the keys are taken from every program, amber when only this
    // window's keys are recorded (a Wayland desktop never hands a program
    // the whole keyboard).
    if (grabbed_)
        ShowNote(txt::kRecordingGrabbed, MakeRgb(0xff, 0x6b, 0x6b));
    else
        ShowNote(txt::kRecordingFocusOnly, MakeRgb(0xf0, 0xa0, 0x30));
    // Keys reach the window while it has the focus, also without the grab.
    if (QWidget* widget = context_.window.GetWidget())
        widget->setFocus(Qt::OtherFocusReason);
}

void MacroPage::StopRecording()
{
    SetVisible(kStopRecording, false);
    SetVisible(kStartRecording, true);
    // Without the grab, keys typed while another window had the focus went
    // there: a recording that got none says so rather than ending quietly.
    noKeyNote_ = !grabbed_ && !sawKey_;
    if (noKeyNote_)
        ShowNote(txt::kRecordingSawNoKey, MakeRgb(0xf0, 0xa0, 0x30));
    else
        SetVisible(kRecordingNote, false);
    // The keyboard is released before the steps are saved and the controls unlocked.
    if (grab_)
        grab_->Stop();
    grabbed_ = false;
    SaveSteps();
    SetEnabled(kTabBarId, true);
    for (int control : kLockedWhileRecording)
        SetEnabled(control, true);
    // The recorder is stopped last, after the steps have been saved.
    recorder_.Stop();
}

LResult MacroPage::OnHookEvent(uint32_t message, const KeyHookEvent* event)
{
    if (!event || !recorder_.IsRecording())
        return 0;
    // Any key message counts as seen, including a key without a virtual-key code, which is
    // swallowed but not recorded.
    if (IsKeyMessage(message))
        sawKey_ = true;
    if (!IsKeyMessage(message) || event->virtualKey == 0)
        return 1;
    const RecordedKey key = RecordKeyLabel(event->virtualKey, event->desktopName);
    const bool pressed = message == key_messages::kKeyDown || message == key_messages::kSysKeyDown;
    // A true return means the recorder reached the step limit; recording ends at once.
    if (recorder_.OnKey(pressed, key.code, key.label, clock_())) {
        StopRecording();
        // Told once the key event is done and the keyboard is back.
        QTimer::singleShot(0, grab_.get(), [this] { ShowMacroFull(); });
    }
    // Every event seen while recording is swallowed, so no recorded key acts elsewhere.
    return 1;
}

// The note's text and colour together tell grabbed, focus-only or no-key recordings apart.
void MacroPage::ShowNote(int textId, MColor colour)
{
    if (auto* note = context_.window.FindControl<MText>(kRecordingNote)) {
        note->SetText(context_.texts.LoadText(textId));
        note->SetTextColor(colour);
        note->SetVisible(true);
    }
}

void MacroPage::ShowMacroFull()
{
    // Used both before recording, when the stored steps already reach the limit, and after the
    // recorder fills up.
    ShowMessageBox(&context_.window, context_.texts.LoadText(txt::kMacroFull),
                   context_.texts.LoadText(txt::kMacroFullTitle), CUIMessageBox::kStyleOneButton, context_.texts);
}
