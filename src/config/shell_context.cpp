/*
 * Builds the shell's context and checks the embedded page and icon on the way, so a bad build
 * fails at startup with a ContextError.
 */
#include "config/shell_context.hpp"

#include "assets/asset_server.hpp"
#include "config/front_end_origin.hpp"
#include "config/settings.hpp"

namespace hxqd::config {
namespace {
constexpr int kIconSide = 128;
}

std::unique_ptr<ShellContext> buildShellContext(const assets::AssetTable& assets, std::string_view iconRgba) {
    auto context = std::make_unique<ShellContext>();
    context->config = config::makeShellConfig();

    const auto* index = assets.find("/index.html");
    // A trial decompression whose result is dropped; it proves the start page can be unpacked.
    if (index == nullptr || !assets::decompressEntry(*index)) {
        throw ContextError("the asset table has no usable /index.html");
    }
    context->assets = &assets;

    if (iconRgba.size() != static_cast<std::size_t>(kIconSide * kIconSide * 4)) {
        throw ContextError("the window icon is not 128 x 128 RGBA");
    }
    // The icon's pixels and the asset table are borrowed, not copied, so both must outlive the
    // context.
    context->defaultWindowIcon = {kIconSide, kIconSide, iconRgba};
    context->permissions = std::make_unique<permissions::PermissionSet>(
        settings::kFetchDomain, [](std::string_view address) { return config::isFrontEndAddress(address); });
    return context;
}

}  // namespace hxqd::config
