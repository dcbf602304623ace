#pragma once

#include "pagekit/FileChooser.h"
#include "macros/MacroRecorder.h"
#include "pagekit/PageModule.h"
#include "ui/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CRecordList;
class DListBox;
class KeyboardGrab;
class MenuWnd;
struct KeyHookEvent;

// The macro page: the list of macros with new, copy, rename, delete, import
// and export; the play settings; the step list with move and delete, saved
// at once; and the recorder, which takes the PC keyboard while it runs.
// Everything but FillMacroList runs on the UI thread.
class MacroPage : public PageModule {
public:
    // files: where import and export ask for a path; null for Qt's dialog.
    explicit MacroPage(PageContext& context, std::unique_ptr<FileChooser> files = nullptr);
    ~MacroPage() override;

    std::string Name() const override { return "macros"; }
    std::optional<PageTab> Tab() const override;
    void Link(PageLinks& links) override;
    void DeclareRoutes(RouteTable& routes) override;
    void Build() override;
    void Place(int width, int height) override;
    void Stop() override;
    void RefreshTexts() override;

    // Lists the stored macros and shows the first (worker thread: a keyboard
    // became ready, or the factory reset). A running recording ends first.
    void FillMacroList();
    // Shows a macro's play settings and steps; an unknown id only resets them.
    void ShowMacro(int32_t macroId);

    bool IsRecording() const { return recorder_.IsRecording(); }
    // Whether the running recording has the keyboard to itself.
    bool HasKeyboardGrab() const { return grabbed_; }
    // The recorder's clock (milliseconds, steady); tests set their own.
    void SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

private:
    LResult OnClick(int id);
    void OnSelectionChanged();
    void OnListRightClick(int x, int y);
    void OnRenameEnded();
    void SavePlaySettings();
    void NewMacro();
    void DeleteMacro();
    void CopyMacro();
    void ImportMacro();
    void ExportMacro();
    void MoveStep(int offset);
    void DeleteStep();
    void SaveSteps();
    void StartRecording();
    void StopRecording();
    LResult OnHookEvent(uint32_t message, const KeyHookEvent* event);
    void ShowMacroFull();
    // Shows the note under the steps with its text and colour.
    void ShowNote(int textId, MColor colour);

    int32_t SelectedMacro() const;
    Text DisplayName(const Text& stored) const;
    void EnableEditor(bool enable);
    void SetEnabled(int id, bool enable);
    void SetVisible(int id, bool visible);
    void CheckDelayMode(int32_t mode);
    // The delay mode and fixed gap the radios and field 106 choose.
    std::pair<int32_t, int32_t> ChosenDelay() const;
    void ApplyTexts();

    DListBox* List() const;
    CRecordList* Steps() const;

    std::unique_ptr<FileChooser> files_;
    std::unique_ptr<KeyboardGrab> grab_;
    std::unique_ptr<MenuWnd> menu_;
    MacroRecorder recorder_;
    std::function<int64_t()> clock_;
    bool grabbed_ = false;
    // Whether any key event reached the running recording.
    bool sawKey_ = false;
    // The note of a recording without the grab that ended with no key: it
    // stays until the next recording or the next refill of the list.
    bool noKeyNote_ = false;
    // The entry's text when a rename began.
    std::optional<Text> renameFrom_;
};
