// The table of page-request operations that grants, routes and the backend's switch are made from.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "operations/operation_table.hpp"

namespace hxqd::operations {
namespace {

// A name is its group, a dot and the rest, so a group as long as the whole name means the name has
// none.
TEST(OperationTable, NamesAreUniqueAndFollowTheirGroup) {
    std::set<std::string_view> names;
    for (const auto& entry : operationTable()) {
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_TRUE(names.insert(entry.name).second) << "listed twice";
        const auto group = groupOf(entry.name);
        // This check is fatal, so the entries after a name without a group are not looked at.
        ASSERT_NE(group.size(), entry.name.size()) << "no group";
        // Operations the backend performs on a window are window operations, and only those.
        EXPECT_EQ(isWindowOperation(entry.operation), group == "window" && entry.operation != Operation::WindowList &&
                                                          entry.operation != Operation::NotOffered);
    }
}

TEST(OperationTable, EveryOperationHasOneNameThatLeadsBackToIt) {
    for (const auto& entry : operationTable()) {
        // An entry can carry NotOffered in place of an operation of its own, so it has no way back
        // to one name.
        if (entry.operation == Operation::NotOffered) continue;
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_EQ(nameOf(entry.operation), entry.name);
        // Fatal, because the next line dereferences the result.
        ASSERT_NE(findOperation(entry.name), nullptr);
        EXPECT_EQ(findOperation(entry.name)->operation, entry.operation);
    }
    // Catches an operation the table lacks, which the loop above cannot see. It counts on values
    // running from 0 without gaps and on NotOffered being last.
    for (int value = 0; value < static_cast<int>(Operation::NotOffered); ++value) {
        EXPECT_FALSE(nameOf(static_cast<Operation>(value)).empty()) << "operation " << value << " has no name";
    }
}

TEST(OperationTable, UnknownNamesAreNotFound) {
    // Lookup is exact: no trimming, no case folding, no match on a group or prefix alone.
    for (const char* name : {"", "window", "window.", "window.close ", "Window.close", "window.close.x", "fetch"}) {
        EXPECT_EQ(findOperation(name), nullptr) << '"' << name << '"';
    }
}

TEST(OperationTable, OnlyTheFetchOperationsNameAScope) {
    for (const auto& entry : operationTable()) {
        // Comparing the two conditions fails both a fetch entry without a scope and a scope on
        // another group.
        EXPECT_EQ(entry.scope.has_value(), groupOf(entry.name) == "fetch") << entry.name;
    }
}

}  // namespace
}  // namespace hxqd::operations
