#include "page_scripts/page_scripts.hpp"

#include <nlohmann/json.hpp>

#include "bridge/wire_codec.hpp"
#include "page_scripts/page_script_sources.hpp"

namespace hxqd::page_scripts {

namespace {
constexpr std::string_view kLabelsPlaceholder = "__HXQD_LABELS__";
}

std::string_view relayScript() { return sources::kBridgeRelay; }

std::string pageScript(std::string_view windowLabel, std::string_view webviewLabel) {
    // The labels go into the script as JSON (ASCII only, every quote escaped), so no label can
    // end the object literal or the script.
    const nlohmann::json labels = {{"windowLabel", std::string(windowLabel)},
                                   {"webviewLabel", std::string(webviewLabel)}};
    std::string bridge(sources::kBridge);
    const auto at = bridge.find(kLabelsPlaceholder);
    if (at != std::string::npos) bridge.replace(at, kLabelsPlaceholder.size(), bridge::toScriptJson(labels));

    std::string script = std::move(bridge);
    for (std::string_view part :
         {sources::kDragRegion, sources::kDevtoolsHotkey, sources::kShellLinks, sources::kOpenerLinks}) {
        script += "\n;";
        script += part;
    }
    return script;
}

std::string scriptAllowPattern(std::string_view origin) { return std::string(origin) + "/*"; }

}  // namespace hxqd::page_scripts
