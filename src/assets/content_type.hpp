#pragma once
// Content type of a served file: pictures are judged by their bytes, everything else by the
// extension of the requested path (unknown extensions are served as HTML, like the index page).

#include <string_view>

namespace hxqd::assets {

std::string_view contentTypeFor(std::string_view requestedPath, std::string_view body);

}  // namespace hxqd::assets
