// Building ShellContext from the generated constants, and refusing unusable ones.

#include <gtest/gtest.h>

#include <string>

#include "config/shell_context.hpp"

namespace hxqd::testing {
const assets::AssetTable& fixtureAssets();
}

namespace {
using hxqd::config::buildShellContext;
using hxqd::config::ContextError;

const std::string kIcon(128 * 128 * 4, '\x7f');

TEST(ShellContext, BuiltFromConstants) {
    const auto context = buildShellContext(hxqd::testing::fixtureAssets(), kIcon);
    EXPECT_EQ(context->config.version, "1.0.2");
    EXPECT_EQ(context->defaultWindowIcon.width, 128);
    EXPECT_EQ(context->defaultWindowIcon.rgba.size(), 65536u);
    ASSERT_NE(context->permissions, nullptr);
    EXPECT_EQ(context->assets, &hxqd::testing::fixtureAssets());
}

TEST(ShellContext, RefusesAnIconOfAnotherSize) {
    EXPECT_THROW(buildShellContext(hxqd::testing::fixtureAssets(), kIcon.substr(4)), ContextError);
}

TEST(ShellContext, RefusesATableWithoutIndexPage) {
    const hxqd::assets::AssetTable empty{};
    EXPECT_THROW(buildShellContext(empty, kIcon), ContextError);
}

}  // namespace
