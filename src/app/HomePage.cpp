/*
 * Creates the home page's status text, keyboard selector, version text and notice text inside the
 * page container, then positions them from the client size. Build makes each control with an empty
 * rectangle; Place later finds each by id and sets its rectangle, skipping any id that has no
 * control.
 */
#include "app/HomePage.h"

#include "app/HomeIds.h"
#include "pagekit/PageContext.h"
#include "pagekit/TextCatalogue.h"
#include "ui/CDeviceCtrl.h"
#include "ui/MDialog.h"
#include "ui/MText.h"

using namespace home_ids;

std::optional<PageTab> HomePage::Tab() const
{
    return PageTab{kPageItem, 50, u"icon/tab_home.png", kPage, 0, u"", false, false};
}

void HomePage::Build()
{
    MDialog& window = context_.window;
    MControl* home = Container();
    // A control whose id another module took is refused (null); the window
    // then does not start.
    if (auto* status = window.CreateControl<MText>(kStatusText, MRect{}, context_.texts.LoadText(60), home)) {
        status->SetAlignment(MControlFont::kAlignCenter);
        status->SetVAlignment(MControlFont::kVAlignCenter);
        status->SetFontSize(16);
    }
    if (auto* selector = window.CreateControl<CDeviceCtrl>(kDeviceSelector, MRect{}, Text(), home))
        selector->SetImage(u"img_device_state.png", 4);
    if (auto* version = window.CreateControl<MText>(kVersionText, MRect{}, Text(), home))
        version->SetVAlignment(MControlFont::kVAlignCenter);
    if (auto* notice = window.CreateControl<MText>(kNoticeText, MRect{}, Text(), home)) {
        notice->SetAlignment(MControlFont::kAlignCenter);
        notice->SetVAlignment(MControlFont::kVAlignCenter);
    }
}

void HomePage::Place(int width, int height)
{
    MDialog& window = context_.window;
    const auto place = [&](int id, int left, int top, int right, int bottom) {
        if (MControl* control = window.FindControl(id))
            control->SetRect(left, top, right, bottom);
    };
    const int g = width / 2;
    // c starts a 350-wide column centred in the window: a width of 1200 gives c = 425, so the
    // status text spans 425 to 775 at 280 to 318 and the selector sits right below it, from 318 to
    // 538.
    const int c = (width - 350) / 2;
    place(kStatusText, c, 280, c + 350, 318);
    place(kDeviceSelector, c, 318, c + 350, 538);
    // The home page begins at x 60; the version text starts inside it.
    place(kVersionText, 70, height - 40, 230, height - 5);
    // A 700-wide line centred on g along the bottom edge: a width of 1200 gives 250 to 950.
    place(kNoticeText, g - 350, height - 40, g + 350, height - 5);
}
