#pragma once
// Turns the front-end build folder into generated C++: a sorted table of brotli-compressed files
// with their uncompressed sizes, the CSP hash sources of the script files and an empty map of
// inline-script hashes. Also renders plain text files (the page scripts) as string constants.

#include <filesystem>
#include <string>
#include <vector>

namespace hxqd::embed {

struct CollectedFile {
    std::string path;      // "/assets/index.js": relative to the folder, "/" separated
    std::string contents;  // raw bytes
};

// The whole file, byte for byte; throws when it cannot be read.
std::string readFile(const std::filesystem::path& file);

// Every regular file below `folder`, sorted by path.
std::vector<CollectedFile> collectFiles(const std::filesystem::path& folder);

std::string brotliCompress(const std::string& bytes, int quality);

// "'sha256-<base64>'" of the bytes.
std::string cspHashSource(const std::string& bytes);

bool isScriptPath(const std::string& path);

// C++ source defining `const hxqd::assets::AssetTable& <qualifiedFunction>()`.
std::string renderAssetTable(const std::vector<CollectedFile>& files, const std::string& qualifiedFunction,
                             int quality);

struct NamedText {
    std::string name;
    std::string contents;
};
// C++ source defining `std::span<const hxqd::embedded::NamedText> <qualifiedFunction>()`.
std::string renderTexts(const std::vector<NamedText>& texts, const std::string& qualifiedFunction);

// A string literal (with its quotes) holding exactly `bytes`, split over lines.
std::string cppStringLiteral(const std::string& bytes);

}  // namespace hxqd::embed
