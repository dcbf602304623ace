#include "app/MainWindowLayout.h"

#include "app/FrameIds.h"
#include "app/HomeIds.h"
#include "app/SettingsIds.h"
#include "shell/TextCatalogue.h"
#include "ui/CArea.h"
#include "ui/CCheckButton.h"
#include "ui/CDeviceCtrl.h"
#include "ui/CImageButton.h"
#include "ui/KeyboardCtrl.h"
#include "ui/MButton.h"
#include "ui/MComboBox.h"
#include "ui/MDialog.h"
#include "ui/MPicture.h"
#include "ui/MTabCtrl.h"
#include "ui/MTabLayout.h"
#include "ui/MText.h"
#include "ui/UpgradeButton.h"

namespace {

using namespace frame_ids;
using namespace home_ids;
using namespace settings_ids;

constexpr int kEdges[] = {kEdgeLeft, kEdgeRight, kEdgeTop, kEdgeBottom};

// The settings page's captions; the language selector's entries name each
// language in its own words and stay as they are.
constexpr struct {
    int id;
    int text;
} kSettingsTexts[] = {
    {kLanguageTitle, 150},           {kAutostartBox, 151},         {kResetKeysButton, 152},
    {kSettingsResetButton, 153}, {kSoftwareUpdateButton, 156}, {kFirmwareUpdateButton, 157},
};

template <typename T>
T* Make(MDialog& window, int id, const Text& text = Text(), MControl* parent = nullptr)
{
    return window.CreateControl<T>(id, MRect{}, text, parent);
}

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

void BuildPagesAndTabs(MDialog& window, const TextCatalogue& texts)
{
    // Containers in id order: home 47, keys 48, lighting 49, macros 50,
    // settings 51.
    for (int id = home_ids::kPage; id <= settings_ids::kPage; ++id) {
        MControl* page = window.CreateArea(MTabLayout::kClassName, id, MRect{}, Text());
        if (page && id != home_ids::kPage)
            page->SetVisible(false);
    }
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
    for (const TabItem& tab : kTabItems)
        tabs->InsertItem(tab.item, texts.LoadText(tab.text), tab.icon, window.FindControl(tab.container));
    tabs->SetSelectItem(0);
    tabs->SetVisible(false);
}

void BuildHomePage(MDialog& window, const TextCatalogue& texts)
{
    MControl* home = window.FindControl(home_ids::kPage);
    auto* status = Make<MText>(window, kStatusText, texts.LoadText(60), home);
    status->SetAlignment(MControlFont::kAlignCenter);
    status->SetVAlignment(MControlFont::kVAlignCenter);
    status->SetFontSize(16);
    Make<CDeviceCtrl>(window, kDeviceSelector, Text(), home)->SetImage(u"img_device_state.png", 4);
    Make<MText>(window, kVersionText, Text(), home)->SetVAlignment(MControlFont::kVAlignCenter);
    auto* notice = Make<MText>(window, kNoticeText, Text(), home);
    notice->SetAlignment(MControlFont::kAlignCenter);
    notice->SetVAlignment(MControlFont::kVAlignCenter);
}

void BuildSettingsPage(MDialog& window, const TextCatalogue& texts, const MainWindowSetup& setup)
{
    MControl* page = window.FindControl(settings_ids::kPage);
    Make<CArea>(window, kPanel, Text(), page)->SetTransparent(20, 20, MakeRgb(55, 55, 55));
    Make<MText>(window, kLanguageTitle, Text(), page)->SetVAlignment(MControlFont::kVAlignCenter);
    auto* languages = Make<MComboBox>(window, kLanguageSelector, Text(), page);
    languages->SetImage(u"img_combobox.png", 4);
    languages->AddString(u"Chinese(简体中文)", 2052);
    languages->AddString(u"English", 1033);
    languages->SelectData(setup.languageId);
    auto* autostart = Make<CCheckButton>(window, kAutostartBox, Text(), page);
    autostart->SetImage(u"btn_checkbox.png", 8);
    autostart->SetCheck(setup.autostartEnabled ? 1 : 0);
    for (const int id : {kResetKeysButton, kSettingsResetButton})
        Make<MButton>(window, id, Text(), page)->SetImage(u"btn_apply.png", 4);
    for (const int id : {kSoftwareUpdateButton, kFirmwareUpdateButton})
        Make<UpgradeButton>(window, id, Text(), page)->SetImage(u"btn_apply.png", 4);
    RefreshSettingsPageTexts(window, texts);
    // The third keyboard picture carries the layout's light colour for the
    // settings; the layout loader gives it the keyboard's area, where it would
    // cover the settings, so it stays hidden.
    Make<KeyboardCtrl>(window, kKeyboardPicture, Text(), page)->SetVisible(false);
}

} // namespace

void BuildMainWindow(MDialog& window, const TextCatalogue& texts, const MainWindowSetup& setup,
                     const std::function<void()>& buildPages)
{
    BuildFrameAndHeader(window, texts, setup);
    BuildPagesAndTabs(window, texts);
    BuildHomePage(window, texts);
    if (buildPages)
        buildPages();
    BuildSettingsPage(window, texts, setup);
}

void RefreshSettingsPageTexts(MDialog& window, const TextCatalogue& texts)
{
    for (const auto& caption : kSettingsTexts) {
        if (MControl* control = window.FindControl(caption.id))
            control->SetText(texts.LoadText(caption.text));
    }
}

void PlaceMainWindow(MDialog& window, int w, int h)
{
    if (!window.FindControl(kCloseButton))
        return;
    const int g = w / 2;
    const int c = (w - 350) / 2;

    Place(window, kBackground, 0, 0, w, h);
    Place(window, kEdges[0], 0, 0, 1, h);
    Place(window, kEdges[1], w - 1, 0, w, h);
    Place(window, kEdges[2], 0, 0, w, 1);
    Place(window, kEdges[3], 0, h - 1, w, h);
    Place(window, kHeaderLeft, 1, 1, 260, 50);
    Place(window, kHeaderRight, 280, 1, w - 1, 50);
    Place(window, kTitle, g - 150, 10, g + 150, 40);
    Place(window, kHeaderTitle, 60, 10, 240, 40);
    Place(window, kHeaderIcon, 290, 1, 338, 49);
    Place(window, kCloseButton, w - 60, 10, w - 30, 40);
    Place(window, kMinimiseButton, w - 110, 10, w - 80, 40);
    Place(window, kWebsiteButton, w - 160, 10, w - 130, 40);

    Place(window, kStatusText, c, 280, c + 350, 318);
    Place(window, kDeviceSelector, c, 318, c + 350, 538);
    // The home page begins at x 60; the version text starts inside it.
    Place(window, kVersionText, 70, h - 40, 230, h - 5);
    Place(window, kNoticeText, g - 350, h - 40, g + 350, h - 5);

    Place(window, kTabControl, 1, 60, 61, h - 10);
    if (auto* tabs = window.FindControl<MTabCtrl>(kTabControl)) {
        // The settings item stands at the foot of the bar; its area is in the
        // bar's own coordinates, whose top is at 60.
        for (int index = 0; index < tabs->GetItemCount(); ++index) {
            if (tabs->GetItemID(index) == pages::kSettings)
                tabs->SetItemRect(index, MRect{0, h - 116 - 60, 60, h - 46 - 60});
        }
    }
    for (int id = home_ids::kPage; id <= settings_ids::kPage; ++id)
        Place(window, id, 60, 60, w - 1, h - 1);

    Place(window, kPanel, 60, 60, 320, h - 1);
    Place(window, kLanguageTitle, 80, 120, 180, 150);
    Place(window, kLanguageSelector, 80, 150, 300, 188);
    Place(window, kAutostartBox, 80, 200, 300, 238);
    Place(window, kSettingsResetButton, 80, 360, 300, 396);
    Place(window, kSoftwareUpdateButton, 80, 415, 300, 451);
    Place(window, kFirmwareUpdateButton, 80, 470, 300, 506);
}
