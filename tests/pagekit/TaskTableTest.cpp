/*
 * Checks that TaskTable keeps the first owner of a task id: a second Register on the same id
 * returns false, leaves the first entry and its body in place and logs a refusal text in order; a
 * task registered with an empty body still claims its id.
 */
#include "pagekit/TaskTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TaskTable, ASecondOwnerOfATaskIsRefusedAndTheFirstKeepsIt)
{
    TaskTable table;
    std::vector<std::string> ran;
    EXPECT_TRUE(table.Register(6, "keys", [&] { ran.push_back("keys"); }, true));
    EXPECT_FALSE(table.Register(6, "profiles", [&] { ran.push_back("profiles"); }, false));
    // A task without a body still has its owner.
    EXPECT_TRUE(table.Register(2, "devices", {}, false));
    EXPECT_FALSE(table.Register(2, "twin", [&] { ran.push_back("twin"); }, false));

    const TaskTable::Entry* upload = table.Find(6);
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->owner, "keys");
    EXPECT_TRUE(upload->closesWaitDialog);
    upload->body();
    EXPECT_EQ(ran, std::vector<std::string>{"keys"});
    EXPECT_EQ(table.Find(2)->owner, "devices");
    EXPECT_EQ(table.Find(7), nullptr);
    EXPECT_EQ(table.Refusals(),
              (std::vector<std::string>{"task 6: profiles, already keys", "task 2: twin, already devices"}));
}

} // namespace
