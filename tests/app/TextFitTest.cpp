/*
 * Checks that texts fit their controls: each main-window page for both keyboards and both
 * languages, then the program's message boxes with their message and title pairs. FindTextMisfits
 * reports each text that does not fit, and every misfit is added as a failure without stopping the
 * loops.
 */
#include "pagekit/CUIMessageBox.h"
#include "ui/MDialog.h"

#include "ControllerFixture.h"
#include "ShellTestSupport.h"

#include "support/TextFit.h"

#include <gtest/gtest.h>

namespace {

// Every page of the main window shows its texts whole, in both languages,
// with a keyboard attached so that each page has its controls.
class TextFit : public ControllerFixture<KeyboardDlg> {};

TEST_F(TextFit, EveryPageShowsItsTextsWhole)
{
    const struct {
        int tab;
        const char* page;
    } pages[] = {{0, "home"}, {1, "keys and profiles"}, {2, "macros"}, {3, "lighting"}, {4, "settings"}};
    for (const char* keyboard : {"legacy", "framed"}) {
        for (int32_t language : {1033, 2052}) {
            // Each round starts the window with only this keyboard attached and the given
            // language.
            Start({keyboard}, language);
            for (const auto& page : pages) {
                UiCall([&] { Tabs()->PerformClickItem(page.tab); });
                // The page is left to settle before its controls are measured on the UI thread.
                WaitIdle();
                UiCall([&] {
                    for (const TextMisfit& misfit : FindTextMisfits(*window_))
                        ADD_FAILURE() << keyboard << ", language " << language << ", " << page.page << ": " << misfit;
                });
            }
            Stop();
            // The keyboard is unplugged after Stop so that it does not stay attached into the next
            // round.
            keyboards_->Unplug(keyboard);
        }
    }
}

// The message boxes the program shows, message and title as the program
// pairs them, in both languages.
TEST(MessageBoxTexts, AreShownWhole)
{
    const struct {
        int message;
        int title;
        int32_t style;
    } boxes[] = {
        {175, 156, CUIMessageBox::kStyleOneButton},  {176, 157, CUIMessageBox::kStyleTwoButtons},
        {177, 157, CUIMessageBox::kStyleTwoButtons}, {63, 62, CUIMessageBox::kStyleOneButton},
        {167, 168, CUIMessageBox::kStyleTwoButtons},
    };
    for (int32_t language : {1033, 2052}) {
        ShippedTexts shipped;
        shipped.language = language;
        for (const auto& box : boxes) {
            // When a window with the message box title appears, its texts are checked, then button
            // 1 is answered so the modal ShowMessageBox returns. check.Shown() then confirms the
            // box really appeared.
            const WhenShown check(CUIMessageBox::kWindowTitle, [&](MWindow& window) {
                for (const TextMisfit& misfit : FindTextMisfits(dynamic_cast<MDialog&>(window)))
                    ADD_FAILURE() << "language " << language << ", message " << box.message << ": " << misfit;
                CUIMessageBox::AnswerOpenBox(1);
            });
            ShowMessageBox(nullptr, shipped.texts.LoadText(box.message), shipped.texts.LoadText(box.title), box.style,
                           shipped.texts);
            EXPECT_TRUE(check.Shown()) << box.message;
        }
    }
}

} // namespace
