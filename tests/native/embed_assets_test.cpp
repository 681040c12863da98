// The embed tool's output for the fixture front end, compiled into this test binary.

#include <gtest/gtest.h>

#include <algorithm>

#include "assets/asset_server.hpp"
#include "embed_assets.hpp"

namespace hxqd::testing {
const assets::AssetTable& fixtureAssets();
}

namespace {

TEST(EmbeddedTable, HoldsEveryFixtureFileSortedWithSizes) {
    const auto files = hxqd::embed::collectFiles(HXQD_FIXTURE_DIST);
    const auto& table = hxqd::testing::fixtureAssets();
    ASSERT_EQ(table.entries.size(), files.size());
    ASSERT_EQ(table.entries.size(), 6u);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(table.entries[i].path, files[i].path);
        EXPECT_EQ(table.entries[i].uncompressedSize, files[i].contents.size());
        EXPECT_EQ(hxqd::assets::decompressEntry(table.entries[i]), files[i].contents) << files[i].path;
    }
    EXPECT_TRUE(std::is_sorted(table.entries.begin(), table.entries.end(),
                               [](const auto& a, const auto& b) { return a.path < b.path; }));
    EXPECT_EQ(table.entries.front().path, "/assets/index-T3st.css");
}

TEST(CppStringLiteral, EscapesWhatCxxWouldMisread) {
    EXPECT_EQ(hxqd::embed::cppStringLiteral("a\"b\\c"), "\"a\\\"b\\\\c\"");
    // A hex digit after a hex escape is escaped too, so the escape cannot swallow it.
    EXPECT_EQ(hxqd::embed::cppStringLiteral(std::string("\x01"
                                                        "a?",
                                                        3)),
              "\"\\x01\\x61\\x3f\"");
}

}  // namespace
