/*
 * Runs a text script against the program, one command per line. Start installs an application-wide
 * event filter and posts the first step. Steps are low-priority posted events, and the filter
 * counts the queued calls and window messages delivered meanwhile, so a step can tell whether what
 * the last command caused has settled. Each step first lets any wait a command set run out, then
 * looks up the command's word in the verb table and calls its member. A failure or the end of the
 * script starts the ending, which closes popups, edits, loops and dialogs one per step and then
 * destroys the main window.
 */
#include "app/sim/AutomationDriver.h"

#include "app/sim/PcKeyboard.h"

#include "app/CloseWindowTipDlg.h"
#include "app/KeyboardDlg.h"
#include "base/Numbers.h"
#include "device/EmulatedHidTransport.h"
#include "keys/CustomKeyDlg.h"
#include "keys/KeyPageIds.h"
#include "pagekit/CUIMessageBox.h"
#include "ui/CDeviceCtrl.h"
#include "ui/CRecordList.h"
#include "ui/EventHandOver.h"
#include "ui/DListBox.h"
#include "ui/KeyFuncControl.h"
#include "ui/KeyboardCtrl.h"
#include "ui/MComboBox.h"
#include "ui/MEdit.h"
#include "ui/MTextArea.h"
#include "ui/MSlider.h"
#include "ui/MTabCtrl.h"
#include "ui/Manager.h"
#include "ui/MenuWnd.h"
#include "ui/ModalLoops.h"
#include "ui/QtText.h"
#include "ui/WindowWidget.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// A number as scripts write it: decimal, or hexadecimal with 0x.
bool ParseNumber(const std::string& word, int64_t& value)
{
    // An empty word is rejected. Hexadecimal needs at least one digit after 0x, so 0x alone fails,
    // and a minus sign is allowed only on decimals: -12 is accepted, while -0x1F fails the decimal
    // check at its x, and a lone - fails as well.
    if (word.empty())
        return false;
    const Text text = AsciiToText(word);
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        if (word.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos)
            return false;
        value = HexToUInt(text);
        return true;
    }
    const size_t start = word[0] == '-' ? 1 : 0;
    if (start == word.size() || word.find_first_not_of("0123456789", start) != std::string::npos)
        return false;
    value = DecimalToInt(text);
    return true;
}

std::string Quote(const Text& text)
{
    // Quotes and backslashes get a backslash in front, and a line break is written as backslash n,
    // so each quoted text stays on one line of the dump: the text a"b comes out as "a\"b".
    std::string out = "\"";
    for (char c : TextToUtf8(text)) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Joins the words from index from onwards with single spaces, so runs of spaces in the script
// collapse to one; the result is empty when from is at or past the end.
std::string Rest(const std::vector<std::string>& words, size_t from)
{
    std::string joined;
    for (size_t i = from; i < words.size(); ++i) {
        if (!joined.empty())
            joined += ' ';
        joined += words[i];
    }
    return joined;
}

// The selection and items of the controls that hold lists.
std::string ListState(MControl* control)
{
    // Only the control types tested below add state to a dump line; any other control adds
    // nothing.
    std::ostringstream out;
    auto items = [&](int count, auto text) {
        out << " items=[";
        for (int i = 0; i < count; ++i)
            out << (i ? "," : "") << Quote(text(i));
        out << "]";
    };
    if (auto* list = dynamic_cast<DListBox*>(control)) {
        out << " sel=" << list->GetCurSel();
        items(list->GetItemCount(), [&](int i) { return list->GetItemText(i); });
    } else if (auto* combo = dynamic_cast<MComboBox*>(control)) {
        out << " sel=" << combo->GetCurSel();
        items(combo->GetItemCount(), [&](int i) { return combo->GetItemText(i); });
    } else if (auto* tabs = dynamic_cast<MTabCtrl*>(control)) {
        out << " sel=" << tabs->GetSelectItem();
        items(tabs->GetItemCount(), [&](int i) {
            MTabItemInfo info;
            tabs->GetItemInfo(i, info);
            // Each tab is written as its id, shown or hidden, and its text, for example
            // 3:shown:Keys.
            return AsciiToText(std::to_string(info.id) + (info.visible ? ":shown:" : ":hidden:")) + info.text;
        });
    } else if (auto* steps = dynamic_cast<CRecordList*>(control)) {
        out << " sel=" << steps->GetCurSel() << " records=[";
        const auto records = steps->GetRecordItems();
        for (size_t i = 0; i < records.size(); ++i)
            out << (i ? "," : "") << "(" << Quote(records[i].text) << "," << records[i].type << ","
                << records[i].value << "," << records[i].delay << ")";
        out << "]";
    } else if (auto* picture = dynamic_cast<KeyboardCtrl*>(control)) {
        out << " mode=" << picture->GetKeyboardCtrlMode() << " selected=" << picture->GetSelectedKey()
            << " colours=[";
        bool first = true;
        for (const KeyboardCtrl::KeyItem& key : picture->GetKeyItems()) {
            // Only keys with a non-zero colour are listed, each as its code in two hex digits and
            // its colour in eight, for example 0x04:00FF0000.
            if (key.color == 0)
                continue;
            char entry[32];
            std::snprintf(entry, sizeof entry, "%s0x%02X:%08X", first ? "" : ",", key.code, key.color);
            out << entry;
            first = false;
        }
        out << "]";
    } else if (auto* picker = dynamic_cast<KeyFuncControl*>(control)) {
        out << " group=" << picker->GetCurGroup() << " checked=";
        if (const auto checked = picker->GetCheckedItem())
            out << checked->value << ',' << checked->value2 << ',' << checked->value3 << ':' << Quote(checked->label);
        else
            out << "none";
        out << " groups=[";
        const auto groups = picker->GetGroups();
        for (size_t i = 0; i < groups.size(); ++i) {
            out << (i ? "," : "") << "(" << Quote(groups[i].title);
            // A group shows its title and, when it has items, the values of its first and last
            // item.
            if (!groups[i].items.empty())
                out << "," << groups[i].items.front().value << "," << groups[i].items.back().value;
            out << ")";
        }
        out << "]";
    } else if (auto* selector = dynamic_cast<CDeviceCtrl*>(control)) {
        const auto devices = selector->GetDevices();
        out << " sel=" << selector->GetChosenIndex() << " type=" << selector->GetCurDeviceType();
        items(static_cast<int>(devices.size()), [&](int i) {
            return devices[i].name + (devices[i].connected ? u":attached" : u":absent");
        });
    }
    return out.str();
}

// An event type registered just for the driver, so that event() can tell its own steps apart from
// everything else it receives.
const QEvent::Type kStepEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Rounds a step waits for the windows to settle before it goes on all the
// same (a source that posts without end must not stop the script).
constexpr int kMaxSettleRounds = 10000;
// A key event from XTest comes back through the X server.
constexpr int kXKeyDelayMs = 20;
// Poll interval of the waits that check a condition, and the default time-out of the idle, busy,
// file and request-read waits.
constexpr int kIdlePollMs = 10;
constexpr int kDefaultIdleTimeoutMs = 10000;

int64_t NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The file dialog that is open (a page runs it modally), or null.
QFileDialog* OpenFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Commands that act on the main window's controls as the mouse does.
bool ActsAsTheMouse(const std::string& verb)
{
    // Only these verbs wait for a task that holds the window disabled before they run; the others
    // run at once.
    static const std::set<std::string> kVerbs = {"click", "choose", "slide", "key", "pick", "edit"};
    return kVerbs.count(verb) != 0;
}

// The open popup menu, or null.
MenuWnd* OpenMenu()
{
    // Popup menus are found by their window title and count only while visible.
    auto* menu = dynamic_cast<MenuWnd*>(MWindow::FindByTitle(u"Menu Window"));
    return menu && menu->IsWindowVisible() ? menu : nullptr;
}

} // namespace

const std::vector<AutomationDriver::Verb>& AutomationDriver::Verbs()
{
    using D = AutomationDriver;
    // Each entry holds the word, its argument synopsis for the usage line, the member that runs it
    // and a description. Several members serve two words and tell them apart by the first word:
    // Idle for idle and busy, Plug for plug and unplug, Answer for answer and prompt, and
    // PressOrRelease for press and release.
    static const std::vector<Verb> verbs = {
        {"notify", "<id> <code> [wParam] [lParam]", &D::Notify, "reports a notification of a control to the main window"},
        {"click", "<id>", &D::Click, "clicks a control as the mouse does"},
        {"choose", "<id> <index>", &D::Choose, "chooses an item of a list-like control"},
        {"slide", "<id> <position>", &D::Slide, "moves a slider and notifies as the mouse does"},
        {"key", "<picture id> <hid code> [right]", &D::Key, "clicks or right-clicks a key of a keyboard picture"},
        {"pick", "<code> [value2 value3]", &D::Pick, "picks an item of the key function picker"},
        {"dialog", "click <id> | choose <id> <index> | edit <id> <text>", &D::DialogCommand,
         "acts on a control of the open custom key dialog"},
        {"edit", "<id> <text>", &D::Edit, "puts text into an edit field or a list's in-place editor and ends the edit"},
        {"post", "<message> [wParam] [lParam]", &D::Post, "posts a window message to the main window"},
        {"task", "<n>", &D::Task, "appends a task to the worker's queue"},
        {"wait", "<ms>", &D::Wait, "lets the program run for a time"},
        {"end-within", "<ms>", &D::EndWithin, "lets the program end by itself; fails when it still runs after ms"},
        {"idle", "[timeout-ms]", &D::Idle, "waits until the worker has no task, the windows nothing posted and no desktop answer is due"},
        {"busy", "[timeout-ms]", &D::Idle, "waits until a task of the worker holds the window disabled"},
        {"await", "<file> [timeout-ms]", &D::Await, "waits until the file exists: the sign of a helper outside that its part is done"},
        {"dump", "<file>", &D::DumpCommand, "writes every open window, control and popup menu entry"},
        {"png", "<file> [window title]", &D::Png, "saves a picture of the main window or of an open window"},
        {"plug", "<keyboard>", &D::Plug, "plugs an emulated keyboard in"},
        {"unplug", "<keyboard>", &D::Plug, "pulls an emulated keyboard out"},
        {"request", "<keyboard> <action id>", &D::Request, "the keyboard sends a request report"},
        {"answer", "<1|2>", &D::Answer, "answers the open message box with its first or second button"},
        {"prompt", "<1|2>", &D::Answer, "applies the open close prompt with its first or second choice"},
        {"tray", "click | double | menu | command <n>", &D::Tray, "acts on the tray icon or chooses a tray menu command"},
        {"press", "<key>", &D::PressOrRelease, "a key of the PC keyboard goes down"},
        {"release", "<key>", &D::PressOrRelease, "a key of the PC keyboard goes up"},
        {"file", "<path> | cancel", &D::File, "answers the open file dialog with a path, or cancels it"},
        {"menu", "<command>", &D::Menu, "chooses an entry of the open popup menu"},
        {"timed", "<command>", &D::Timed, "runs a command and prints the time until the frame it caused is drawn"},
        {"quit", "", &D::Quit, "closes what is open and ends the program in the orderly way"},
    };
    return verbs;
}

std::string AutomationDriver::Usage(const Verb& verb)
{
    const std::string arguments = verb.arguments;
    // A verb without arguments, such as quit, shows only its name.
    return arguments.empty() ? verb.name : std::string(verb.name) + " " + arguments;
}

AutomationDriver::AutomationDriver(KeyboardDlg& window, std::shared_ptr<EmulatedHidTransport> keyboards)
    : window_(window), keyboards_(std::move(keyboards)), pcKeyboard_(std::make_unique<PcKeyboard>())
{
}

AutomationDriver::~AutomationDriver()
{
    // The filter is removed only while an application object still exists.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool AutomationDriver::Load(const std::string& path)
{
    // Lines are stored unparsed and checked only when their turn comes, so an unknown command
    // fails at its own line, after the lines before it have run.
    std::ifstream in(path);
    if (!in) {
        error_ = "cannot read the script " + path;
        return false;
    }
    std::string line;
    while (std::getline(in, line))
        lines_.push_back(line);
    return true;
}

void AutomationDriver::Start()
{
    // From here until the destructor, the filter sees every event of the application.
    QCoreApplication::instance()->installEventFilter(this);
    Schedule();
}

bool AutomationDriver::eventFilter(QObject* watched, QEvent* e)
{
    // Queued calls (zero-time single shots, queued signals) and window
    // messages are what a command leaves behind; timers and painting are not.
    // Events posted from other threads (the worker's, the capture's) are
    // looked into here before their receiver takes them over.
    AcquireHandedOver(e);
    // Events addressed to the driver itself, including its own steps, don't count as work left
    // behind.
    if (watched != this && (e->type() == QEvent::MetaCall || e->type() == WindowMessageEvent::EventType()))
        ++delivered_;
    return false;
}

bool AutomationDriver::event(QEvent* e)
{
    if (e->type() != kStepEvent)
        return QObject::event(e);
    Step();
    return true;
}

void AutomationDriver::Schedule(int delayMs)
{
    // Schedule keeps at most one step pending, and nothing is scheduled once the driver has
    // finished.
    if (scheduled_ || finished_)
        return;
    scheduled_ = true;
    // A positive delay goes through a timer, and timer events are not counted by the filter.
    if (delayMs > 0)
        QTimer::singleShot(delayMs, this, [this] { PostStep(); });
    else
        PostStep();
}

void AutomationDriver::PostStep()
{
    // The count restarts with each posted step; the step still finds it at zero only if nothing
    // countable was delivered in between.
    delivered_ = 0;
    // Below every other posted event: it comes when they have been delivered.
    QCoreApplication::postEvent(this, new QEvent(kStepEvent), Qt::LowEventPriority);
}

bool AutomationDriver::Settled() const
{
    // Settled means that no queued call or window message arrived since the step was posted and
    // that the UI manager reports no pending work.
    return delivered_ == 0 && !Manager::Instance().HasPendingWork();
}

void AutomationDriver::Step()
{
    scheduled_ = false;
    if (finished_ || !WaitIsOver())
        return;
    // While the windows are unsettled the step is simply posted again. After kMaxSettleRounds such
    // rounds in a row it goes on anyway, and the count starts over.
    if (!Settled() && ++unsettledRounds_ < kMaxSettleRounds) {
        Schedule();
        return;
    }
    unsettledRounds_ = 0;
    if (ending_)
        ContinueEnding();
    else
        RunNextLine();
}

bool AutomationDriver::WaitIsOver()
{
    const int64_t now = NowMs();
    // Time and end waits reschedule for the milliseconds that remain. An end wait that runs out
    // means the program did not end in time, which is a failure.
    if ((waiting_ == Waiting::Time || waiting_ == Waiting::End) && now < waitEnd_) {
        Schedule(static_cast<int>(waitEnd_ - now));
        return false;
    }
    if (waiting_ == Waiting::End) {
        waiting_ = Waiting::Nothing;
        Fail("the program still runs after " + std::to_string(endWithinMs_) + " ms");
        return false;
    }
    // A request report is read on the presence watcher's thread, which posts
    // it to the window before it reads again; the settling then delivers it.
    if (waiting_ == Waiting::RequestRead && !requesting_->InputTaken()) {
        if (now - waitEnd_ > kDefaultIdleTimeoutMs) {
            waiting_ = Waiting::Nothing;
            requesting_.reset();
            Fail("the keyboard's request was not read in " + std::to_string(kDefaultIdleTimeoutMs) + " ms");
            return false;
        }
        Schedule(kIdlePollMs);
        return false;
    }
    // Once any request read is over, the keyboard reference is dropped.
    requesting_.reset();
    if (waiting_ == Waiting::Busy || waiting_ == Waiting::File) {
        const bool busy = waiting_ == Waiting::Busy;
        // A busy wait is over once the window is disabled while the worker still has a task; a
        // file wait is over once the awaited path exists. In both, waitEnd_ marks the start of the
        // wait, and the time-out counts from there.
        if (busy ? !window_.IsWindowEnabled() && !window_.IsWorkerIdle() : AwaitedFileExists()) {
            waiting_ = Waiting::Nothing;
            return true;
        }
        if (now - waitEnd_ > idleTimeoutMs_) {
            waiting_ = Waiting::Nothing;
            Fail(std::string(busy ? "no task held the window" : awaited_ + " did not appear") + " in "
                 + std::to_string(idleTimeoutMs_) + " ms");
            return false;
        }
        Schedule(kIdlePollMs);
        return false;
    }
    // Idle is the worker without a task, nothing asked of the desktop
    // unanswered and the windows settled at once: each may give the others
    // something to do.
    const bool idle = waiting_ != Waiting::Idle || (window_.IsWorkerIdle() && !window_.AwaitsDesktop());
    if (waiting_ == Waiting::Idle && (!idle || !Settled())) {
        if (now - waitEnd_ > idleTimeoutMs_) {
            waiting_ = Waiting::Nothing;
            Fail("the program did not become idle in " + std::to_string(idleTimeoutMs_) + " ms");
            return false;
        }
        Schedule(idle ? 0 : kIdlePollMs);
        return false;
    }
    waiting_ = Waiting::Nothing;
    return true;
}

void AutomationDriver::RunNextLine()
{
    // What the last command caused has happened: a timed one ends here.
    EndTiming();
    while (next_ < lines_.size()) {
        // Line numbers in messages count from 1.
        const size_t number = next_ + 1;
        std::istringstream in(lines_[next_++]);
        Words words;
        for (std::string word; in >> word;) {
            // A word that starts with # ends the line, so a comment may follow a command; a line
            // of blanks or comments alone is skipped.
            if (word[0] == '#')
                break;
            words.push_back(word);
        }
        if (words.empty())
            continue;
        const auto& verbs = Verbs();
        const auto verb = std::find_if(verbs.begin(), verbs.end(), [&](const Verb& v) { return words[0] == v.name; });
        const std::string where = "line " + std::to_string(number) + " (" + Rest(words, 0) + "): ";
        if (verb == verbs.end()) {
            std::string known;
            for (const Verb& v : verbs)
                known += (known.empty() ? "" : ", ") + std::string(v.name);
            Fail(where + "unknown command; the commands are " + known);
            return;
        }
        // A user's click waits for the task that holds the window disabled
        // (an upload or a reset that began meanwhile); so does a command that
        // acts on its controls as the mouse does, instead of being dropped.
        if (ActsAsTheMouse(words[0]) && !window_.IsWindowEnabled() && !window_.IsWorkerIdle()) {
            --next_;
            waiting_ = Waiting::Idle;
            waitEnd_ = NowMs();
            idleTimeoutMs_ = kDefaultIdleTimeoutMs;
            Schedule(kIdlePollMs);
            return;
        }
        // Posted first: a modal window the command opens runs its loop inside
        // the command, and the script goes on from that loop.
        Schedule();
        // reason_ starts empty, so a failure reports only the failing verb's own reason, followed
        // by its usage line.
        reason_.clear();
        if (!(this->*verb->run)(words))
            Fail(where + reason_ + "\n  usage: " + Usage(*verb));
        return;
    }
    // Past the last line, the script ends in the orderly way.
    BeginEnding();
}

void AutomationDriver::Fail(const std::string& reason)
{
    // Only the first failure is kept and printed; a later one still calls BeginEnding, which then
    // only repeats what it already did.
    if (error_.empty()) {
        error_ = reason;
        std::fprintf(stderr, "automation: %s\n", reason.c_str());
    }
    BeginEnding();
}

void AutomationDriver::BeginEnding()
{
    // A timing that is still open is printed before the ending starts.
    EndTiming();
    ending_ = true;
    Schedule();
}

void AutomationDriver::ContinueEnding()
{
    // One at a time: closing a window lets the code below its loop go on,
    // which may open the next one.
    if (CloseInnermost()) {
        Schedule();
        return;
    }
    // Once nothing is left to close but a nested loop is still running, the step polls until that
    // loop has returned; only then is the main window destroyed.
    if (!InOutermostLoop()) {
        Schedule(kIdlePollMs);
        return;
    }
    // From here on, finished_ stops every further schedule and step.
    finished_ = true;
    window_.DestroyDialog();
}

bool AutomationDriver::CloseInnermost()
{
    // One thing is closed per call, in this order: a visible popup list, a Qt popup, an in-place
    // edit of a list or record list, the innermost UI loop, and then a Qt modal dialog.
    for (MWindow* window : Manager::Instance().GetWindows()) {
        if (auto* popup = dynamic_cast<PopupListWnd*>(window); popup && popup->IsWindowVisible()) {
            popup->Close();
            return true;
        }
    }
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    for (MWindow* window : Manager::Instance().GetWindows()) {
        auto* dialog = dynamic_cast<MDialog*>(window);
        for (MControl* control : dialog ? dialog->GetControls() : std::vector<MControl*>{}) {
            // Ended without keeping the typed text, as Escape does.
            if (auto* list = dynamic_cast<DListBox*>(control); list && list->IsEditing()) {
                list->EndEdit(false);
                return true;
            }
            if (auto* steps = dynamic_cast<CRecordList*>(control); steps && steps->IsEditing()) {
                steps->EndEdit(false);
                return true;
            }
        }
    }
    if (Manager::Instance().Loops().EndInnermost(&window_))
        return true;
    // A Qt dialog run outside the UI library's loops.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
        dialog->reject();
        return true;
    }
    return false;
}

bool AutomationDriver::InOutermostLoop() const
{
    const auto& loops = Manager::Instance().Loops().Running();
    if (loops.empty())
        return true;
    // Outermost means either no loop at all, or exactly one loop that belongs to the main window,
    // has no dialog, and runs at the thread's current loop level.
    return loops.size() == 1 && loops.front().window == &window_ && loops.front().dialog.isNull()
        && QThread::currentThread()->loopLevel() == loops.front().level;
}

bool AutomationDriver::Numbers(const Words& words, size_t from, size_t least, size_t most, std::vector<int64_t>& out)
{
    // Between least and most arguments must follow index from. Each one is parsed, and the result
    // is padded with zeros to most values, so missing optional arguments read as 0: notify 5 2
    // gives 5, 2, 0, 0.
    if (words.size() < from + least || words.size() > from + most) {
        reason_ = "wrong number of arguments";
        return false;
    }
    out.clear();
    for (size_t i = from; i < words.size(); ++i) {
        int64_t value = 0;
        if (!ParseNumber(words[i], value)) {
            reason_ = "not a number: " + words[i];
            return false;
        }
        out.push_back(value);
    }
    out.resize(most, 0);
    return true;
}

namespace {

MControl* FindIn(MDialog& dialog, int64_t id, std::string& reason)
{
    // When no control has the id, the reason is set here, and callers that fail without a reason
    // of their own report it.
    MControl* found = dialog.FindControl(static_cast<int>(id));
    if (!found)
        reason = "no control " + std::to_string(id);
    return found;
}

} // namespace

bool AutomationDriver::Notify(const Words& words)
{
    std::vector<int64_t> n;
    if (!Numbers(words, 1, 2, 4, n))
        return false;
    // The notification goes straight to the main window, with a missing wParam or lParam sent as
    // 0.
    window_.SendNotification(static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<WParam>(n[2]),
                             static_cast<LParam>(n[3]));
    return true;
}

bool AutomationDriver::Click(const Words& words)
{
    std::vector<int64_t> n;
    if (!Numbers(words, 1, 1, 1, n))
        return false;
    MControl* target = FindIn(window_, n[0], reason_);
    if (target)
        target->PerformClick();
    return target != nullptr;
}

bool AutomationDriver::Choose(const Words& words)
{
    std::vector<int64_t> n;
    if (!Numbers(words, 1, 2, 2, n))
        return false;
    MControl* target = FindIn(window_, n[0], reason_);
    const int index = static_cast<int>(n[1]);
    // The types are tried in this order, and the first one that matches takes the index; with no
    // control at all, FindIn's reason stands.
    if (auto* selector = dynamic_cast<CDeviceCtrl*>(target))
        selector->PerformChoose(index);
    else if (auto* combo = dynamic_cast<MComboBox*>(target))
        combo->PerformChoose(index);
    else if (auto* list = dynamic_cast<DListBox*>(target))
        list->PerformClickItem(index);
    else if (auto* steps = dynamic_cast<CRecordList*>(target))
        steps->PerformClickItem(index);
    else if (auto* tabs = dynamic_cast<MTabCtrl*>(target))
        tabs->PerformClickItem(index);
    else {
        if (target)
            reason_ = "control " + words[1] + " has no items";
        return false;
    }
    return true;
}

bool AutomationDriver::Slide(const Words& words)
{
    std::vector<int64_t> n;
    if (!Numbers(words, 1, 2, 2, n))
        return false;
    MControl* target = FindIn(window_, n[0], reason_);
    auto* slider = dynamic_cast<MSlider*>(target);
    // A missing control keeps FindIn's reason; a control of another type gets a reason of its own.
    if (target && !slider)
        reason_ = "control " + words[1] + " is no slider";
    if (slider)
        slider->PerformSlide(static_cast<int>(n[1]));
    return slider != nullptr;
}

bool AutomationDriver::Key(const Words& words)
{
    // right counts only as a fourth word: key 7 4 clicks, key 7 4 right right-clicks, and any
    // other fourth word fails the count check.
    const bool right = words.size() == 4 && words[3] == "right";
    int64_t id = 0;
    int64_t code = 0;
    if (words.size() != (right ? 4u : 3u) || !ParseNumber(words[1], id) || !ParseNumber(words[2], code)) {
        reason_ = "wrong arguments";
        return false;
    }
    MControl* target = FindIn(window_, id, reason_);
    auto* picture = dynamic_cast<KeyboardCtrl*>(target);
    if (target && !picture)
        reason_ = "control " + words[1] + " is no keyboard picture";
    if (!picture)
        return false;
    if (right)
        picture->PerformKeyRightClick(static_cast<uint32_t>(code));
    else
        picture->PerformKeyClick(static_cast<uint32_t>(code));
    return true;
}

bool AutomationDriver::Pick(const Words& words)
{
    std::vector<int64_t> v;
    // Either one value or three are accepted, never two; a single value leaves value2 and value3
    // at zero after the padding.
    if (words.size() != 2 && words.size() != 4) {
        reason_ = "wrong number of arguments";
        return false;
    }
    if (!Numbers(words, 1, 1, 3, v))
        return false;
    auto* picker = window_.FindControl<KeyFuncControl>(key_page_ids::kFunctionPicker);
    if (!picker) {
        reason_ = "no function picker";
        return false;
    }
    bool found = false;
    // The triple must match some item of some group exactly; otherwise the command fails without
    // asking the picker.
    for (const KeyFuncControl::Group& group : picker->GetGroups()) {
        for (const KeyFuncControl::Item& item : group.items)
            found = found || (item.value == v[0] && item.value2 == v[1] && item.value3 == v[2]);
    }
    if (!found) {
        reason_ = "the function picker has no item " + Rest(words, 1);
        return false;
    }
    picker->PerformPick(static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]));
    return true;
}

bool AutomationDriver::DialogCommand(const Words& words)
{
    int64_t id = 0;
    int64_t index = 0;
    const bool click = words.size() == 3 && words[1] == "click" && ParseNumber(words[2], id);
    const bool choose = words.size() == 4 && words[1] == "choose" && ParseNumber(words[2], id)
        && ParseNumber(words[3], index);
    const bool edit = words.size() >= 3 && words[1] == "edit" && ParseNumber(words[2], id);
    if (!click && !choose && !edit) {
        reason_ = "wrong arguments";
        return false;
    }
    // Dialog commands act only on an open custom key dialog, whose controls are looked up by id
    // within that dialog.
    CustomKeyDlg* dialog = CustomKeyDlg::FindOpen();
    if (!dialog) {
        reason_ = "no dialog is open";
        return false;
    }
    MControl* target = FindIn(*dialog, id, reason_);
    if (!target)
        return false;
    if (click) {
        target->PerformClick();
        return true;
    }
    if (edit) {
        // "\n" in the text stands for a line break.
        const Text typed = Utf8ToText(Rest(words, 3));
        Text text;
        for (size_t at = 0; at < typed.size(); ++at) {
            const bool lineBreak = typed[at] == u'\\' && at + 1 < typed.size() && typed[at + 1] == u'n';
            text += lineBreak ? u'\n' : typed[at];
            at += lineBreak ? 1 : 0;
        }
        if (!dynamic_cast<MEdit*>(target) && !dynamic_cast<MTextArea*>(target)) {
            reason_ = "control " + words[2] + " of the dialog is no text field";
            return false;
        }
        target->SetText(text);
        return true;
    }
    auto* combo = dynamic_cast<MComboBox*>(target);
    if (!combo) {
        reason_ = "control " + words[2] + " of the dialog has no items";
        return false;
    }
    combo->PerformChoose(static_cast<int>(index));
    return true;
}

bool AutomationDriver::Edit(const Words& words)
{
    // The text may be empty: "edit 63" ends an edit with nothing typed.
    int64_t id = 0;
    if (words.size() < 2 || !ParseNumber(words[1], id)) {
        reason_ = "no control id";
        return false;
    }
    MControl* target = FindIn(window_, id, reason_);
    // The text is everything after the id, joined with single spaces.
    const Text text = Utf8ToText(Rest(words, 2));
    // Ending the edit reports notification 29, as the user's Return does.
    if (auto* list = dynamic_cast<DListBox*>(target)) {
        // A list that is not yet editing opens its editor on the selected entry; with no entry
        // selected the command fails.
        if (!list->IsEditing() && !list->ShowEdit()) {
            reason_ = "list " + words[1] + " has no selected entry to edit";
            return false;
        }
        if (QLineEdit* editor = list->GetEditor())
            editor->setText(ToQString(text));
        // EndEdit(true) keeps the typed text, unlike the EndEdit(false) of the ending phase.
        list->EndEdit(true);
        return true;
    }
    if (auto* edit = dynamic_cast<MEdit*>(target)) {
        edit->SetText(text);
        // A plain edit field has no editor to end, so the end of the edit is reported to the
        // window directly.
        window_.SendNotification(static_cast<int>(id), kNotifyEditEnd, 0, 0);
        return true;
    }
    if (auto* steps = dynamic_cast<CRecordList*>(target)) {
        if (!steps->IsEditing() && !steps->ShowEdit()) {
            reason_ = "record list " + words[1] + " has no selected record to edit";
            return false;
        }
        if (QLineEdit* editor = steps->GetEditor())
            editor->setText(ToQString(text));
        steps->EndEdit(true);
        return true;
    }
    if (target)
        reason_ = "control " + words[1] + " takes no text";
    return false;
}

bool AutomationDriver::Post(const Words& words)
{
    std::vector<int64_t> n;
    if (!Numbers(words, 1, 1, 3, n))
        return false;
    window_.PostMessage(static_cast<uint32_t>(n[0]), static_cast<WParam>(n[1]), static_cast<LParam>(n[2]));
    return true;
}

bool AutomationDriver::Task(const Words& words)
{
    std::vector<int64_t> n;
    if (!Numbers(words, 1, 1, 1, n))
        return false;
    // The task goes into the worker's queue through the window, like one the program queues
    // itself.
    window_.QueueTask(static_cast<int32_t>(n[0]));
    return true;
}

bool AutomationDriver::Wait(const Words& words)
{
    std::vector<int64_t> n;
    if (!Numbers(words, 1, 1, 1, n))
        return false;
    waiting_ = Waiting::Time;
    // The command returns at once; the step already posted finds the wait in WaitIsOver and
    // reschedules until waitEnd_ is reached.
    waitEnd_ = NowMs() + n[0];
    return true;
}

bool AutomationDriver::EndWithin(const Words& words)
{
    std::vector<int64_t> n;
    if (!Numbers(words, 1, 1, 1, n))
        return false;
    waiting_ = Waiting::End;
    // The length of the wait is kept for the failure message.
    endWithinMs_ = n[0];
    waitEnd_ = NowMs() + n[0];
    return true;
}

bool AutomationDriver::Idle(const Words& words)
{
    std::vector<int64_t> n;
    if (!Numbers(words, 1, 0, 1, n))
        return false;
    waiting_ = words[0] == "busy" ? Waiting::Busy : Waiting::Idle;
    waitEnd_ = NowMs();
    // A zero, negative or missing time-out means the default of 10000 ms.
    idleTimeoutMs_ = n[0] > 0 ? static_cast<int>(n[0]) : kDefaultIdleTimeoutMs;
    return true;
}

bool AutomationDriver::AwaitedFileExists() const
{
    std::error_code error;
    // The error_code form does not throw, so a path that can't be checked counts as absent.
    return std::filesystem::exists(awaited_, error);
}

bool AutomationDriver::Await(const Words& words)
{
    int64_t timeout = 0;
    // A path with at most one time-out after it; a missing or non-positive time-out means the
    // default.
    if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && !ParseNumber(words[2], timeout))) {
        reason_ = "a file and at most a time-out";
        return false;
    }
    awaited_ = words[1];
    waiting_ = Waiting::File;
    waitEnd_ = NowMs();
    idleTimeoutMs_ = timeout > 0 ? static_cast<int>(timeout) : kDefaultIdleTimeoutMs;
    return true;
}

bool AutomationDriver::DumpCommand(const Words& words)
{
    if (words.size() < 2) {
        reason_ = "no file";
        return false;
    }
    // The path is the rest of the line, so it may contain single spaces.
    return Dump(Rest(words, 1));
}

bool AutomationDriver::Png(const Words& words)
{
    if (words.size() < 2) {
        reason_ = "no file";
        return false;
    }
    // The path is one word. The words after it name a window by its title, and without them the
    // main window is saved.
    return SavePicture(words[1], Rest(words, 2));
}

bool AutomationDriver::Plug(const Words& words)
{
    if (words.size() != 2) {
        reason_ = "name one keyboard";
        return false;
    }
    const bool plug = words[0] == "plug";
    if (plug ? keyboards_->Plug(words[1]) : keyboards_->Unplug(words[1]))
        return true;
    reason_ = "no keyboard " + words[1] + " to " + words[0];
    return false;
}

bool AutomationDriver::Request(const Words& words)
{
    std::vector<int64_t> n;
    if (words.size() != 3) {
        reason_ = "wrong number of arguments";
        return false;
    }
    // Only the low byte of the action id is sent, so 257 goes out as 1.
    if (!Numbers(words, 2, 1, 1, n))
        return false;
    auto keyboard = keyboards_->Keyboard(words[1]);
    if (!keyboard || !keyboard->SendRequest(static_cast<uint8_t>(n[0]))) {
        reason_ = "keyboard " + words[1] + " can't send a request";
        return false;
    }
    // The script waits until the keyboard's report has been read, and requesting_ keeps the
    // keyboard alive until then.
    waiting_ = Waiting::RequestRead;
    waitEnd_ = NowMs();
    requesting_ = std::move(keyboard);
    return true;
}

bool AutomationDriver::Answer(const Words& words)
{
    std::vector<int64_t> n;
    if (!Numbers(words, 1, 1, 1, n))
        return false;
    const bool box = words[0] == "answer";
    const int choice = static_cast<int>(n[0]);
    if (box ? CUIMessageBox::AnswerOpenBox(choice) : CloseWindowTipDlg::ApplyOpenPrompt(choice))
        return true;
    reason_ = box ? "no message box is open" : "no close prompt is open";
    return false;
}

bool AutomationDriver::Tray(const Words& words)
{
    // The mouse words map to the same messages the tray icon reports for real clicks.
    static const std::pair<const char*, LParam> kMouse[] = {
        {"click", kTrayLeftDown}, {"double", kTrayLeftDoubleClick}, {"menu", kTrayRightUp}};
    // command n chooses a tray menu entry without opening the menu.
    if (words.size() == 3 && words[1] == "command") {
        std::vector<int64_t> n;
        if (!Numbers(words, 2, 1, 1, n))
            return false;
        window_.Tray().ChooseCommand(static_cast<WParam>(n[0]));
        return true;
    }
    for (const auto& [word, message] : kMouse) {
        if (words.size() == 2 && words[1] == word) {
            window_.Tray().OnTrayMessage(message);
            return true;
        }
    }
    reason_ = "wrong arguments";
    return false;
}

bool AutomationDriver::PressOrRelease(const Words& words)
{
    if (words.size() != 2) {
        reason_ = "one key name";
        return false;
    }
    if (!pcKeyboard_->Key(words[1], words[0] == "press", reason_))
        return false;
    // Keys sent through the window system come back through the X server, so the script waits
    // kXKeyDelayMs before going on.
    if (pcKeyboard_->ThroughWindowSystem()) {
        waiting_ = Waiting::Time;
        waitEnd_ = NowMs() + kXKeyDelayMs;
    }
    return true;
}

bool AutomationDriver::File(const Words& words)
{
    if (words.size() < 2) {
        reason_ = "no path";
        return false;
    }
    QFileDialog* dialog = OpenFileDialog();
    if (!dialog) {
        reason_ = "no file dialog is open";
        return false;
    }
    // cancel alone rejects the dialog; any other words form the path.
    if (words.size() == 2 && words[1] == "cancel") {
        dialog->reject();
        return true;
    }
    // The path is typed into the dialog's name field, found by its Qt object name, and the
    // dialog's accept slot is then invoked by name.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) {
        reason_ = "the file dialog has no name field";
        return false;
    }
    name->setText(QString::fromStdString(Rest(words, 1)));
    QMetaObject::invokeMethod(dialog, "accept");
    return true;
}

bool AutomationDriver::Menu(const Words& words)
{
    int64_t chosen = 0;
    if (words.size() != 2 || !ParseNumber(words[1], chosen)) {
        reason_ = "wrong arguments";
        return false;
    }
    MenuWnd* menu = OpenMenu();
    if (!menu) {
        reason_ = "no menu is open";
        return false;
    }
    for (int i = 0; i < menu->GetItemCount(); ++i) {
        // Entries are chosen by their command number, not by their position.
        if (menu->GetItemCommand(i) == chosen) {
            menu->PerformChoose(i);
            return true;
        }
    }
    reason_ = "the open menu has no command " + words[1];
    return false;
}

bool AutomationDriver::Timed(const Words& words)
{
    // Timed commands can't be nested.
    if (words.size() < 2 || words[1] == "timed") {
        reason_ = "no command to time";
        return false;
    }
    const auto& verbs = Verbs();
    const auto verb = std::find_if(verbs.begin(), verbs.end(), [&](const Verb& v) { return words[1] == v.name; });
    if (verb == verbs.end()) {
        reason_ = "unknown command " + words[1];
        return false;
    }
    // The clock starts before the timed command runs. EndTiming stops it when the next line or the
    // ending begins, which is after everything the command caused has settled.
    timing_.emplace();
    timing_->command = Rest(words, 1);
    timing_->clock.start();
    // The timed command sees its words without timed in front, so its own argument counts and
    // usage apply unchanged.
    return (this->*verb->run)(Words(words.begin() + 1, words.end()));
}

void AutomationDriver::EndTiming()
{
    if (!timing_)
        return;
    // A widget's repaint waits in the queue as an update request of its
    // window; sending it now draws and flushes exactly what the command
    // changed.
    if (QWidget* widget = window_.GetWidget())
        QCoreApplication::sendPostedEvents(widget, QEvent::UpdateRequest);
    // Prints the elapsed milliseconds with three decimals, for example timed 12.345 click 40.
    std::printf("timed %.3f %s\n", static_cast<double>(timing_->clock.nsecsElapsed()) / 1e6, timing_->command.c_str());
    std::fflush(stdout);
    timing_.reset();
}

bool AutomationDriver::Quit(const Words& words)
{
    if (words.size() != 1) {
        reason_ = "no arguments";
        return false;
    }
    BeginEnding();
    return true;
}

bool AutomationDriver::Dump(const std::string& path)
{
    // An earlier dump at the same path is overwritten.
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        reason_ = "cannot write " + path;
        return false;
    }
    for (MWindow* window : Manager::Instance().GetWindows()) {
        const MRect r = window->GetWindowRect();
        out << "window " << Quote(window->GetTitle()) << " visible=" << window->IsWindowVisible()
            << " enabled=" << window->IsWindowEnabled() << " rect=" << r.left << ',' << r.top << ','
            << r.right << ',' << r.bottom << '\n';
        if (auto* menu = dynamic_cast<MenuWnd*>(window); menu && menu->IsWindowVisible()) {
            for (int i = 0; i < menu->GetItemCount(); ++i)
                out << "  entry " << Quote(menu->GetItemText(i)) << " command=" << menu->GetItemCommand(i) << '\n';
        }
        auto* dialog = dynamic_cast<MDialog*>(window);
        if (!dialog)
            continue;
        // Pages not shown yet are listed as they would look when shown.
        dialog->MakeAllControls();
        for (MControl* control : dialog->GetControls()) {
            const MRect a = control->GetRect();
            out << "  control " << TextToUtf8(control->GetClass()) << " id=" << control->GetID()
                << " text=" << Quote(control->GetText()) << " visible=" << control->IsVisible()
                << " enabled=" << control->IsEnabled() << " rect=" << a.left << ',' << a.top << ','
                << a.right << ',' << a.bottom << ListState(control) << '\n';
        }
    }
    DumpKeyMarks(out);
    return true;
}

void AutomationDriver::DumpKeyMarks(std::ostream& out) const
{
    // The keys of the current profile as the key picture marks them.
    auto* picture = window_.FindControl<KeyboardCtrl>(key_page_ids::kPicture);
    if (!picture)
        return;
    out << "picture " << key_page_ids::kPicture << " marked=[";
    bool first = true;
    for (const KeyboardCtrl::KeyItem& key : picture->GetKeyItems()) {
        // Only checked keys are listed; a key with a tip title or tip line also gets both, quoted.
        if (!key.checked)
            continue;
        out << (first ? "" : ",") << key.code;
        if (!key.tipTitle.empty() || !key.tipLine.empty())
            out << ':' << Quote(key.tipTitle) << '/' << Quote(key.tipLine);
        first = false;
    }
    out << "]\n";
}

bool AutomationDriver::SavePicture(const std::string& path, const std::string& title)
{
    // An empty title means the main window; a named window must exist and have a widget.
    MWindow* window = title.empty() ? &window_ : MWindow::FindByTitle(Utf8ToText(title));
    if (!window || !window->GetWidget()) {
        reason_ = "no window " + title;
        return false;
    }
    // The widget is rendered into a pixmap and written as PNG; a failed write fails the command.
    if (!window->GetWidget()->grab().save(QString::fromStdString(path), "PNG")) {
        reason_ = "cannot write " + path;
        return false;
    }
    return true;
}

