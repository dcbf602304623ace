/*
 * Runs the part of the key page where each profile lists the applications whose focus switches the
 * keyboard to it, and drives that switching. Build creates the controls, Place lays them out and
 * RefreshTexts fills their texts; routes tie clicks to AddApp, RemoveSelectedApp and SetFollowing,
 * which write the stored list or setting and redraw through ShowProfileApps. Start starts every
 * focus source, and each report goes to following_ and restarts the single-shot settle_ timer.
 * When the timer fires, Settled asks following_ for a profile and passes it to
 * links.followProfile.
 */
#include "profiles/FocusFollowPage.h"

#include "base/Trace.h"
#include "keys/DesktopEntries.h"
#include "keys/KeyPageIds.h"
#include "pagekit/CUIMessageBox.h"
#include "pagekit/PageContext.h"
#include "pagekit/PageLinks.h"
#include "pagekit/RouteTable.h"
#include "pagekit/Selection.h"
#include "pagekit/TextCatalogue.h"
#include "platform/SettingsStore.h"
#include "profiles/AppNames.h"
#include "profiles/FocusFollowIds.h"
#include "profiles/ProfileIds.h"
#include "store/DisplayName.h"
#include "store/ProfileDatabase.h"
#include "ui/CArea.h"
#include "ui/CCheckButton.h"
#include "ui/CImageButton.h"
#include "ui/DListBox.h"
#include "ui/MComboBox.h"
#include "ui/MDialog.h"
#include "ui/MEdit.h"
#include "ui/MIcon.h"
#include "ui/MText.h"
#include "ui/QtText.h"

#include <QLineEdit>

#include <QTimer>

#include <algorithm>
#include <cstdlib>

using namespace focus_ids;

namespace {

constexpr int kTextProfileBase = 65;
constexpr int kTextTitle = 1601;
constexpr int kTextRemove = 1602;
constexpr int kTextAddChosen = 1603;
constexpr int kTextAddTyped = 1604;
constexpr int kTextFollow = 1605;
constexpr int kTextChoice = 1606;
constexpr int kTextEdit = 1607;
constexpr int kTextEmpty = 1608;
constexpr int kTextTooLong = 1609;
constexpr int kTextControlChar = 1610;
constexpr int kTextAlreadyListed = 1611;
constexpr int kTextListFull = 1612;
constexpr int kTextCaption = 1613;
constexpr int kTextComesFirst = 1614; // "%s" is the profile that lists the id first
constexpr int kTextFollowingOff = 1615;
constexpr int kTextNoneListed = 1616;
constexpr int kTextNoWindows = 1617;
constexpr int kTextNotStored = 1618;
constexpr int kTextEditHint = 1619;

// Replaces only the first "%s"; a text without one comes back unchanged.
Text Replace(Text format, const Text& value)
{
    const size_t at = format.find(u"%s");
    if (at != Text::npos)
        format.replace(at, 2, value);
    return format;
}

} // namespace

// running is true while the source's Start has succeeded and its gone listener has not yet run;
// RunningSources and FillOpenApplications read it.
struct FocusFollowPage::Source {
    FocusSourcePtr source;
    bool running = false;
};

FocusFollowPage::FocusFollowPage(PageContext& context, SettingsStore& settings, std::vector<FocusSourcePtr> sources,
                                 std::vector<std::string> ownIds)
    : PageModule(context), settings_(settings), settle_(std::make_unique<QTimer>())
{
    // Null sources are dropped here, so later code calls every source without testing it.
    for (FocusSourcePtr& source : sources) {
        if (source)
            sources_.push_back(std::make_unique<Source>(Source{std::move(source), false}));
    }
    following_.SetOwnIds(std::move(ownIds));
    // Any stored value other than kFollowOff, 2, enables following.
    following_.SetEnabled(settings_.ReadSettingInt(kFollowSetting) != kFollowOff);
    settle_->setSingleShot(true);
    // A coarse timer may fire 5 % early, inside the settle time.
    settle_->setTimerType(Qt::PreciseTimer);
    settle_->setInterval(FocusFollowing::kSettleMs);
    // Calling start on a running single-shot timer pushes its timeout back, so only the last of
    // several quick focus changes settles.
    QObject::connect(settle_.get(), &QTimer::timeout, [this] { Settled(); });
}

FocusFollowPage::~FocusFollowPage() = default;

void FocusFollowPage::Link(PageLinks& links)
{
    links.showProfileApps = [this] { ShowProfileApps(); };
}

void FocusFollowPage::DeclareRoutes(RouteTable& routes)
{
    // Each control action is wrapped to return 1 to the route table; the helper captures routes by
    // reference and is only called within this method.
    auto on = [&](int id, int code, std::function<void()> action) {
        routes.AddControl(id, code, Name(), [action = std::move(action)](int, int, WParam, LParam) -> LResult {
            action();
            return 1;
        });
    };
    on(kAppRemove, kNotifyClick, [this] { RemoveSelectedApp(); });
    on(kAppAddChosen, kNotifyClick, [this] {
        auto* choice = context_.window.FindControl<MComboBox>(kAppChoice);
        // Item data is an index into openApps_; the no-windows placeholder carries -1, and an
        // index outside openApps_ is ignored, so neither adds anything.
        const int64_t index = choice && choice->GetCurSel() >= 0 ? choice->GetCurData() : -1;
        if (index >= 0 && static_cast<size_t>(index) < openApps_.size())
            AddApp(openApps_[static_cast<size_t>(index)]);
    });
    on(kAppAddTyped, kNotifyClick, [this] {
        auto* edit = context_.window.FindControl<MEdit>(kAppEdit);
        // The edit is cleared only on success, so a refused id stays in it for the user to correct
        // after the message.
        if (edit && AddApp(TextToUtf8(edit->GetText())) == AppIdCheck::Ok)
            edit->SetText(Text());
    });
    on(kFollowBox, kNotifyClick, [this] {
        if (auto* box = context_.window.FindControl<CCheckButton>(kFollowBox))
            SetFollowing(box->GetCheck() != 0);
    });
    on(kAppChoice, kNotifySelChange, [this] { ShowChosenIcon(); });
}

void FocusFollowPage::Build()
{
    MDialog& window = context_.window;
    MControl* page = window.FindControl(key_page_ids::kPageContainer);
    // Controls start with empty rectangles and texts; Place sets their positions and RefreshTexts
    // their texts.
    window.CreateControl<CArea>(kAppFrame, MRect{}, Text(), page);
    if (auto* title = window.CreateControl<MText>(kAppTitle, MRect{}, Text(), page))
        title->SetMultiLine(false);
    for (const auto& [id, image] : {std::pair{kAppRemove, u"imgbtn_del.png"}, std::pair{kAppAddChosen, u"imgbtn_add.png"},
                                    std::pair{kAppAddTyped, u"imgbtn_add.png"}}) {
        if (auto* button = window.CreateControl<CImageButton>(id, MRect{}, Text(), page))
            button->SetImage(image, 4);
    }
    window.CreateControl<DListBox>(kAppList, MRect{}, Text(), page);
    window.CreateControl<MIcon>(kAppIcon, MRect{}, Text(), page);
    if (auto* choice = window.CreateControl<MComboBox>(kAppChoice, MRect{}, Text(), page))
        choice->SetImage(u"img_combobox.png", 4);
    if (auto* edit = window.CreateControl<MEdit>(kAppEdit, MRect{}, Text(), page)) {
        // Room for one character over the limit, so that an overlong id is
        // refused with a message instead of cut silently.
        edit->SetLimitText(static_cast<int>(kMaxAppIdBytes) + 1);
    }
    if (auto* box = window.CreateControl<CCheckButton>(kFollowBox, MRect{}, Text(), page)) {
        box->SetImage(u"btn_checkbox.png", 8);
        box->SetCheck(following_.Enabled() ? 1 : 0);
    }
    if (auto* summary = window.CreateControl<MText>(kFollowSummary, MRect{}, Text(), page))
        summary->SetMultiLine(true);
    RefreshTexts();
}

void FocusFollowPage::Place(int /*width*/, int height)
{
    // Everything sits in a band of profile_ids::kAppAreaHeight at the bottom of the page, with
    // offsets counted from its top; the width is not used, so the band keeps fixed x positions
    // from 60 to 260.
    const int top = height - 1 - profile_ids::kAppAreaHeight;
    auto place = [&](int id, int left, int y0, int right, int y1) {
        if (MControl* control = context_.window.FindControl(id))
            control->SetRect(left, top + y0, right, top + y1);
    };
    place(kAppFrame, 60, 0, 260, profile_ids::kAppAreaHeight);
    place(kAppTitle, 66, 10, 228, 32);
    place(kAppRemove, 234, 11, 254, 31);
    place(kAppList, 60, 36, 260, 138);
    place(kAppIcon, 64, 148, 84, 168);
    place(kAppChoice, 90, 144, 226, 172);
    place(kAppAddChosen, 234, 148, 254, 168);
    place(kAppEdit, 64, 180, 226, 206);
    place(kAppAddTyped, 234, 183, 254, 203);
    place(kFollowBox, 62, 214, 258, 238);
    place(kFollowSummary, 66, 244, 256, profile_ids::kAppAreaHeight - 2);
}

void FocusFollowPage::RefreshTexts()
{
    MDialog& window = context_.window;
    const TextCatalogue& texts = context_.texts;
    if (MControl* title = window.FindControl(kAppTitle))
        title->SetText(texts.LoadText(kTextTitle));
    if (MControl* box = window.FindControl(kFollowBox))
        box->SetText(texts.LoadText(kTextFollow));
    if (auto* edit = window.FindControl<MEdit>(kAppEdit); edit && edit->GetEditor())
        edit->GetEditor()->setPlaceholderText(ToQString(texts.LoadText(kTextEditHint)));
    for (const auto& [id, text] : {std::pair{kAppRemove, kTextRemove}, std::pair{kAppAddChosen, kTextAddChosen},
                                   std::pair{kAppAddTyped, kTextAddTyped}, std::pair{kAppChoice, kTextChoice},
                                   std::pair{kAppEdit, kTextEdit}}) {
        if (MControl* control = window.FindControl(id))
            control->SetTooltip(texts.LoadText(text));
    }
    entries_.reset(); // names in the new language
    // Both the profile's list and the open-application choice show entry names, so both are
    // rebuilt; they reload entries through Entries.
    ShowProfileApps();
    FillOpenApplications();
}

void FocusFollowPage::Start()
{
    // Profiles are loaded before any source starts, since a source may report the current focus
    // from inside its own Start.
    ReloadProfiles();
    for (auto& entry : sources_) {
        Source* source = entry.get();
        // The gone listener keeps a raw Source pointer; each Source is heap-owned by sources_ and
        // is destroyed together with its source in Stop.
        source->running = source->source->Start(
            [this](const FocusedApplication& application) { ApplicationFocused(application); },
            [this, source] {
                source->running = false;
                following_.Forget();
                Trace("focus", "%s: the source went away; following it stops", source->source->Name());
            });
        Trace("focus", "%s: %s", source->source->Name(), source->running ? "following" : "not offered here");
    }
    // The choice is filled after all sources have started, as only running ones are asked for
    // their windows.
    FillOpenApplications();
}

void FocusFollowPage::Stop()
{
    // The timer is stopped before the sources go, so no settle fires once following is torn down.
    settle_->stop();
    sources_.clear();
}

void FocusFollowPage::OnPageShown(int pageItem)
{
    // Windows open and close while the page is hidden, so the choice is refilled each time the key
    // page shows.
    if (pageItem == key_page_ids::kPageItem)
        FillOpenApplications();
}

std::vector<std::string> FocusFollowPage::RunningSources() const
{
    std::vector<std::string> names;
    for (const auto& source : sources_) {
        if (source->running)
            names.emplace_back(source->source->Name());
    }
    return names;
}

void FocusFollowPage::ApplicationFocused(const FocusedApplication& application)
{
    // Nothing listed: nothing follows, and the active profile is left alone.
    if (following_.AnyListed() && following_.Focused(application))
        settle_->start();
}

void FocusFollowPage::Settled()
{
    // Without a keyboard there is no key map to send; the next choice or
    // device ready sets the current profile anyway.
    if (context_.selection.DevicePosition() < 0) {
        following_.Forget();
        return;
    }
    // following_ picks the profile from the current and the active profile; only a positive result
    // switches, and only when the page links offer followProfile.
    const int32_t profile = following_.Settled(context_.selection.CurrentProfile(), context_.profiles.GetActiveProfile());
    if (profile > 0 && context_.links.followProfile)
        context_.links.followProfile(profile);
}

void FocusFollowPage::ReloadProfiles()
{
    following_.SetProfiles(ReadFollowingProfiles(context_.profiles));
}

int32_t FocusFollowPage::SelectedProfile() const
{
    // The profile list's item data is the profile id; 0 stands for no selection, which AddApp,
    // RemoveSelectedApp and the enabled buttons treat as nothing to edit.
    const auto* list = context_.window.FindControl<DListBox>(profile_ids::kList);
    return list && list->GetCurSel() >= 0 ? static_cast<int32_t>(list->GetCurData()) : 0;
}

const std::vector<DesktopEntry>& FocusFollowPage::Entries()
{
    // Desktop entries are read once and cached until RefreshTexts drops the cache. Language 2052
    // reads zh_CN names; any other language reads en_US.
    if (!entries_) {
        const char* locale = context_.languageId.load() == 2052 ? "zh_CN" : "en_US";
        entries_ = std::make_unique<std::vector<DesktopEntry>>(InstalledApplications(
            XdgDataFolders(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"), std::getenv("HOME")), locale));
    }
    return *entries_;
}

Text FocusFollowPage::AppLabel(const std::string& id) const
{
    // The desktop's name where an entry describes the application; the
    // summary below the list names the ids.
    const DesktopEntry* entry = entries_ ? EntryForApp(*entries_, id) : nullptr;
    // AppLabel never loads entries itself, so its callers call Entries first; without the cache it
    // shows the raw id.
    return entry && !entry->name.empty() ? entry->name : Utf8ToText(id);
}

void FocusFollowPage::ShowProfileApps()
{
    // Profiles are reread from the database, and entries are loaded so AppLabel has names to use.
    ReloadProfiles();
    Entries();
    MDialog& window = context_.window;
    const int32_t selected = SelectedProfile();
    std::vector<ProfileInfo> infos;
    context_.profiles.ListProfiles(infos);
    auto shownName = [&](int32_t profile) {
        for (const ProfileInfo& info : infos) {
            if (info.profile == profile)
                return DisplayProfileName(info.name, context_.languageId.load(), context_.texts.LoadText(kTextProfileBase));
        }
        return Text();
    };

    if (auto* list = window.FindControl<DListBox>(kAppList)) {
        list->DeleteAllItems();
        // Only the selected profile's ids are listed, each with its index in the stored list as
        // item data, which RemoveSelectedApp reads back.
        for (const FollowingProfile& profile : following_.Profiles()) {
            if (profile.profile != selected)
                continue;
            for (size_t i = 0; i < profile.apps.size(); ++i) {
                Text label = AppLabel(profile.apps[i]);
                // An id listed by an earlier profile too follows that one.
                const int32_t first = following_.FirstListing(profile.apps[i]);
                // If profile 3 lists "steam" first and profile 5 lists it too, profile 5's row
                // shows its label followed by the comes-first text naming profile 3.
                if (first != selected)
                    label += u" " + Replace(context_.texts.LoadText(kTextComesFirst), shownName(first));
                list->AddString(label, static_cast<int64_t>(i));
            }
        }
    }
    // The editing controls work only with a profile selected; the choice itself stays enabled.
    for (const int id : {kAppAddChosen, kAppAddTyped, kAppEdit, kAppRemove}) {
        if (MControl* control = window.FindControl(id))
            control->SetEnabled(selected > 0);
    }

    Text summary;
    if (!following_.Enabled()) {
        summary = context_.texts.LoadText(kTextFollowingOff);
    } else if (!following_.AnyListed()) {
        summary = context_.texts.LoadText(kTextNoneListed);
    } else {
        // The summary names each id once, under the profile that lists it first, by its raw id
        // rather than its desktop name, with one line for each profile that has any.
        for (const FollowingProfile& profile : following_.Profiles()) {
            Text apps;
            for (const std::string& app : profile.apps) {
                if (following_.FirstListing(app) != profile.profile)
                    continue;
                apps += (apps.empty() ? u"" : u", ") + Utf8ToText(app);
            }
            if (!apps.empty())
                summary += (summary.empty() ? u"" : u"\n") + shownName(profile.profile) + u": " + apps;
        }
    }
    if (MControl* text = window.FindControl(kFollowSummary)) {
        text->SetText(summary);
        // The area shows a few lines; the tip shows them all.
        text->SetTooltip(summary);
    }
}

void FocusFollowPage::FillOpenApplications()
{
    auto* choice = context_.window.FindControl<MComboBox>(kAppChoice);
    // openApps_ is filled even without the choice control, since the add-chosen route indexes it.
    openApps_.clear();
    for (const auto& source : sources_) {
        if (!source->running)
            continue;
        for (std::string& id : source->source->OpenApplications()) {
            // Sources may report the same application in different case; the first spelling kept
            // wins.
            const bool known = std::any_of(openApps_.begin(), openApps_.end(),
                                           [&](const std::string& other) { return SameAppId(other, id); });
            // The program's own windows never switch anything.
            if (!known && !following_.IsOwn({{id}}))
                openApps_.push_back(std::move(id));
        }
    }
    if (!choice)
        return;
    Entries();
    choice->DeleteAllItems();
    for (size_t i = 0; i < openApps_.size(); ++i)
        choice->AddString(AppLabel(openApps_[i]), static_cast<int64_t>(i));
    // With no open windows, the single placeholder item carries -1, which the add route ignores.
    if (openApps_.empty())
        choice->AddString(context_.texts.LoadText(kTextNoWindows), -1);
    // Selecting the first item and updating the icon keep icon and choice in step after every
    // refill.
    choice->SetCurSel(0);
    ShowChosenIcon();
}

void FocusFollowPage::ShowChosenIcon()
{
    auto* choice = context_.window.FindControl<MComboBox>(kAppChoice);
    auto* icon = context_.window.FindControl<MIcon>(kAppIcon);
    if (!choice || !icon)
        return;
    // The icon follows the chosen application's desktop entry; the placeholder or an id with no
    // entry clears it.
    const int64_t index = choice->GetCurSel() >= 0 ? choice->GetCurData() : -1;
    const DesktopEntry* entry = index >= 0 && static_cast<size_t>(index) < openApps_.size()
                                    ? EntryForApp(Entries(), openApps_[static_cast<size_t>(index)])
                                    : nullptr;
    icon->SetIcon(entry ? entry->icon : Text());
}

AppIdCheck FocusFollowPage::AddApp(const std::string& typed)
{
    const int32_t profile = SelectedProfile();
    // Without a selected profile nothing is added or told; Empty is returned, so the caller keeps
    // the typed text.
    if (profile <= 0)
        return AppIdCheck::Empty;
    // Reloading first makes the check and the new list start from what the database holds now, not
    // from the page's last read.
    ReloadProfiles();
    std::vector<std::string> apps;
    for (const FollowingProfile& listed : following_.Profiles()) {
        if (listed.profile == profile)
            apps = listed.apps;
    }
    const std::string id = TrimAppId(typed);
    const AppIdCheck check = CheckAppId(id, apps);
    if (check != AppIdCheck::Ok) {
        Tell(check);
        return check;
    }
    // The new id goes last in this profile's list. A store failure is only shown to the user: Ok
    // is still returned, and the list redrawn below is the one reread from the database.
    apps.push_back(id);
    if (!context_.profiles.SetProfileApps(profile, JoinAppIds(apps))) {
        Trace("focus", "the applications of profile %d could not be stored", profile);
        // notice_, where set, receives the text and caption ids in place of a message box; Tell
        // does the same.
        if (notice_)
            notice_(kTextNotStored, kTextCaption);
        else
            ShowMessageBox(&context_.window, context_.texts.LoadText(kTextNotStored),
                           context_.texts.LoadText(kTextCaption), 0, context_.texts);
    }
    ShowProfileApps();
    return check;
}

void FocusFollowPage::RemoveSelectedApp()
{
    const int32_t profile = SelectedProfile();
    auto* list = context_.window.FindControl<DListBox>(kAppList);
    if (profile <= 0 || !list || list->GetCurSel() < 0)
        return;
    // The index comes from the list as last shown; after reloading, an index past the profile's
    // current list is skipped rather than erased.
    const auto index = static_cast<size_t>(list->GetCurData());
    ReloadProfiles();
    for (const FollowingProfile& listed : following_.Profiles()) {
        if (listed.profile != profile || index >= listed.apps.size())
            continue;
        std::vector<std::string> apps = listed.apps;
        apps.erase(apps.begin() + static_cast<std::ptrdiff_t>(index));
        context_.profiles.SetProfileApps(profile, JoinAppIds(apps));
        break;
    }
    ShowProfileApps();
}

void FocusFollowPage::SetFollowing(bool on)
{
    // The stored "1" and "2" match kFollowOn and kFollowOff.
    settings_.WriteSettingString(kFollowSetting, on ? u"1" : u"2");
    following_.SetEnabled(on);
    if (auto* box = context_.window.FindControl<CCheckButton>(kFollowBox))
        box->SetCheck(on ? 1 : 0);
    if (!on) {
        settle_->stop();
        // The profile a focused application brought goes: the active one is back.
        const int32_t active = context_.profiles.GetActiveProfile();
        // The active profile is sent back only with a device present and a different current
        // profile; the pending settle was stopped above, so it cannot switch again afterwards.
        if (active > 0 && active != context_.selection.CurrentProfile() && context_.selection.DevicePosition() >= 0 &&
            context_.links.followProfile)
            context_.links.followProfile(active);
    }
    ShowProfileApps();
}

void FocusFollowPage::Tell(AppIdCheck check)
{
    // Ok returns without a message; every other check has its own text.
    int text = kTextEmpty;
    switch (check) {
    case AppIdCheck::Ok: return;
    case AppIdCheck::Empty: text = kTextEmpty; break;
    case AppIdCheck::TooLong: text = kTextTooLong; break;
    case AppIdCheck::ControlChar: text = kTextControlChar; break;
    case AppIdCheck::AlreadyListed: text = kTextAlreadyListed; break;
    case AppIdCheck::ListFull: text = kTextListFull; break;
    }
    if (notice_)
        notice_(text, kTextCaption);
    else
        ShowMessageBox(&context_.window, context_.texts.LoadText(text), context_.texts.LoadText(kTextCaption), 0,
                       context_.texts);
}
