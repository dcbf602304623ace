/*
 * Test support for the macro page: a file chooser that answers from prepared state, and a fixture
 * that loads the page on a legacy harness with that chooser and a fixed clock. The fixture keeps
 * shared pointers to the chooser's answer and question log. A test can therefore set the next path
 * and read what was asked after the page has taken ownership of the chooser. Helpers find the list
 * and step controls by id, click buttons, feed key events as the keyboard grab would, and drive an
 * in-place rename.
 */
#pragma once

#include "pagekit/FileChooser.h"
#include "macros/KeyboardGrab.h"
#include "macros/MacroPage.h"
#include "macros/MacroPageIds.h"
#include "pagekit/CUIMessageBox.h"
#include "pagekit/WindowMessages.h"
#include "ui/CRecordList.h"
#include "ui/DListBox.h"
#include "ui/MControl.h"

#include "support/AnswerMessageBox.h"
#include "support/PageHarness.h"
#include "support/PumpUntil.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Answers the page's file questions with prepared paths.
class ScriptedFiles : public FileChooser {
public:
    struct Asked {
        bool save;
        Text filter;
    };
    Text ChooseSaveFile(MWindow&, const Text& filter) override
    {
        asked->push_back({true, filter});
        // The answer is whatever next holds at call time, or an empty Text if next was reset;
        // every question is logged first, with its filter and whether it was a save.
        return next ? *next : Text();
    }
    Text ChooseOpenFile(MWindow&, const Text& filter) override
    {
        asked->push_back({false, filter});
        return next ? *next : Text();
    }
    std::shared_ptr<Text> next = std::make_shared<Text>();
    std::shared_ptr<std::vector<Asked>> asked = std::make_shared<std::vector<Asked>>();
};

// The macro page on the harness, with its controls at hand.
class MacroPageFixture {
public:
    explicit MacroPageFixture(int32_t languageId = 1033)
        : harness(PageHarness::Kind::Legacy, languageId)
    {
        // The shared pointers are taken before Load, because the page then owns the chooser
        // through the unique_ptr.
        ScriptedFiles* chooser = new ScriptedFiles;
        nextFile = chooser->next;
        asked = chooser->asked;
        harness.Links().showProfileKeys = [this] { ++profileKeysShown; };
        page = &harness.Load<MacroPage>(std::unique_ptr<FileChooser>(chooser));
        // The page's clock reads the fixture's now field, which starts at 1000, so tests move time
        // by assigning to it.
        page->SetClock([this] { return now; });
    }

    DListBox& List() { return *harness.Window().FindControl<DListBox>(macro_ids::kMacroList); }
    CRecordList& Steps() { return *harness.Window().FindControl<CRecordList>(macro_ids::kStepList); }
    MControl& Control(int id) { return *harness.Window().FindControl(id); }
    LResult Click(int id) { return harness.Notify(id, kNotifyClick); }

    // A key event as the keyboard grab delivers it.
    LResult Hook(uint32_t message, int32_t virtualKey, Text name = u"k")
    {
        KeyHookEvent event;
        event.virtualKey = virtualKey;
        event.desktopName = std::move(name);
        // A pointer to this local event is passed as the LParam, so it is only valid during this
        // call.
        return harness.Window().SendMessage(messages::kKeyboardHookEvent, message,
                                            reinterpret_cast<LParam>(&event));
    }
    void Press(int32_t virtualKey, Text name = u"k") { Hook(key_messages::kKeyDown, virtualKey, std::move(name)); }
    void Release(int32_t virtualKey, Text name = u"k") { Hook(key_messages::kKeyUp, virtualKey, std::move(name)); }

    // Ends a rename typed into the list's field.
    void Rename(const Text& typed)
    {
        // A rename needs the click to return 1 and the list to be in edit mode before text is
        // typed; EndEdit(true) then commits the typed text.
        ASSERT_EQ(Click(macro_ids::kRenameMacro), 1);
        ASSERT_TRUE(List().IsEditing());
        List().GetEditor()->setText(QString::fromStdU16String(typed));
        List().EndEdit(true);
    }

    // Answers the next message box with its first button, as soon as it is
    // open, and tells which text it had.
    void AnswerNextBox(Text* message = nullptr) { AnswerMessageBoxWhenOpen(1, message); }

    std::vector<Text> ListTexts()
    {
        std::vector<Text> out;
        for (int i = 0; i < List().GetItemCount(); ++i)
            out.push_back(List().GetItemText(i));
        return out;
    }

    std::vector<MacroRecord> Stored(int32_t id)
    {
        std::vector<MacroRecord> list;
        harness.Profiles().ListMacroRecords(id, list);
        return list;
    }

    int32_t SelectedId() { return static_cast<int32_t>(List().GetCurData()); }

    PageHarness harness;
    MacroPage* page = nullptr;
    std::shared_ptr<Text> nextFile;
    std::shared_ptr<std::vector<ScriptedFiles::Asked>> asked;
    int profileKeysShown = 0;
    int64_t now = 1000;
};
