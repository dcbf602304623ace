/*
 * Implements the harness for testing a single page module, made of three parts. A task sink
 * records queued tasks and can drain them inline; a dialog subclass forwards control
 * notifications, and the window messages a page owns, to the route table. PageHarness wires an
 * emulated transport with two keyboards, the accepted devices from the product config, the
 * selection, a profile database in a temporary folder and the light frames. Attach takes each page
 * through a fixed order of calls. The destructor unwinds in the reverse order: it stops the pages,
 * destroys the window, frees the pages and closes the database.
 */
#include "support/PageHarness.h"

#include "definitions/LayoutDefinition.h"
#include "definitions/ProductConfig.h"
#include "platform/Folders.h"
#include "ui/Manager.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

// Each task goes both into the pending queue and into the history; duplicates are kept.
void RecordingTaskSink::Queue(int32_t task)
{
    std::lock_guard guard(lock_);
    queue_.push_back(task);
    all_.push_back(task);
}

// Duplicates are checked only against pending tasks, not against the history. For example, after
// QueueOnce(5) and RunQueued, a second QueueOnce(5) returns true again.
bool RecordingTaskSink::QueueOnce(int32_t task)
{
    std::lock_guard guard(lock_);
    if (std::find(queue_.begin(), queue_.end(), task) != queue_.end())
        return false;
    queue_.push_back(task);
    all_.push_back(task);
    return true;
}

// busy_ is true either after SetBusy(true) or while RunQueued is inside a task body.
bool RecordingTaskSink::IsIdle() const
{
    std::lock_guard guard(lock_);
    return queue_.empty() && !busy_;
}

// Returns a copy of the full history, including tasks already run, because RunQueued never clears
// all_.
std::vector<int32_t> RecordingTaskSink::Queued() const
{
    std::lock_guard guard(lock_);
    return all_;
}

std::vector<int32_t> RecordingTaskSink::RunQueued(const TaskTable& table)
{
    std::vector<int32_t> run;
    for (;;) {
        int32_t task = 0;
        {
            std::lock_guard guard(lock_);
            if (queue_.empty())
                break;
            task = queue_.front();
            queue_.pop_front();
        }
        const TaskTable::Entry* entry = table.Find(task);
        // An unknown task, or one without a body, is dropped from the queue and left out of the
        // returned list.
        if (!entry || !entry->body)
            continue;
        // Setting busy_ around the body makes IsIdle report false while the task runs.
        busy_ = true;
        entry->body();
        busy_ = false;
        run.push_back(task);
    }
    return run;
}

// The main window as a page sees it: notifications and messages go through
// the routes the page declared.
class PageHarness::HarnessWindow : public MDialog {
public:
    explicit HarnessWindow(const RouteTable& routes) : routes_(routes) {}

protected:
    LResult OnMessage(int id, int code, WParam wParam, LParam lParam) override
    {
        return routes_.DispatchControl(id, code, wParam, lParam);
    }
    LResult OnWindowMessage(uint32_t msg, WParam wParam, LParam lParam) override
    {
        // Only messages a page declared go to the routes; all others get the dialog's default
        // handling.
        if (routes_.OwnsMessage(msg))
            return routes_.DispatchMessage(msg, wParam, lParam);
        return MDialog::OnWindowMessage(msg, wParam, lParam);
    }

private:
    // This refers to the harness's routes_, which is declared before window_ and is therefore
    // destroyed after the window.
    const RouteTable& routes_;
};

namespace {

constexpr uint16_t kLegacyProduct = 0x0001;
constexpr uint16_t kFramedProduct = 0x0002;
constexpr uint16_t kVendor = 0x1209;

// The names given here are the ones Keyboard() later looks up in the transport.
EmulatedKeyboardSetup Setup(const char* name, uint16_t productId, KeyboardGeneration generation)
{
    EmulatedKeyboardSetup setup;
    setup.name = name;
    setup.productId = productId;
    setup.generation = generation;
    return setup;
}

} // namespace

// Members are initialized in declaration order, so window_ already exists when context_ binds
// *window_.
PageHarness::PageHarness(Kind keyboard, int32_t languageId)
    : languageId_(languageId),
      texts_(GetModuleFolder(), languageId_),
      transport_(std::make_shared<EmulatedHidTransport>()),
      devices_(transport_),
      keyboardAccess_(devices_),
      window_(std::make_unique<HarnessWindow>(routes_)),
      context_{*window_,        texts_,     languageId_, shell_,     profiles_, lightFrames_,
               keyboardAccess_, keyboards_, tasks_,      selection_, links_},
      keyboard_(keyboard)
{
    // The skin folder is set before the window is created, using the current theme.
    Manager::Instance().SetSkinFolder(GetModuleFolder() + u"skins/" + Manager::Instance().GetTheme() + u"/");
    // Both keyboards are always added; Kind only chooses which one the selection points at.
    transport_->AddKeyboard(Setup("legacy", kLegacyProduct, KeyboardGeneration::Legacy));
    transport_->AddKeyboard(Setup("framed", kFramedProduct, KeyboardGeneration::Framed));

    // Every keyboard in the product config becomes an accepted device before Refresh, so the
    // enumeration sees them.
    ProductConfig config = ReadProductConfig(ProductConfigPath(GetModuleFolder()));
    for (const KeyboardEntry& entry : config.keyboards)
        devices_.AddAcceptedDevice(entry.vendorId, entry.productId, entry.pathPattern);
    devices_.Refresh();
    keyboards_.entries = config.keyboards;

    const uint16_t product = keyboard == Kind::Legacy ? kLegacyProduct : kFramedProduct;
    for (size_t i = 0; i < keyboards_.entries.size(); ++i) {
        KeyboardEntry& entry = keyboards_.entries[i];
        // FindDevice returns -1 when there is no match, which gives connected 0.
        entry.devicePosition = devices_.FindDevice(entry.vendorId, entry.productId);
        entry.connected = entry.devicePosition == -1 ? 0 : 1;
        // The selection is set only for entries with this vendor and the chosen product; if
        // several match, the last one wins, because each Update overwrites the fields.
        if (entry.vendorId != kVendor || entry.productId != product)
            continue;
        LayoutDefinition layout;
        ReadLayoutCapabilities(LayoutPath(GetModuleFolder(), entry.layoutFile), layout);
        selection_.Update([&](SelectionState& s) {
            s.deviceType = entry.deviceType;
            s.devicePosition = entry.devicePosition;
            s.keyboardIndex = static_cast<int32_t>(i);
            s.layoutName = entry.layoutFile;
            s.layout = layout;
        });
    }

    // The db subfolder is created before the database is opened inside the temporary folder.
    const std::string data = folder_.Path().string() + "/";
    std::filesystem::create_directories(data + "db");
    profiles_.OpenForModel(Utf8ToText(data), u"ORVA 87_V1");
    lightFrames_.OpenLightFrames(GetModuleFolder());

    window_->Create(nullptr, u"ORVA 87", 0, 0, 1200, 720);
}

PageHarness::~PageHarness()
{
    // Pages are stopped in the reverse order of their attachment.
    for (auto it = pages_.rbegin(); it != pages_.rend(); ++it)
        (*it)->Stop();
    // The window's controls go while the pages that made them still exist.
    window_->DestroyWindow();
    // Pages are freed only after the window is gone, and the database is closed last.
    pages_.clear();
    profiles_.CloseDatabase();
}

// The routes and task bodies are in place before Build creates controls and before Start runs; the
// page is kept only after Start returns.
void PageHarness::Attach(std::unique_ptr<PageModule> page)
{
    page->Link(links_);
    page->DeclareRoutes(routes_);
    page->RegisterTasks(taskTable_);
    page->Build();
    page->Place(window_->GetClientWidth(), window_->GetClientHeight());
    page->Start();
    pages_.push_back(std::move(page));
}

MDialog& PageHarness::Window()
{
    return *window_;
}

EmulatedKeyboard& PageHarness::Keyboard()
{
    return *transport_->Keyboard(keyboard_ == Kind::Legacy ? "legacy" : "framed");
}

LResult PageHarness::Notify(int id, int code, WParam wParam, LParam lParam)
{
    return window_->SendNotification(id, code, wParam, lParam);
}

std::string PageHarness::Screenshot(const std::string& name)
{
    // An empty string comes back when the artifacts variable is unset, when the window has no
    // widget or when saving fails; otherwise the picture is written as <folder>/<name>.png.
    const char* folder = std::getenv("ORVA_TEST_ARTIFACTS");
    if (!folder || !window_->GetWidget())
        return {};
    const std::string path = std::string(folder) + "/" + name + ".png";
    return window_->GetWidget()->grab().save(QString::fromStdString(path)) ? path : std::string();
}
