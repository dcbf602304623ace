/*
 * Creates and positions the main window's fixed controls: background, edge strips, header areas,
 * titles, header icon and three header buttons, then one container per page tab and a vertical tab
 * bar, then the page modules' own controls. Every control is created with an empty rectangle and
 * gets its place only from PlaceMainWindow, which derives it from the client width and height.
 * BuildMainWindow must therefore run before placing means anything; PlaceMainWindow uses the close
 * button's presence to tell whether it has.
 */
#include "app/MainWindowLayout.h"

#include "app/FrameIds.h"
#include "app/PageModules.h"
#include "pagekit/TextCatalogue.h"
#include "ui/CArea.h"
#include "ui/CImageButton.h"
#include "ui/MDialog.h"
#include "ui/MPicture.h"
#include "ui/MTabCtrl.h"
#include "ui/MText.h"

namespace {

using namespace frame_ids;

// Left, right, top, bottom: PlaceMainWindow indexes the strips in exactly this order.
constexpr int kEdges[] = {kEdgeLeft, kEdgeRight, kEdgeTop, kEdgeBottom};

// Controls start with an empty rectangle; PlaceMainWindow gives the real one.
template <typename T>
T* Make(MDialog& window, int id, const Text& text = Text(), MControl* parent = nullptr)
{
    return window.CreateControl<T>(id, MRect{}, text, parent);
}

// An id that finds no control is skipped.
void Place(MDialog& window, int id, int left, int top, int right, int bottom)
{
    if (MControl* control = window.FindControl(id))
        control->SetRect(left, top, right, bottom);
}

void BuildFrameAndHeader(MDialog& window, const TextCatalogue& texts, const MainWindowSetup& setup)
{
    Make<MPicture>(window, kBackground)->SetImage(u"main_bkg.png");
    for (int id : kEdges)
        Make<CArea>(window, id)->SetTransparent(50, 50, MakeRgb(200, 200, 200));
    for (int id : {kHeaderLeft, kHeaderRight})
        Make<CArea>(window, id)->SetTransparent(20, 20, MakeRgb(55, 55, 55));
    Make<MPicture>(window, kLogo)->SetImage(u"logo/logo.png");
    auto* title = Make<MText>(window, kTitle);
    title->SetAlignment(MControlFont::kAlignCenter);
    title->SetVAlignment(MControlFont::kVAlignCenter);
    title->SetFontSize(18);
    auto* pageTitle = Make<MText>(window, kHeaderTitle);
    pageTitle->SetVAlignment(MControlFont::kVAlignCenter);
    pageTitle->SetFontSize(16);
    Make<MPicture>(window, kHeaderIcon)->SetImage(u"logo/logo.png");
    auto* close = Make<CImageButton>(window, kCloseButton);
    close->SetImage(u"main_sysbtn_close.png");
    close->SetTooltip(setup.closeTooltip);
    auto* minimise = Make<CImageButton>(window, kMinimiseButton);
    minimise->SetImage(u"main_sysbtn_min.png");
    minimise->SetTooltip(texts.LoadText(3));
    auto* website = Make<CImageButton>(window, kWebsiteButton);
    website->SetImage(u"main_sysbtn_website.png");
    website->SetTooltip(texts.LoadText(5));
}

void BuildPagesAndTabs(MDialog& window, const TextCatalogue& texts, PageModules& pages)
{
    // The containers must exist first, because InsertItem below looks up each tab's container by
    // id.
    pages.BuildContainers(window);
    auto* tabs = Make<MTabCtrl>(window, kTabControl);
    // A dark bar rather than light grey keeps the tab captions readable in
    // the dark theme.
    tabs->SetBkColor(MakeRgb(0x22, 0x25, 0x2d));
    tabs->SetTabCtrlWidth(60);
    tabs->SetTabCtrlHeight(60);
    tabs->SetLeftRightPading(0, 60);
    tabs->SetTopBottomPading(0, 300);
    tabs->SetItemWidth(60, 60, 1);
    tabs->SetItemHeight(60, 60, 1);
    // Tabs come in the modules' composition order.
    for (const PageTab& tab : pages.Tabs())
        tabs->InsertItem(tab.item, texts.LoadText(tab.text), tab.icon, window.FindControl(tab.container));
    // The bar starts with its first item selected and is created hidden.
    tabs->SetSelectItem(0);
    tabs->SetVisible(false);
}

} // namespace

void BuildMainWindow(MDialog& window, const TextCatalogue& texts, const MainWindowSetup& setup,
                     PageModules& pages)
{
    BuildFrameAndHeader(window, texts, setup);
    BuildPagesAndTabs(window, texts, pages);
    // Module controls are built only after their containers and tabs exist.
    pages.Build();
}

void PlaceMainWindow(MDialog& window, int w, int h, PageModules& pages)
{
    // The close button is created in BuildFrameAndHeader, so its absence means nothing has been
    // built yet.
    if (!window.FindControl(kCloseButton))
        return;
    // g is the horizontal centre; the title is 300 wide around it, e.g. w 1000 puts it at 350 to
    // 650.
    const int g = w / 2;

    Place(window, kBackground, 0, 0, w, h);
    // One-pixel strips along each edge: with w 1000 and h 700 the right strip covers x 999 to
    // 1000.
    Place(window, kEdges[0], 0, 0, 1, h);
    Place(window, kEdges[1], w - 1, 0, w, h);
    Place(window, kEdges[2], 0, 0, w, 1);
    Place(window, kEdges[3], 0, h - 1, w, h);
    Place(window, kHeaderLeft, 1, 1, 260, 50);
    Place(window, kHeaderRight, 280, 1, w - 1, 50);
    Place(window, kTitle, g - 150, 10, g + 150, 40);
    Place(window, kHeaderTitle, 60, 10, 240, 40);
    Place(window, kHeaderIcon, 290, 1, 338, 49);
    // Buttons are 30 wide with 20-pixel gaps, counted from the right edge: close at w-60, minimise
    // at w-110, website at w-160.
    Place(window, kCloseButton, w - 60, 10, w - 30, 40);
    Place(window, kMinimiseButton, w - 110, 10, w - 80, 40);
    Place(window, kWebsiteButton, w - 160, 10, w - 130, 40);

    // The bar is 60 wide, from y 60 down to 10 pixels above the bottom.
    Place(window, kTabControl, 1, 60, 61, h - 10);
    if (auto* tabs = window.FindControl<MTabCtrl>(kTabControl)) {
        // An item at the foot of the bar; its area is in the bar's own
        // coordinates, whose top is at 60.
        for (int index = 0; index < tabs->GetItemCount(); ++index) {
            const std::optional<PageTab> tab = pages.FindTab(tabs->GetItemID(index));
            if (tab && tab->atFoot)
                tabs->SetItemRect(index, MRect{0, h - 116 - 60, 60, h - 46 - 60});
        }
    }
    // Pages are placed last, after the bar they sit beside.
    pages.Place(w, h);
}
