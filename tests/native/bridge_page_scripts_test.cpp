// The injected scripts: names shared with native code, and labels that cannot break the script.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "bridge/protocol.hpp"
#include "page_scripts/page_scripts.hpp"

namespace hxqd::page_scripts {
namespace {

// Checks the generated script text by searching it, without running any JavaScript: the relay must
// contain the handler and function names of the native side, and the page script must hold its
// parts in a fixed order. The label tests cut the embedded object back out of the script and parse
// it as JSON, so they depend on the exact text around it. The last test covers the allow pattern
// built from an origin.
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The JSON object that replaced the labels placeholder in the page script.
nlohmann::json embeddedLabels(const std::string& script) {
    // The cut runs from just past this marker to the first semicolon followed by a newline, so the
    // object must sit on one line. JSON writes a newline inside a string as an escape, which keeps
    // a label from ending the cut early.
    const std::string marker = "const labels = ";
    const auto start = script.find(marker);
    EXPECT_NE(start, std::string::npos);
    const auto end = script.find(";\n", start);
    return nlohmann::json::parse(script.substr(start + marker.size(), end - start - marker.size()));
}

TEST(PageScripts, RelayUsesTheHandlerAndDeliverFunctionNativeCodeUses) {
    const auto relay = relayScript();
    const std::string handler = std::string("messageHandlers.").append(bridge::kMessageHandler);
    const std::string deliver = std::string("'").append(bridge::kDeliverFunction).append("'");
    EXPECT_TRUE(contains(relay, handler));
    EXPECT_TRUE(contains(relay, deliver));
}

TEST(PageScripts, PageScriptHoldsTheBridgeThenTheFourScripts) {
    const auto script = pageScript("login", "login");
    EXPECT_FALSE(contains(script, "__HXQD_LABELS__"));
    const auto bridgeAt = script.find("'__HXQD__'");
    const auto dragAt = script.find("data-hxqd-drag-region");
    const auto hotkeyAt = script.find("webview.toggleDevtools");
    const auto shellAt = script.find("'shell.open'");
    const auto openerAt = script.find("'opener.openUrl'");
    ASSERT_NE(bridgeAt, std::string::npos);
    // A missing part gives npos, the largest size_t, which is never less than the next position.
    // The chain therefore catches each missing part but the last, and openerAt gets its own check.
    EXPECT_LT(bridgeAt, dragAt);
    EXPECT_LT(dragAt, hotkeyAt);
    EXPECT_LT(hotkeyAt, shellAt);
    EXPECT_LT(shellAt, openerAt);
    EXPECT_NE(openerAt, std::string::npos);
    EXPECT_EQ(embeddedLabels(script), nlohmann::json({{"windowLabel", "login"}, {"webviewLabel", "login"}}));
}

TEST(PageScripts, LabelsAreEmbeddedAsInertAsciiJson) {
    const std::string hostile[] = {R"(a"};alert(1);//)",    "a\\",  "</script><script>alert(1)</script>",
                                   "line\u2028break\u2029", "砾川", "\xff\xfe"};
    for (const auto& label : hostile) {
        const auto script = pageScript(label, "webview_core");
        const auto labels = embeddedLabels(script);
        if (label != "\xff\xfe") {
            EXPECT_EQ(labels["windowLabel"], label);
        }
        EXPECT_EQ(labels["webviewLabel"], "webview_core");
        const auto start = script.find("const labels = ");
        const auto end = script.find(";\n", start);
        // The cast matters where char is signed: a byte such as 0xE7 would be negative and pass as
        // less than 0x80.
        for (auto i = start; i < end; ++i) EXPECT_LT(static_cast<unsigned char>(script[i]), 0x80) << label;
    }
}

TEST(PageScripts, AllowPatternCoversEveryPathOfTheOrigin) {
    EXPECT_EQ(scriptAllowPattern("hxqd://localhost"), "hxqd://localhost/*");
    EXPECT_EQ(scriptAllowPattern("http://localhost:1420"), "http://localhost:1420/*");
}

}  // namespace
}  // namespace hxqd::page_scripts
