/*
 * Checks that a page module added to the controller through `ControllerWith<NotesPage>` becomes a
 * full page. It gets a tab after the product's tabs, a hidden container sized to the window, a
 * placed button, page-switch calls, a routed click and renewed texts after a language change.
 * `NotesPage` records each switch and click in `seen`, so the test can read back what the page was
 * told and in what order.
 */
#include "app/PageModules.h"
#include "pagekit/PageContext.h"
#include "pagekit/RouteTable.h"
#include "pagekit/TextCatalogue.h"
#include "ui/MButton.h"
#include "ui/MPicture.h"

#include "ControllerFixture.h"

#include <string>
#include <vector>

namespace {

// A page as a new folder would bring it: its tab, one button in its
// container, and what it saw of the page switches.
class NotesPage final : public PageModule {
public:
    // The tab item id, container id, button id and caption text id the page uses. The test looks
    // controls up by these ids, so they must not clash with the product's.
    static constexpr int kItem = 7;
    static constexpr int kContainer = 131;
    static constexpr int kButton = 132;
    static constexpr int kCaption = 33;

    using PageModule::PageModule;

    std::string Name() const override { return "notes"; }
    std::optional<PageTab> Tab() const override
    {
        // `kCaption` is given twice. The test later checks the tab text, control 39 and the button
        // against that one text.
        return PageTab{kItem, kCaption, u"icon/tab_home.png", kContainer, kCaption, u"icon/icon_config.png"};
    }
    void DeclareRoutes(RouteTable& routes) override
    {
        routes.AddControl(kButton, kNotifyClick, Name(), [this](int, int, WParam, LParam) -> LResult {
            seen.push_back("click");
            return 1;
        });
    }
    void Build() override { context_.window.CreateControl<MButton>(kButton, MRect{}, Text(), Container()); }
    void Place(int width, int) override
    {
        if (MControl* button = context_.window.FindControl(kButton))
            button->SetRect(width - 200, 100, width - 100, 140);
    }
    void OnPageShown(int item) override { seen.push_back("shown " + std::to_string(item)); }
    void OnPageLeft(int item) override { seen.push_back("left " + std::to_string(item)); }
    void RefreshTexts() override
    {
        if (MControl* button = context_.window.FindControl(kButton))
            button->SetText(context_.texts.LoadText(kCaption));
    }

    std::vector<std::string> seen;
};

// Builds the controller with `NotesPage` added to the product's pages, which is all a new page
// needs.
class PageComposition : public ControllerFixture<ControllerWith<NotesPage>> {};

TEST_F(PageComposition, APageAddedByOneLineHasItsTabContainerHeaderAndRoutes)
{
    // Starts with the "legacy" keyboard emulated.
    Start({"legacy"});
    NotesPage& notes = window_->Added();
    // Its tab follows the product's, and its container holds its button.
    const int last = Tabs()->GetItemCount() - 1;
    ASSERT_EQ(Tabs()->GetItemID(last), NotesPage::kItem);
    MControl* container = Control(NotesPage::kContainer);
    ASSERT_NE(container, nullptr);
    EXPECT_FALSE(container->IsVisible());
    EXPECT_EQ(container->GetRect(), (MRect{60, 60, 1199, 719}));
    EXPECT_EQ(Control(NotesPage::kButton)->GetRect(), (MRect{1000, 100, 1100, 140}));

    Tabs()->PerformClickItem(last);
    EXPECT_TRUE(container->IsVisible());
    EXPECT_EQ(Control(39)->GetText(), TextOf(NotesPage::kCaption));
    EXPECT_EQ(notes.seen.back(), "shown 7");
    // Leaving for tab 1 hides the container and sends both a "left 7" and a "shown 1". The test
    // only requires "left 7" somewhere in `seen`, not its position.
    Tabs()->PerformClickItem(1);
    EXPECT_FALSE(container->IsVisible());
    EXPECT_EQ(notes.seen.back(), "shown 1");
    EXPECT_NE(std::find(notes.seen.begin(), notes.seen.end(), "left 7"), notes.seen.end());

    EXPECT_EQ(window_->SendNotification(NotesPage::kButton, kNotifyClick, 0, 0), 1);
    EXPECT_EQ(notes.seen.back(), "click");
    // The route table names the module that declared the route.
    EXPECT_EQ(window_->Routes().ControlOwner(NotesPage::kButton, kNotifyClick), "notes");

    // A language change renews its caption in the bar and its own texts.
    window_->Context().languageId = 2052;
    // The language id is set first, because `RefreshTexts` reloads every caption through the
    // catalogue in the current language.
    window_->RefreshTexts();
    MTabItemInfo info;
    ASSERT_TRUE(Tabs()->GetItemInfo(last, info));
    EXPECT_EQ(info.text, TextOf(NotesPage::kCaption));
    EXPECT_EQ(Control(NotesPage::kButton)->GetText(), TextOf(NotesPage::kCaption));
}

} // namespace
