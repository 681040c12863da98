#pragma once
// Whether a document's response asks for cross-origin isolation: what a browser requires before
// it gives a page shared memory (SharedArrayBuffer, shared WebAssembly memory, Atomics.wait in
// workers). The headers' values as a response carries them; absent headers are empty.

#include <string_view>

namespace hxqd::config {

// Cross-Origin-Opener-Policy "same-origin" and Cross-Origin-Embedder-Policy "require-corp" or
// "credentialless" (parameters after ';' and the report-only variants do not count).
bool asksForCrossOriginIsolation(std::string_view openerPolicy, std::string_view embedderPolicy);

}  // namespace hxqd::config
