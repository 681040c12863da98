// libFuzzer target: the rules by which the shell serves its compiled-in front end. Any request
// path (and any address it is cut from) must be served from the table, whole and unchanged, by the
// one candidate the rules allow, with a known content type; a corrupt table entry counts as absent;
// and any brotli stream, however damaged, is either decoded to exactly its claimed size or refused.
#include <brotli/encode.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_server.hpp"
#include "assets/asset_table.hpp"
#include "common/utf8.hpp"

namespace {

using namespace hxqd::assets;

std::string compress(std::string_view text) {
    std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                               reinterpret_cast<const uint8_t*>(text.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        std::abort();
    out.resize(size);
    return out;
}

struct File {
    std::string path;
    std::string content;
    enum { Sound, Corrupt, WrongSize } kind = Sound;
};

// A small front end with each kind of entry the rules tell apart; corrupt entries must never be served.
const std::vector<File>& files() {
    static const std::vector<File> list = [] {
        std::vector<File> f{
            {"/index.html", "<!doctype html><title>index</title>"},
            {"/assets/app.js", "console.log('app')"},
            {"/assets/app.css", "body{margin:0}"},
            {"/assets/logo", std::string("\x89PNG\r\n\x1a\n", 8) + "picture"},
            {"/brenn.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
            {"/docs/index.html", "<p>docs</p>"},
            {"/page.html", "<p>page</p>"},
            {"/\xE5\xBE\xAE.txt", "wei"},
            {"/broken.js", "never served", File::Corrupt},
            {"/short.css", "never served", File::WrongSize},
        };
        std::sort(f.begin(), f.end(), [](const File& a, const File& b) { return a.path < b.path; });
        return f;
    }();
    return list;
}

const AssetTable& table() {
    static std::vector<std::string> streams;
    static std::vector<AssetEntry> entries;
    static AssetTable built = [] {
        for (const auto& file : files())
            streams.push_back(file.kind == File::Corrupt ? std::string("\x1b\xff\x00garbage", 10)
                                                         : compress(file.content));
        for (std::size_t i = 0; i < files().size(); ++i) {
            const auto& file = files()[i];
            entries.push_back({file.path, streams[i], file.content.size() + (file.kind == File::WrongSize ? 3 : 0)});
        }
        return AssetTable{entries};
    }();
    return built;
}

const File* fileAt(std::string_view path) {
    for (const auto& file : files())
        if (file.path == path) return &file;
    return nullptr;
}

constexpr std::array<std::string_view, 9> kContentTypes{"text/html",        "text/javascript", "text/css",
                                                        "image/svg+xml",    "image/png",       "text/plain",
                                                        "application/json", "image/jpeg",      "image/gif"};

void checkServing(std::string_view rawPath) {
    const std::string key = hxqd::assets::lookupKey(rawPath);
    if (key.empty() || key.front() != '/') std::abort();
    if (hxqd::text::toValidUtf8(key) != key) std::abort();

    const auto served = serveAsset(table(), rawPath);
    if (!served) std::abort();  // "/index.html" is always there
    const std::array<std::string, 4> allowed{key, key + ".html", key + "/index.html", "/index.html"};
    if (std::find(allowed.begin(), allowed.end(), served->key) == allowed.end()) std::abort();
    const File* file = fileAt(served->key);
    if (file == nullptr || file->kind != File::Sound || served->body != file->content) std::abort();
    if (served->status != 200) std::abort();
    if (std::find(kContentTypes.begin(), kContentTypes.end(), served->contentType) == kContentTypes.end() &&
        served->contentType.rfind("image/", 0) != 0 && served->contentType.rfind("font/", 0) != 0 &&
        served->contentType.rfind("application/", 0) != 0)
        std::abort();
    // The first allowed candidate that is a sound entry wins.
    for (const auto& candidate : allowed) {
        const File* earlier = fileAt(candidate);
        if (earlier != nullptr && earlier->kind == File::Sound) {
            if (candidate != served->key) std::abort();
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The input as a request path, and as a whole address the path is cut from.
    checkServing(input);
    const std::string path = pathOfAddress(input);
    if (path.empty() || path.find_first_of("?#") != std::string_view::npos) std::abort();
    checkServing(path);

    // The input as a damaged brotli stream: its first two bytes claim the size.
    if (size >= 2) {
        const AssetEntry entry{"/fuzzed", input.substr(2), static_cast<std::size_t>(data[0]) << 8 | data[1]};
        if (const auto body = decompressEntry(entry); body && body->size() != entry.uncompressedSize) std::abort();
    }
    return 0;
}
