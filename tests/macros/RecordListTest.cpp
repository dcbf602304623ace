/*
 * Tests CRecordList alone inside a RecordingDialog that collects the notifications the list sends.
 * The fixture creates the list by class name with id 120. Fill adds rows with types alternating 2
 * and 3, values from 65 and delays in steps of 10. The tests drive the list with direct calls,
 * simulated clicks, and Qt key and focus events sent to its pause editor.
 */
#include "ui/CRecordList.h"

#include "ui/MDialog.h"

#include "../ui/UiTestSupport.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Only a press event is sent; the text argument carries the character the key produces.
void Key(QWidget* target, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
}

void Type(QWidget* target, const QString& text)
{
    // Each character is sent as its own press with Qt::Key_unknown, so the editor judges input by
    // its text alone.
    for (const QChar c : text)
        Key(target, Qt::Key_unknown, QString(c));
}

void LoseFocus(QWidget* target)
{
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(target, &out);
}

class RecordList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dlg.CreateAt(1200, 720));
        list = dynamic_cast<CRecordList*>(dlg.CreateControl(u"crecordlist", 120, {700, 180, 1140, 640}, Text()));
        ASSERT_NE(list, nullptr) << "made by class name, as dialogs make controls";
    }

    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            list->AddString(u"K" + IntText(i), 2 + i % 2, 65 + i, i * 10);
    }

    // Only the last digit of i is used, so labels repeat every ten rows.
    static Text IntText(int i) { return Text(1, static_cast<char16_t>(u'0' + i % 10)); }

    std::vector<int32_t> Values() const
    {
        std::vector<int32_t> out;
        for (const RecordItem& item : list->GetRecordItems())
            out.push_back(item.value);
        return out;
    }

    RecordingDialog dlg;
    CRecordList* list = nullptr;
};

TEST_F(RecordList, KeepsStepsInOrderAndEditsThem)
{
    // UpdateDelayTime sets the delay of the last row and fails when there is none.
    EXPECT_FALSE(list->UpdateDelayTime(5)) << "no step yet";
    EXPECT_EQ(list->AddString(u"L_Shift", 2, 160, 0), 0);
    EXPECT_EQ(list->AddString(u"A", 2, 65, 0), 1);
    EXPECT_EQ(list->AddString(u"A", 3, 65, 0), 2);
    EXPECT_TRUE(list->UpdateDelayTime(120));
    EXPECT_EQ(list->GetRecordItems(),
              (std::vector<RecordItem>{{u"L_Shift", 2, 160, 0}, {u"A", 2, 65, 0}, {u"A", 3, 65, 120}}));

    list->SetCurSel(1);
    // The swap moves the rows, but the selection stays at index 1.
    EXPECT_TRUE(list->SwapItem(1, 0));
    EXPECT_EQ(Values(), (std::vector<int32_t>{65, 160, 65}));
    EXPECT_EQ(list->GetCurSel(), 1) << "the selection stays on its position";
    EXPECT_FALSE(list->SwapItem(2, 3));
    EXPECT_FALSE(list->SwapItem(-1, 0));

    // Deleting the selected row moves the next row up into the selection; deleting the last row
    // clears it, and an out-of-range index is refused.
    EXPECT_TRUE(list->DeleteItem(1));
    EXPECT_EQ(Values(), (std::vector<int32_t>{65, 65}));
    EXPECT_EQ(list->GetCurSel(), 1) << "the step below moved up into the selection";
    EXPECT_TRUE(list->DeleteItem(1));
    EXPECT_EQ(list->GetCurSel(), -1) << "the last step went";
    EXPECT_FALSE(list->DeleteItem(5));
    // An out-of-range selection leaves nothing selected.
    list->SetCurSel(7);
    EXPECT_EQ(list->GetCurSel(), -1);

    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_TRUE(dlg.notifications.empty()) << "the program's own changes report nothing";
}

TEST_F(RecordList, AClickSelectsAndReports)
{
    Fill(3);
    // Two clicks on row 2 and one past the end give one SelChange and two Click reports, all for
    // row 2.
    list->PerformClickItem(2);
    list->PerformClickItem(2);
    list->PerformClickItem(9);
    EXPECT_EQ(dlg.notifications, (std::vector<Notification>{
                                     {120, kNotifySelChange, 2, 0}, {120, kNotifyClick, 2, 0}, {120, kNotifyClick, 2, 0}}));
    // A disabled list ignores clicks: the selection stays and nothing is reported.
    list->SetEnabled(false);
    list->PerformClickItem(0);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(dlg.notifications.size(), 3u);
}

TEST_F(RecordList, PauseEditingTakesDigitsOnlyAndReportsTheEnd)
{
    struct Case {
        const char* how;
        QString typed;
        std::function<void(QLineEdit*)> end;
        int32_t delay;
    };
    // Non-digits are dropped (4x5 gives 45), input stops at five digits (1234567 gives 12345),
    // Escape keeps the old 10, an empty field gives 0, and the minus sign is ignored. Every way of
    // ending reports one EditEnd for row 1.
    const Case cases[] = {
        {"Return", "4x5", [](QLineEdit* e) { Key(e, Qt::Key_Return); }, 45},
        {"focus lost", "1234567", [](QLineEdit* e) { LoseFocus(e); }, 12345},
        {"Escape", "9", [](QLineEdit* e) { Key(e, Qt::Key_Escape); }, 10},
        {"emptied", "", [](QLineEdit* e) { Key(e, Qt::Key_Return); }, 0},
        {"minus", "-7", [](QLineEdit* e) { Key(e, Qt::Key_Return); }, 7},
    };
    for (const Case& c : cases) {
        list->DeleteAllItems();
        dlg.notifications.clear();
        Fill(3);
        EXPECT_FALSE(list->ShowEdit()) << "nothing selected";
        list->SetCurSel(1);
        ASSERT_TRUE(list->ShowEdit());
        EXPECT_TRUE(list->IsEditing());
        // The editor opens with row 1's delay, 10 from Fill.
        EXPECT_EQ(list->GetEditor()->text(), QStringLiteral("10"));
        list->GetEditor()->clear();
        Type(list->GetEditor(), c.typed);
        c.end(list->GetEditor());
        EXPECT_FALSE(list->IsEditing()) << c.how;
        EXPECT_EQ(list->GetItem(1).delay, c.delay) << c.how;
        EXPECT_EQ(list->GetItem(0).delay, 0) << c.how;
        EXPECT_EQ(dlg.notifications, (std::vector<Notification>{{120, kNotifyEditEnd, 1, 0}})) << c.how;
    }
}

TEST_F(RecordList, ALongListScrollsToTheStepAdded)
{
    // Row 29 lies below the visible part of the 460-pixel list, so the editor field only falls
    // inside if ShowEdit scrolls the row into view.
    Fill(30);
    list->SetCurSel(29);
    ASSERT_TRUE(list->ShowEdit());
    const QRect field = list->GetEditor()->geometry();
    EXPECT_GE(field.top(), 0);
    EXPECT_LE(field.bottom(), list->GetRect().Height()) << "the edited pause is inside the visible rows";
    list->EndEdit(false);
}

} // namespace
