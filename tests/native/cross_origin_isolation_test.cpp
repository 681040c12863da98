// Which responses ask for cross-origin isolation, the condition for a game page's shared memory.
#include <gtest/gtest.h>

#include "config/cross_origin_isolation.hpp"

namespace {
using hxqd::config::asksForCrossOriginIsolation;

TEST(CrossOriginIsolation, NeedsBothPoliciesWithTheirIsolatingValues) {
    struct Case {
        const char* opener;
        const char* embedder;
        bool isolated;
    };
    const Case cases[] = {
        {"same-origin", "require-corp", true},
        {"same-origin", "credentialless", true},
        // Parameters (a reporting endpoint) and whitespace around the value.
        {"same-origin; report-to=\"coop\"", "require-corp;report-to=\"coep\"", true},
        {"  same-origin\t", " credentialless ", true},
        // Either policy alone, or a value that does not isolate.
        {"same-origin", "", false},
        {"", "require-corp", false},
        {"", "", false},
        {"same-origin-allow-popups", "require-corp", false},
        {"unsafe-none", "require-corp", false},
        {"same-origin", "unsafe-none", false},
        // Values are case-sensitive tokens; a near miss is not the policy.
        {"Same-Origin", "require-corp", false},
        {"same-origin", "REQUIRE-CORP", false},
        {"same-origin-x", "require-corp", false},
        {"same-origin", "require-corp-ish", false},
        {"same-origin,", "require-corp", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(asksForCrossOriginIsolation(c.opener, c.embedder), c.isolated)
            << "opener \"" << c.opener << "\", embedder \"" << c.embedder << "\"";
    }
}

}  // namespace
