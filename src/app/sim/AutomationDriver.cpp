#include "app/sim/AutomationDriver.h"

#include "app/sim/PcKeyboard.h"

#include "shell/CUIMessageBox.h"
#include "app/CloseWindowTipDlg.h"
#include "app/KeyboardDlg.h"
#include "base/Numbers.h"
#include "device/EmulatedHidTransport.h"
#include "keys/CustomKeyDlg.h"
#include "keys/KeyPageIds.h"
#include "profiles/ProfileIds.h"
#include "profiles/ProfilePage.h"
#include "ui/CDeviceCtrl.h"
#include "ui/CRecordList.h"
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
#include "ui/QtText.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// A number as scripts write it: decimal, or hexadecimal with 0x.
bool ParseNumber(const std::string& word, int64_t& value)
{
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
    } else if (auto* selector = dynamic_cast<CDeviceCtrl*>(control)) {
        const auto devices = selector->GetDevices();
        out << " sel=" << selector->GetChosenIndex() << " type=" << selector->GetCurDeviceType();
        items(static_cast<int>(devices.size()), [&](int i) {
            return devices[i].name + (devices[i].connected ? u":attached" : u":absent");
        });
    }
    return out.str();
}

} // namespace

AutomationDriver::AutomationDriver(KeyboardDlg& window, std::shared_ptr<EmulatedHidTransport> keyboards)
    : window_(window), keyboards_(std::move(keyboards)), pcKeyboard_(std::make_unique<PcKeyboard>())
{
}

AutomationDriver::~AutomationDriver() = default;

bool AutomationDriver::Load(const std::string& path)
{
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
    QTimer::singleShot(0, this, [this] { Next(); });
}

void AutomationDriver::Next()
{
    while (next_ < lines_.size()) {
        EndTiming();
        const size_t number = next_ + 1;
        std::istringstream in(lines_[next_++]);
        std::vector<std::string> words;
        for (std::string word; in >> word;) {
            if (word[0] == '#')
                break;
            words.push_back(word);
        }
        if (words.empty())
            continue;
        bool deferred = false;
        if (!Execute(words, deferred)) {
            Fail("line " + std::to_string(number) + " (" + Rest(words, 0) + "): " + error_);
            return;
        }
        if (deferred)
            return;
    }
    EndTiming();
    Quit();
}

bool AutomationDriver::Execute(const std::vector<std::string>& words, bool& deferred)
{
    const std::string& command = words[0];
    std::vector<int64_t> numbers;
    auto needNumbers = [&](size_t from, size_t least, size_t most) {
        if (words.size() < from + least || words.size() > from + most) {
            error_ = "wrong number of arguments";
            return false;
        }
        for (size_t i = from; i < words.size(); ++i) {
            int64_t value = 0;
            if (!ParseNumber(words[i], value)) {
                error_ = "not a number: " + words[i];
                return false;
            }
            numbers.push_back(value);
        }
        numbers.resize(most, 0);
        return true;
    };
    auto control = [&](int64_t id) -> MControl* {
        MControl* found = window_.FindControl(static_cast<int>(id));
        if (!found)
            error_ = "no control " + std::to_string(id);
        return found;
    };

    // A notification may open a modal window (a message box, the close
    // prompt) whose loop returns only when it is answered; the script goes on
    // from that loop, so that a later command can answer it.
    auto act = [&](std::function<void()> action) {
        deferred = true;
        QTimer::singleShot(0, this, std::move(action));
        QTimer::singleShot(0, this, [this] { Next(); });
        return true;
    };

    if (command == "timed") {
        if (words.size() < 2) {
            error_ = "timed needs a command";
            return false;
        }
        timing_.emplace();
        timing_->command = Rest(words, 1);
        timing_->clock.start();
        return Execute(std::vector<std::string>(words.begin() + 1, words.end()), deferred);
    }
    if (command == "notify") {
        if (!needNumbers(1, 2, 4))
            return false;
        return act([this, numbers] {
            window_.SendNotification(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                                     static_cast<WParam>(numbers[2]), static_cast<LParam>(numbers[3]));
        });
    }
    if (command == "click") {
        if (!needNumbers(1, 1, 1))
            return false;
        MControl* target = control(numbers[0]);
        return target && act([target] { target->PerformClick(); });
    }
    if (command == "choose") {
        if (!needNumbers(1, 2, 2))
            return false;
        MControl* target = control(numbers[0]);
        const int index = static_cast<int>(numbers[1]);
        if (auto* selector = dynamic_cast<CDeviceCtrl*>(target))
            return act([selector, index] { selector->PerformChoose(index); });
        if (auto* combo = dynamic_cast<MComboBox*>(target))
            return act([combo, index] { combo->PerformChoose(index); });
        if (auto* list = dynamic_cast<DListBox*>(target))
            return act([list, index] { list->PerformClickItem(index); });
        if (auto* steps = dynamic_cast<CRecordList*>(target))
            return act([steps, index] { steps->PerformClickItem(index); });
        if (auto* tabs = dynamic_cast<MTabCtrl*>(target))
            return act([tabs, index] { tabs->PerformClickItem(index); });
        if (target)
            error_ = "control " + std::to_string(numbers[0]) + " has no items";
        return false;
    }
    if (command == "slide") {
        if (!needNumbers(1, 2, 2))
            return false;
        MControl* target = control(numbers[0]);
        auto* slider = dynamic_cast<MSlider*>(target);
        if (target && !slider)
            error_ = "control " + std::to_string(numbers[0]) + " is no slider";
        const int pos = static_cast<int>(numbers[1]);
        return slider && act([slider, pos] { slider->PerformSlide(pos); });
    }
    if (command == "key") {
        // key <picture id> <hid code> [right]
        const bool right = words.size() == 4 && words[3] == "right";
        int64_t id = 0;
        int64_t code = 0;
        if (words.size() != (right ? 4u : 3u) || !ParseNumber(words[1], id) || !ParseNumber(words[2], code)) {
            error_ = "key <picture id> <hid code> [right]";
            return false;
        }
        MControl* target = control(id);
        auto* picture = dynamic_cast<KeyboardCtrl*>(target);
        if (target && !picture)
            error_ = "control " + std::to_string(id) + " is no keyboard picture";
        const auto key = static_cast<uint32_t>(code);
        if (right)
            return picture && act([picture, key] { picture->PerformKeyRightClick(key); });
        return picture && act([picture, key] { picture->PerformKeyClick(key); });
    }
    if (command == "edit") {
        // The text may be empty: "edit 63" ends an edit with nothing typed.
        int64_t id = 0;
        if (words.size() < 2 || !ParseNumber(words[1], id)) {
            error_ = "edit needs a control id, then the text";
            return false;
        }
        MControl* target = control(id);
        const Text text = Utf8ToText(Rest(words, 2));
        if (auto* list = dynamic_cast<DListBox*>(target)) {
            if (!list->IsEditing() && !list->ShowEdit()) {
                error_ = "list " + words[1] + " has no selected entry to edit";
                return false;
            }
            // Ending the edit reports notification 29, as the user's Return does.
            return act([list, text] {
                if (QLineEdit* editor = list->GetEditor())
                    editor->setText(ToQString(text));
                list->EndEdit(true);
            });
        }
        if (auto* edit = dynamic_cast<MEdit*>(target)) {
            const int editId = static_cast<int>(id);
            return act([this, edit, editId, text] {
                edit->SetText(text);
                window_.SendNotification(editId, kNotifyEditEnd, 0, 0);
            });
        }
        if (auto* steps = dynamic_cast<CRecordList*>(target)) {
            if (!steps->IsEditing() && !steps->ShowEdit()) {
                error_ = "record list " + words[1] + " has no selected record to edit";
                return false;
            }
            return act([steps, text] {
                if (QLineEdit* editor = steps->GetEditor())
                    editor->setText(ToQString(text));
                steps->EndEdit(true);
            });
        }
        if (target)
            error_ = "control " + words[1] + " takes no text";
        return false;
    }
    if (command == "post") {
        if (!needNumbers(1, 1, 3))
            return false;
        window_.PostMessage(static_cast<uint32_t>(numbers[0]), static_cast<WParam>(numbers[1]),
                            static_cast<LParam>(numbers[2]));
        return true;
    }
    if (command == "task") {
        if (!needNumbers(1, 1, 1))
            return false;
        window_.QueueTask(static_cast<int32_t>(numbers[0]));
        return true;
    }
    if (command == "wait") {
        if (!needNumbers(1, 1, 1))
            return false;
        deferred = true;
        QTimer::singleShot(static_cast<int>(numbers[0]), this, [this] { Next(); });
        return true;
    }
    if (command == "idle") {
        if (!needNumbers(1, 0, 1))
            return false;
        deferred = true;
        WaitUntilIdle(numbers[0] > 0 ? static_cast<int>(numbers[0]) : 10000, QDateTime::currentMSecsSinceEpoch());
        return true;
    }
    if (command == "dump") {
        if (words.size() < 2) {
            error_ = "dump needs a file";
            return false;
        }
        return Dump(Rest(words, 1));
    }
    if (command == "png") {
        if (words.size() < 2) {
            error_ = "png needs a file";
            return false;
        }
        return SavePicture(words[1], Rest(words, 2));
    }
    if (command == "plug" || command == "unplug") {
        if (words.size() != 2) {
            error_ = "name one keyboard";
            return false;
        }
        const bool done = command == "plug" ? keyboards_->Plug(words[1]) : keyboards_->Unplug(words[1]);
        if (!done)
            error_ = "no keyboard " + words[1] + " to " + command;
        return done;
    }
    if (command == "request") {
        if (words.size() != 3) {
            error_ = "request needs a keyboard and an action id";
            return false;
        }
        if (!needNumbers(2, 1, 1))
            return false;
        auto keyboard = keyboards_->Keyboard(words[1]);
        if (!keyboard || !keyboard->SendRequest(static_cast<uint8_t>(numbers[0]))) {
            error_ = "keyboard " + words[1] + " can't send a request";
            return false;
        }
        return true;
    }
    if (command == "answer" || command == "prompt") {
        if (!needNumbers(1, 1, 1))
            return false;
        const int choice = static_cast<int>(numbers[0]);
        const bool done = command == "answer" ? CUIMessageBox::AnswerOpenBox(choice)
                                              : CloseWindowTipDlg::ApplyOpenPrompt(choice);
        if (!done)
            error_ = command == "answer" ? "no message box is open" : "no close prompt is open";
        return done;
    }
    if (command == "tray") {
        static const std::pair<const char*, LParam> kMouse[] = {
            {"click", kTrayLeftDown}, {"double", kTrayLeftDoubleClick}, {"menu", kTrayRightUp}};
        if (words.size() == 3 && words[1] == "command") {
            if (!needNumbers(2, 1, 1))
                return false;
            window_.Tray().ChooseCommand(static_cast<WParam>(numbers[0]));
            return true;
        }
        for (const auto& [word, message] : kMouse) {
            if (words.size() == 2 && words[1] == word) {
                window_.Tray().OnTrayMessage(message);
                return true;
            }
        }
        error_ = "tray click|double|menu, or tray command <n>";
        return false;
    }
    bool known = false;
    const bool done = ExecutePageCommand(words, deferred, known);
    if (known)
        return done;
    if (command == "quit") {
        next_ = lines_.size();
        return true;
    }
    error_ = "unknown command";
    return false;
}

namespace {

// The file dialog that is open (a page runs it modally), or null.
QFileDialog* OpenFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

bool AutomationDriver::ExecutePageCommand(const std::vector<std::string>& words, bool& deferred, bool& known)
{
    const std::string& command = words[0];
    known = true;
    // A command that may open a modal window (a message box after a rename)
    // runs from the event loop, so the script can answer it.
    auto act = [&](std::function<void()> action) {
        deferred = true;
        QTimer::singleShot(0, this, std::move(action));
        QTimer::singleShot(0, this, [this] { Next(); });
        return true;
    };

    if (command == "press" || command == "release") {
        if (words.size() != 2) {
            error_ = command + " needs one key name";
            return false;
        }
        if (!pcKeyboard_->Key(words[1], command == "press", error_))
            return false;
        // The event arrives from the window system: give it a turn.
        deferred = true;
        QTimer::singleShot(20, this, [this] { Next(); });
        return true;
    }
    if (command == "file") {
        if (words.size() < 2) {
            error_ = "file <path> or file cancel";
            return false;
        }
        QFileDialog* dialog = OpenFileDialog();
        if (!dialog) {
            error_ = "no file dialog is open";
            return false;
        }
        if (words.size() == 2 && words[1] == "cancel") {
            dialog->reject();
            return true;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            error_ = "the file dialog has no name field";
            return false;
        }
        name->setText(QString::fromStdString(Rest(words, 1)));
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    }
    if (command == "menu") {
        int64_t chosen = 0;
        if (words.size() != 2 || !ParseNumber(words[1], chosen)) {
            error_ = "menu <command>";
            return false;
        }
        auto* menu = dynamic_cast<MenuWnd*>(MWindow::FindByTitle(u"Menu Window"));
        if (!menu || !menu->IsWindowVisible()) {
            error_ = "no menu is open";
            return false;
        }
        for (int i = 0; i < menu->GetItemCount(); ++i) {
            if (menu->GetItemCommand(i) == chosen)
                return act([menu, i] { menu->PerformChoose(i); });
        }
        error_ = "the open menu has no command " + words[1];
        return false;
    }
    if (command == "pick") {
        // pick <code> [value2 value3]
        std::vector<int64_t> values;
        for (size_t i = 1; i < words.size(); ++i) {
            int64_t value = 0;
            if (!ParseNumber(words[i], value)) {
                values.clear();
                break;
            }
            values.push_back(value);
        }
        if (values.size() != 1 && values.size() != 3) {
            error_ = "pick <code> [value2 value3]";
            return false;
        }
        values.resize(3, 0);
        auto* picker = window_.FindControl<KeyFuncControl>(key_page_ids::kFunctionPicker);
        if (!picker) {
            error_ = "no function picker";
            return false;
        }
        bool found = false;
        for (const KeyFuncControl::Group& group : picker->GetGroups()) {
            for (const KeyFuncControl::Item& item : group.items)
                found = found || (item.value == values[0] && item.value2 == values[1] && item.value3 == values[2]);
        }
        if (!found) {
            error_ = "the function picker has no item " + Rest(words, 1);
            return false;
        }
        const auto v = values;
        return act([picker, v] {
            picker->PerformPick(static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]));
        });
    }
    if (command == "dialog") {
        // dialog click <id> | dialog choose <id> <index> | dialog edit <id> <text>
        int64_t id = 0;
        int64_t index = 0;
        const bool click = words.size() == 3 && words[1] == "click" && ParseNumber(words[2], id);
        const bool choose = words.size() == 4 && words[1] == "choose" && ParseNumber(words[2], id)
            && ParseNumber(words[3], index);
        const bool edit = words.size() >= 3 && words[1] == "edit" && ParseNumber(words[2], id);
        if (!click && !choose && !edit) {
            error_ = "dialog click <id>, dialog choose <id> <index> or dialog edit <id> <text>";
            return false;
        }
        CustomKeyDlg* dialog = CustomKeyDlg::FindOpen();
        MControl* target = dialog ? dialog->FindControl(static_cast<int>(id)) : nullptr;
        if (!target) {
            error_ = dialog ? "the dialog has no control " + words[2] : "no dialog is open";
            return false;
        }
        if (click)
            return act([target] { target->PerformClick(); });
        if (edit) {
            // "\n" in the text stands for a line break.
            Text text = Utf8ToText(Rest(words, 3));
            for (size_t at = text.find(u"\\n"); at != Text::npos; at = text.find(u"\\n", at + 1))
                text.replace(at, 2, u"\n");
            if (!dynamic_cast<MEdit*>(target) && !dynamic_cast<MTextArea*>(target)) {
                error_ = "control " + words[2] + " of the dialog is no text field";
                return false;
            }
            return act([target, text] { target->SetText(text); });
        }
        auto* combo = dynamic_cast<MComboBox*>(target);
        if (!combo) {
            error_ = "control " + words[2] + " of the dialog has no items";
            return false;
        }
        const int item = static_cast<int>(index);
        return act([combo, item] { combo->PerformChoose(item); });
    }
    known = false;
    return false;
}

void AutomationDriver::WaitUntilIdle(int timeoutMs, qint64 startedMs)
{
    if (window_.IsWorkerIdle()) {
        Next();
        return;
    }
    if (QDateTime::currentMSecsSinceEpoch() - startedMs > timeoutMs) {
        Fail("the worker did not become idle in " + std::to_string(timeoutMs) + " ms");
        return;
    }
    QTimer::singleShot(10, this, [this, timeoutMs, startedMs] { WaitUntilIdle(timeoutMs, startedMs); });
}

bool AutomationDriver::Dump(const std::string& path)
{
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        error_ = "cannot write " + path;
        return false;
    }
    for (MWindow* window : Manager::Instance().GetWindows()) {
        const MRect r = window->GetWindowRect();
        out << "window " << Quote(window->GetTitle()) << " visible=" << window->IsWindowVisible()
            << " enabled=" << window->IsWindowEnabled() << " rect=" << r.left << ',' << r.top << ','
            << r.right << ',' << r.bottom << '\n';
        auto* dialog = dynamic_cast<MDialog*>(window);
        if (!dialog)
            continue;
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
    MWindow* window = title.empty() ? &window_ : MWindow::FindByTitle(Utf8ToText(title));
    if (!window || !window->GetWidget()) {
        error_ = "no window " + title;
        return false;
    }
    if (!window->GetWidget()->grab().save(QString::fromStdString(path), "PNG")) {
        error_ = "cannot write " + path;
        return false;
    }
    return true;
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
    std::printf("timed %.3f %s\n", static_cast<double>(timing_->clock.nsecsElapsed()) / 1e6,
                timing_->command.c_str());
    std::fflush(stdout);
    timing_.reset();
}

void AutomationDriver::Fail(const std::string& reason)
{
    error_ = reason;
    std::fprintf(stderr, "automation: %s\n", reason.c_str());
    Quit();
}

void AutomationDriver::Quit()
{
    window_.DestroyDialog();
}
