#pragma once
// Turns the front-end build folder into generated C++: a sorted table of brotli-compressed files
// with their uncompressed sizes.

#include <filesystem>
#include <string>
#include <vector>

namespace hxqd::embed {

struct CollectedFile {
    std::string path;      // "/assets/index.js": relative to the folder, "/" separated
    std::string contents;  // raw bytes
};

// Every regular file below `folder`, sorted by path.
std::vector<CollectedFile> collectFiles(const std::filesystem::path& folder);

std::string brotliCompress(const std::string& bytes, int quality);

// C++ source defining `const hxqd::assets::AssetTable& <qualifiedFunction>()`.
std::string renderAssetTable(const std::vector<CollectedFile>& files, const std::string& qualifiedFunction,
                             int quality);

// A string literal (with its quotes) holding exactly `bytes`, split over lines.
std::string cppStringLiteral(const std::string& bytes);

}  // namespace hxqd::embed
