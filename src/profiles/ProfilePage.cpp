/*
 * Runs the profile list and its buttons on the key page through ProfileModel and the database it
 * wraps. Routes declared in DeclareRoutes call the entry methods, which ask the model for each
 * rule and database change, mirror the result in the DListBox, and finish in MakeCurrentAndUpload.
 * That method writes the current profile into the shared selection state, redraws the key picture
 * and application list through page links, and queues the key-map upload task. DesktopActions
 * carries out the PC-side key actions that OtherActionRunner runs. Questions and file dialogs go
 * through prompt_ and chooseFile_ when set, else through the window's boxes and dialogs.
 */
#include "profiles/ProfilePage.h"

#include "base/Trace.h"
#include "keys/KeyPageIds.h"
#include "platform/Shell.h"
#include "platform/TextPaster.h"
#include "platform/TextPasterChoice.h"
#include "profiles/ProfileFile.h"
#include "profiles/ProfileIds.h"
#include "pagekit/CUIMessageBox.h"
#include "pagekit/FileChooser.h"
#include "pagekit/FileProblem.h"
#include "pagekit/PageContext.h"
#include "pagekit/PageLinks.h"
#include "pagekit/RouteTable.h"
#include "pagekit/Selection.h"
#include "pagekit/TaskIds.h"
#include "pagekit/TaskSink.h"
#include "pagekit/TextCatalogue.h"
#include "pagekit/WindowMessages.h"
#include "store/ProfileDatabase.h"
#include "ui/CArea.h"
#include "ui/CImageButton.h"
#include "ui/DListBox.h"
#include "ui/MDialog.h"
#include "ui/ModalLoops.h"
#include "ui/QtText.h"


using namespace profile_ids;

namespace {


// Catalogue ids given to LoadText, or passed as they are to prompt_ when one is set.
constexpr int kTextProfileBase = 65;
constexpr int kTextTooManyProfiles = 295;
constexpr int kTextDeleteQuestion = 290;
constexpr int kTextDeleteCaption = 291;
constexpr int kTextNotice = 33;
constexpr int kTextForbiddenName = 621;
constexpr int kTextEmptyName = 330;
constexpr int kTextResetQuestion = 165;
constexpr int kTextResetCaption = 166;
// Says that a text waits on the clipboard to be pasted by hand.
constexpr int kTextPasteByHand = 213;
constexpr int kTextPasteCaption = 212;
constexpr int kTextSelectToExport = 475;
constexpr int kTextExportCaption = 476;
constexpr int kTextNotWritten = 474;

// Name filters handed unchanged to ChooseFile, one for writing a profile and one for reading one.
constexpr char16_t kExportFilter[] = u"Profile (*.xml)";
constexpr char16_t kImportFilter[] = u"Custom Key (*.xml)";

// Ask styles: one button for notices, two for questions. kCancel is what Ask returns for the
// second button or for a box closed without an answer, so only that answer stops a delete or a
// reset.
constexpr int32_t kStyleOneButton = 0;
constexpr int32_t kStyleTwoButtons = 4;
constexpr int kCancel = 2;

// One image button: its control id, image file, tooltip text id and the left edge Place gives it.
struct ButtonLook {
    int id;
    const char16_t* image;
    int tooltip;
    int left;
};

// Build, Place and RefreshTexts all walk this table. Lefts step by 30 and each button is 20 wide,
// so the rename button covers x 130 to 150.
constexpr ButtonLook kButtons[] = {
    {kAddButton, u"imgbtn_add.png", 28, 70},      {kDeleteButton, u"imgbtn_del.png", 30, 100},
    {kRenameButton, u"imgbtn_edit.png", 29, 130}, {kResetKeysButton, u"imgbtn_reset.png", 37, 160},
    {kImportButton, u"imgbtn_import.png", 26, 190}, {kExportButton, u"imgbtn_export.png", 27, 220},
};

} // namespace

// The desktop as the PC-side key actions reach it: the shell for programs and
// addresses, the paster for texts, this page for profile switches.
class ProfilePage::DesktopActions final : public OtherActionServices {
public:
    // A null paster or notice is replaced by the desktop's own.
    DesktopActions(ProfilePage& page, std::unique_ptr<TextPaster> paster, std::unique_ptr<DesktopNotice> notice)
        : page_(page), paster_(paster ? std::move(paster) : MakeDesktopTextPaster()),
          notice_(notice ? std::move(notice) : std::make_unique<BusNotice>())
    {
        // The callback reads runner_ only when the paster calls it. runner_ is assigned after this
        // constructor returns, so the paster must not call it before then.
        paster_->SetLeftOnClipboard([this] { page_.runner_->LeftOnClipboard(); });
    }

    // Each launch goes straight to the shell and returns the shell's success.
    bool LaunchProgram(const Text& path) override { return page_.context_.shell.StartProgram(path); }
    bool LaunchCommand(const std::vector<Text>& command) override
    {
        return page_.context_.shell.StartCommand(command);
    }
    bool OpenAddress(const Text& address) override { return page_.context_.shell.OpenAddress(address); }
    PasteOutcome PasteText(const Text& text) override
    {
        // Refused leaves the switch, and so does any result not listed, so both end as Failed.
        switch (paster_->Paste(text)) {
        case PasteResult::Typed: return PasteOutcome::Pasted;
        case PasteResult::OnClipboardOnly: return PasteOutcome::LeftOnClipboard;
        case PasteResult::Pending: return PasteOutcome::Pending;
        case PasteResult::Refused: break;
        }
        return PasteOutcome::Failed;
    }
    // A notification leaves the focus with the window the text was meant
    // for; the box only where no notification service answers.
    void TellPasteByHand() override
    {
        // Show receives the caption, the message and a fallback. The fallback opens the page's own
        // box with the same two texts.
        const TextCatalogue& texts = page_.context_.texts;
        notice_->Show(texts.LoadText(kTextPasteCaption), texts.LoadText(kTextPasteByHand),
                      [this] { page_.Ask(kTextPasteByHand, kTextPasteCaption, kStyleOneButton); });
    }
    void ShowProfile(int32_t profile) override
    {
        // The keyboard only reports the key: the profile becomes the active
        // one and its key map goes to the keyboard, as a choice in the list does.
        page_.model_.Activate(profile);
        page_.SelectItemOf(profile);
        // true: the upload is queued and the wait dialog is shown, as for a click in the list.
        page_.MakeCurrentAndUpload(profile, true);
    }
    // Busy while the paster or the notice has not finished; ProfilePage::AwaitsDesktop reports
    // this.
    bool AwaitsDesktop() const { return paster_->Busy() || notice_->Busy(); }

private:
    ProfilePage& page_;
    std::unique_ptr<TextPaster> paster_;
    std::unique_ptr<DesktopNotice> notice_;
};

// runner_ holds a reference to *actions_, so actions_ is created first. The class declares them in
// that order, so runner_ is destroyed before the actions it refers to.
ProfilePage::ProfilePage(PageContext& context, std::unique_ptr<TextPaster> paster,
                         std::unique_ptr<DesktopNotice> notice)
    : PageModule(context), model_(context.profiles)
{
    actions_ = std::make_unique<DesktopActions>(*this, std::move(paster), std::move(notice));
    runner_ = std::make_unique<OtherActionRunner>(*actions_);
}

// Defined here, where DesktopActions is a complete type, because std::unique_ptr's deleter needs
// the complete type.
ProfilePage::~ProfilePage() = default;

bool ProfilePage::AwaitsDesktop() const
{
    return actions_->AwaitsDesktop();
}

// Lets other pages reload the list, reset the current profile's keys and follow an application's
// profile.
void ProfilePage::Link(PageLinks& links)
{
    links.loadProfileList = [this] { LoadProfileList(); };
    links.resetProfileKeys = [this] { ResetProfileKeys(); };
    links.followProfile = [this](int32_t id) { FollowProfile(id); };
}

void ProfilePage::DeclareRoutes(RouteTable& routes)
{
    // Registers a click route for the control id. The handler ignores the message arguments, runs
    // the action and returns 1.
    auto click = [&](int id, std::function<void()> action) {
        routes.AddControl(id, kNotifyClick, Name(), [action = std::move(action)](int, int, WParam, LParam) -> LResult {
            action();
            return 1;
        });
    };
    click(kAddButton, [this] { AddProfileEntry(); });
    click(kDeleteButton, [this] { DeleteProfileEntry(); });
    click(kRenameButton, [this] { StartRename(); });
    click(kResetKeysButton, [this] { ResetProfileKeys(); });
    click(kImportButton, [this] { ImportProfileEntry(); });
    click(kExportButton, [this] { ExportProfileEntry(); });
    click(kList, [this] { SelectProfile(); });
    // The list's edit-end notification ends an in-place rename.
    routes.AddControl(kList, kNotifyEditEnd, Name(), [this](int, int, WParam, LParam) -> LResult {
        EndRename();
        return 1;
    });
    // The menu command arrives in LParam. Rename only opens the edit box, and EndRename runs when
    // the edit ends. Import and export send the buttons' own click notification, so they take the
    // same route as a click.
    routes.AddMessage(messages::kProfileMenu, Name(), [this](WParam, LParam command) -> LResult {
        switch (command) {
        case kMenuDelete: DeleteProfileEntry(); break;
        case kMenuRename:
            if (DListBox* list = List())
                list->ShowEdit();
            break;
        // The file commands are the buttons' own: whoever handles those clicks.
        case kMenuImport: context_.window.SendNotification(kImportButton, kNotifyClick, 0, 0); break;
        case kMenuExport: context_.window.SendNotification(kExportButton, kNotifyClick, 0, 0); break;
        default: break;
        }
        return 1;
    });
    // LParam carries the action id, narrowed to 32 bits.
    routes.AddMessage(messages::kKeyFunctionRequest, Name(), [this](WParam, LParam id) -> LResult {
        RunOtherAction(static_cast<int32_t>(id));
        return 1;
    });
}

// Controls are created with empty rectangles and Place gives them their positions. The frame is
// created before the list. RefreshTexts at the end sets the tooltips and the model's language.
void ProfilePage::Build()
{
    MDialog& window = context_.window;
    // Beside the key picture, in the key page's container.
    MControl* page = window.FindControl(key_page_ids::kPageContainer);
    for (const ButtonLook& look : kButtons) {
        if (auto* button = window.CreateControl<CImageButton>(look.id, MRect{}, Text(), page))
            button->SetImage(look.image, 4);
    }
    window.CreateControl<CArea>(kListFrame, MRect{}, Text(), page);
    if (auto* list = window.CreateControl<DListBox>(kList, MRect{}, Text(), page)) {
        list->SetEditImage(u"img_edit.png");
        list->SetItemIcon(u"icon/icon_circle.png");
    }
    RefreshTexts();
}

// The buttons form one row from y 65 to 85. The frame and the list share the rectangle from x 60
// to 260 and from y 90 down to height - 1 - kAppAreaHeight.
void ProfilePage::Place(int /*width*/, int height)
{
    MDialog& window = context_.window;
    for (const ButtonLook& look : kButtons) {
        if (MControl* button = window.FindControl(look.id))
            button->SetRect(look.left, 65, look.left + 20, 85);
    }
    // The applications the profile follows take the foot of the column.
    for (const int id : {kListFrame, kList}) {
        if (MControl* control = window.FindControl(id))
            control->SetRect(60, 90, 260, height - 1 - kAppAreaHeight);
    }
}

// The language is handed to the model before the early return, so later default names use the new
// base word even when the list is empty.
void ProfilePage::RefreshTexts()
{
    for (const ButtonLook& look : kButtons) {
        if (MControl* button = context_.window.FindControl(look.id))
            button->SetTooltip(context_.texts.LoadText(look.tooltip));
    }
    model_.SetLanguage(context_.languageId.load(), context_.texts.LoadText(kTextProfileBase));
    DListBox* list = List();
    if (!list || list->GetItemCount() == 0)
        return;
    // Default names follow the language; the stored names stay.
    std::vector<ProfileInfo> profiles;
    context_.profiles.ListProfiles(profiles);
    // Each item is matched to a database row by its id. An item whose id is not found keeps its
    // text.
    for (int i = 0; i < list->GetItemCount(); ++i) {
        const int64_t id = list->GetItemData(i);
        for (const ProfileInfo& info : profiles) {
            if (info.profile == id) {
                list->ModifyItemString(i, model_.Shown(info.name));
                break;
            }
        }
    }
}

DListBox* ProfilePage::List() const
{
    return context_.window.FindControl<DListBox>(kList);
}

// prompt_ takes the place of the box, and its answer is returned as the box's would be.
int ProfilePage::Ask(int messageText, int captionText, int32_t style)
{
    if (prompt_)
        return prompt_(messageText, captionText, style);
    return ShowMessageBox(&context_.window, context_.texts.LoadText(messageText), context_.texts.LoadText(captionText),
                          style, context_.texts);
}

// prompt_ receives the one-button style here, and its answer is ignored.
void ProfilePage::Notice(int messageText, int captionText)
{
    if (prompt_) {
        prompt_(messageText, captionText, kStyleOneButton);
        return;
    }
    ShowInformation(&context_.window, context_.texts.LoadText(captionText), context_.texts.LoadText(messageText));
}

Text ProfilePage::ChooseFile(bool save, const Text& filter)
{
    if (chooseFile_)
        return chooseFile_(save, filter);
    DialogFileChooser dialog;
    return save ? dialog.ChooseSaveFile(context_.window, filter) : dialog.ChooseOpenFile(context_.window, filter);
}

// Changing the profile also resets fnLayer to 0 in the same update.
void ProfilePage::SetCurrent(int32_t id)
{
    context_.selection.Update([id](SelectionState& s) {
        s.currentProfile = id;
        s.fnLayer = 0;
    });
}

// Selects the first item holding id. Nothing changes when no item holds it.
void ProfilePage::SelectItemOf(int32_t id)
{
    DListBox* list = List();
    if (!list)
        return;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        if (list->GetItemData(i) == id) {
            list->SetCurSel(i);
            return;
        }
    }
}

// The language is set before Load so that profiles seeded for an empty database get the current
// base word. The old items are removed before Load.
void ProfilePage::LoadProfileList()
{
    model_.SetLanguage(context_.languageId.load(), context_.texts.LoadText(kTextProfileBase));
    DListBox* list = List();
    if (list)
        list->DeleteAllItems();
    const ProfileList loaded = model_.Load();
    if (list) {
        for (const ProfileItem& item : loaded.items)
            list->AddString(item.name, item.id);
        // loaded.selected is -1 when the list is empty. The current profile is still set, and the
        // keys shown, even without the list control.
        list->SetCurSel(loaded.selected);
    }
    SetCurrent(loaded.current);
    ShowCurrentKeys();
}

void ProfilePage::ShowCurrentKeys()
{
    PageLinks::Call(context_.links.showProfileKeys);
    PageLinks::Call(context_.links.showProfileApps);
}

void ProfilePage::MakeCurrentAndUpload(int32_t id, bool fromWindow)
{
    // SetCurrent comes first because ShowCurrentKeys and the links after it show the current
    // profile.
    SetCurrent(id);
    ShowCurrentKeys();
    PageLinks::Call(context_.links.profileMadeCurrent);
    if (!fromWindow) {
        // Callers outside the window never wait: an upload already queued
        // reads the current profile when it runs, so the last choice wins.
        context_.tasks.QueueOnce(tasks::kUploadKeyMap);
        return;
    }
    // From the window, each call queues its own upload and shows the wait dialog.
    context_.tasks.Queue(tasks::kUploadKeyMap);
    context_.tasks.ShowWait();
}

// A click with no selection disables the key picture and leaves the current profile as it was.
void ProfilePage::SelectProfile()
{
    DListBox* list = List();
    if (!list)
        return;
    MControl* picture = context_.window.FindControl(key_page_ids::kPicture);
    const int selected = list->GetCurSel();
    if (selected < 0) {
        if (picture)
            picture->SetEnabled(false);
        return;
    }
    if (!context_.tasks.IsIdle()) {
        // Not applied while an upload waits: the list goes back to the
        // profile whose keys the keyboard is getting.
        SelectItemOf(context_.selection.CurrentProfile());
        return;
    }
    if (picture)
        picture->SetEnabled(true);
    // The item's data is the profile id.
    ActivateProfile(static_cast<int32_t>(list->GetItemData(selected)));
}

// A missing list control counts as the id not being listed, so the result is false and nothing
// changes.
bool ProfilePage::ActivateProfile(int32_t id)
{
    DListBox* list = List();
    bool listed = false;
    for (int i = 0; list && i < list->GetItemCount() && !listed; ++i)
        listed = list->GetItemData(i) == id;
    if (!listed)
        return false;
    SelectItemOf(id);
    model_.Activate(id);
    MakeCurrentAndUpload(id, true);
    return true;
}

// The names passed to Add are the texts the list shows, so the free number is found among shown
// names. A Failed result is dropped without a message.
void ProfilePage::AddProfileEntry()
{
    DListBox* list = List();
    if (!list)
        return;
    const std::vector<Text> names = list->GetItemTexts();
    const AddedProfile added = model_.Add(names);
    if (added.status == AddStatus::TooMany) {
        // The caption is the base word's text.
        Ask(kTextTooManyProfiles, kTextProfileBase, kStyleOneButton);
        return;
    }
    if (added.status != AddStatus::Added)
        return;
    // The new item goes last, is selected, and becomes current with an upload. Add already made it
    // the active profile.
    list->SetCurSel(list->AddString(model_.Shown(added.name), added.id));
    MakeCurrentAndUpload(added.id, true);
}

void ProfilePage::DeleteProfileEntry()
{
    DListBox* list = List();
    if (!list)
        return;
    const int selected = list->GetCurSel();
    // A negative device position means no keyboard. CanDelete then refuses, as it does for fewer
    // than two items or no selection.
    const bool keyboard = context_.selection.DevicePosition() >= 0;
    if (!ProfileModel::CanDelete(static_cast<size_t>(list->GetItemCount()), selected, keyboard))
        return;
    if (Ask(kTextDeleteQuestion, kTextDeleteCaption, kStyleTwoButtons) == kCancel)
        return;
    if (!model_.Delete(static_cast<int32_t>(list->GetItemData(selected))))
        return;
    list->DeleteItem(selected);
    // At least two items existed, so at least one remains and next is a valid index. Deleting item
    // 2 of three gives next 1, and deleting item 0 gives 0.
    const int next = ProfileModel::SelectionAfterDelete(selected, static_cast<size_t>(list->GetItemCount()));
    list->SetCurSel(next);
    const auto id = static_cast<int32_t>(list->GetItemData(next));
    // The profile now on the keyboard is the active one from here on.
    model_.Activate(id);
    MakeCurrentAndUpload(id, true);
}

// Nothing happens when the edit box does not open. Otherwise the list is redrawn and takes the
// focus for typing.
void ProfilePage::StartRename()
{
    DListBox* list = List();
    if (!list || !list->ShowEdit())
        return;
    list->UpdateControl(1, 0);
    list->SetFocus();
}

// The edited text is read back from the item itself. On a refusal the box is shown first, then the
// item gets the stored name back through renamed.shown.
void ProfilePage::EndRename()
{
    DListBox* list = List();
    if (!list)
        return;
    const int selected = list->GetCurSel();
    if (selected < 0)
        return;
    const auto id = static_cast<int32_t>(list->GetItemData(selected));
    const RenamedProfile renamed = model_.Rename(id, list->GetItemText(selected));
    if (renamed.status == RenameStatus::ForbiddenWord)
        Ask(kTextForbiddenName, kTextNotice, kStyleOneButton);
    else if (renamed.status == RenameStatus::Empty)
        Ask(kTextEmptyName, kTextNotice, kStyleOneButton);
    list->ModifyItemString(selected, renamed.shown);
    PageLinks::Call(context_.links.showProfileApps);
}

// The keys are cleared for the current profile, not for the list's selection. The first custom
// slot is selected before the upload is queued.
void ProfilePage::ResetProfileKeys()
{
    if (Ask(kTextResetQuestion, kTextResetCaption, kStyleTwoButtons) == kCancel)
        return;
    const int32_t profile = context_.selection.CurrentProfile();
    model_.ResetKeys(profile);
    PageLinks::Call(context_.links.selectFirstCustomSlot);
    MakeCurrentAndUpload(profile, true);
}

// The runner reads the action from the database, and the results come back through DesktopActions.
void ProfilePage::RunOtherAction(int32_t id)
{
    runner_->Run(context_.profiles, id);
}

// A missing list control counts as no selection, so the notice is shown. An empty path means the
// dialog was cancelled.
void ProfilePage::ExportProfileEntry()
{
    DListBox* list = List();
    const int selected = list ? list->GetCurSel() : -1;
    if (selected < 0) {
        Notice(kTextSelectToExport, kTextExportCaption);
        return;
    }
    const Text path = ChooseFile(true, kExportFilter);
    if (path.empty())
        return;
    // The name as the list shows it; the path as chosen, without an extension added.
    if (!ExportProfileTo(static_cast<int32_t>(list->GetItemData(selected)), list->GetItemText(selected), path)) {
        // With prompt_ set, the not-written text is handed to it. Otherwise the window's own
        // message names the path.
        if (prompt_)
            prompt_(kTextNotWritten, kTextExportCaption, kStyleOneButton);
        else
            TellFileNotWritten(&context_.window, context_.texts, kTextExportCaption, path);
    }
}

bool ProfilePage::ExportProfileTo(int32_t id, const Text& shownName, const Text& path)
{
    return ExportProfileFile(context_.profiles, id, shownName, path);
}

// Called from the window, so the upload shows the wait dialog.
void ProfilePage::ImportProfileEntry()
{
    const Text path = ChooseFile(false, kImportFilter);
    if (!path.empty())
        ImportProfileFrom(path, true);
}

ImportedProfile ProfilePage::ImportProfileFrom(TextView path, bool fromWindow)
{
    const ImportedProfile imported = ImportProfileFile(context_.profiles, path);
    // The macro list is refilled whenever macros were added, even when the import reports a status
    // other than Imported.
    if (!imported.addedMacros.empty())
        PageLinks::Call(context_.links.fillMacroList);
    if (imported.status != ImportStatus::Imported)
        return imported;
    // The imported profile is appended under its shown name and selected, and becomes current.
    if (DListBox* list = List())
        list->SetCurSel(list->AddString(model_.Shown(imported.name), imported.profile));
    MakeCurrentAndUpload(imported.profile, fromWindow);
    return imported;
}

// The database's active profile is left as it is. An id not in the list leaves the selection as it
// was but still becomes current.
void ProfilePage::FollowProfile(int32_t id)
{
    SelectItemOf(id);
    MakeCurrentAndUpload(id, false);
}

// Unlike SelectProfile, there is no idle check and no check that the list holds the id. The upload
// is queued once, without the wait dialog.
void ProfilePage::ChooseProfile(int32_t id)
{
    SelectItemOf(id);
    if (MControl* picture = context_.window.FindControl(key_page_ids::kPicture))
        picture->SetEnabled(true);
    model_.Activate(id);
    MakeCurrentAndUpload(id, false);
}
