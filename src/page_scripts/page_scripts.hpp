#pragma once
// The scripts the shell injects at document start into the top frame of every front-end page.
// Sources live beside this file as .js files and are compiled in by the build.

#include <string>
#include <string_view>

namespace hxqd::page_scripts {

// For the bridge's isolated world (bridge::kScriptWorld): the relay that alone talks to the
// native message handler.
std::string_view relayScript();

// For the page's main world: the bridge `window.__HXQD__` with this page's labels, followed by
// the drag-region, developer-tools hotkey, shell link and opener link scripts.
std::string pageScript(std::string_view windowLabel, std::string_view webviewLabel);

// User-script allow-list pattern that limits injection to pages of `origin`
// ("hxqd://localhost" gives "hxqd://localhost/*").
std::string scriptAllowPattern(std::string_view origin);

}  // namespace hxqd::page_scripts
