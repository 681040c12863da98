// Serving the front end's origin from an asset table: path rules, fallbacks, content types.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "assets/asset_server.hpp"
#include "embed_assets.hpp"

namespace hxqd::testing {
// Checks the way from an address to a response: pathOfAddress cuts out the path, lookupKey turns a
// path into a table key, and serveAsset picks an entry, falls back where it must, and returns the
// body with its content type. The parameterised cases send whole addresses through pathOfAddress
// and serveAsset and compare the body with the fixture file, while two plain tests take the
// helpers alone. CorruptTable builds a small table by hand to reach entries that cannot be
// decompressed or whose size is wrong.
const assets::AssetTable& fixtureAssets();
}

namespace {
using hxqd::assets::AssetEntry;
using hxqd::assets::AssetTable;
using hxqd::assets::serveAsset;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string and
// no error, so a wrong path shows up only as a body mismatch.
std::string fixtureFile(const std::string& relative) {
    std::ifstream in(std::string(HXQD_FIXTURE_DIST) + relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// servedKey serves twice: as the key expected in the response and as the file's path, appended to
// HXQD_FIXTURE_DIST without a separator.
struct ServeCase {
    const char* name;
    const char* address;
    const char* servedKey;
    const char* contentType;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside ServeCase;
// without it a failure would print the struct's raw bytes.
void PrintTo(const ServeCase& c, std::ostream* out) { *out << c.address; }

class ServeFixture : public ::testing::TestWithParam<ServeCase> {};

TEST_P(ServeFixture, ServesTheExpectedEntry) {
    const auto& c = GetParam();
    const auto served = serveAsset(hxqd::testing::fixtureAssets(), hxqd::assets::pathOfAddress(c.address));
    // An assertion that ends the test, because the lines below dereference the optional.
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->key, c.servedKey);
    EXPECT_EQ(served->contentType, c.contentType);
    EXPECT_EQ(served->body, fixtureFile(c.servedKey));
}

// The lambda at the end names each case, so the names must be unique and hold only letters, digits
// or underscores. The content type can differ from the entry served: the address with the invalid
// byte gets /index.html but keeps text/javascript from its .js ending.
INSTANTIATE_TEST_SUITE_P(
    Requests, ServeFixture,
    ::testing::Values(
        ServeCase{"BareOrigin", "hxqd://localhost/", "/index.html", "text/html"},
        ServeCase{"OriginWithoutSlash", "hxqd://localhost", "/index.html", "text/html"},
        ServeCase{"IndexWithLaunchQuery",
                  "hxqd://localhost/index.html?ad_platform=wb&gameid=r58kqa2nvw3pe0zt9h00&referfrom=lcsingle_exe"
                  "&account_id=Q7K&type=%E5%BE%AE%E7%AB%AF",
                  "/index.html", "text/html"},
        ServeCase{"RootWithQueryAndFragment", "hxqd://localhost/?src=https%3A%2F%2Fx#top", "/index.html", "text/html"},
        ServeCase{"Script", "hxqd://localhost/assets/index-T3st.js", "/assets/index-T3st.js", "text/javascript"},
        ServeCase{"ScriptWithTrailingSlash", "hxqd://localhost/assets/index-T3st.js/", "/assets/index-T3st.js",
                  "text/javascript"},
        ServeCase{"UnknownRoute", "hxqd://localhost/launcher/news", "/index.html", "text/html"},
        ServeCase{"PercentEscapedFirstLetter", "hxqd://localhost/assets/%69ndex-T3st.css", "/assets/index-T3st.css",
                  "text/css"},
        ServeCase{"PictureByContent", "hxqd://localhost/assets/pic-Dt8x.png", "/assets/pic-Dt8x.png", "image/png"},
        ServeCase{"SvgByExtension", "hxqd://localhost/brenn.svg", "/brenn.svg", "image/svg+xml"},
        ServeCase{"BackslashSeparator", "hxqd://localhost/assets\\index-T3st.js", "/assets/index-T3st.js",
                  "text/javascript"},
        ServeCase{"EscapedBackslashSeparator", "hxqd://localhost/assets%5Cindex-T3st.css", "/assets/index-T3st.css",
                  "text/css"},
        ServeCase{"HtmlExtensionFallback", "hxqd://localhost/index", "/index.html", "text/html"},
        ServeCase{"DirectoryIndexFallback", "hxqd://localhost/guide", "/guide/index.html", "text/html"},
        ServeCase{"InvalidUtf8FallsBackToIndex", "hxqd://localhost/assets/%FFindex-T3st.js", "/index.html",
                  "text/javascript"},
        ServeCase{"BrokenEscapeKeptLiterally", "hxqd://localhost/%zz", "/index.html", "text/html"}),
    [](const auto& info) { return std::string(info.param.name); });

// Escapes are decoded before the UTF-8 check, so %E5%BE%AE becomes one character of three bytes.
// In /x%C3%28 the byte C3 needs a continuation byte, but 28 is "(", so C3 alone is replaced and
// "(" stays.
TEST(LookupKey, FollowsThePathRules) {
    using hxqd::assets::lookupKey;
    EXPECT_EQ(lookupKey("/"), "/index.html");
    EXPECT_EQ(lookupKey(""), "/index.html");
    EXPECT_EQ(lookupKey("/a/b/"), "/a/b");
    EXPECT_EQ(lookupKey("/a%2Fb"), "/a/b");
    EXPECT_EQ(lookupKey("/a\\b"), "/a/b");
    // Each invalid byte becomes U+FFFD.
    EXPECT_EQ(lookupKey("/x%C3%28"), "/x\xEF\xBF\xBD(");
    EXPECT_EQ(lookupKey("/%E5%BE%AE"), "/\xE5\xBE\xAE");
    // A path without its leading "/" loses nothing, and above all no part of a character.
    EXPECT_EQ(lookupKey("abc"), "/abc");
    EXPECT_EQ(lookupKey("\xB7/docs"), "/\xEF\xBF\xBD/docs");
    EXPECT_EQ(lookupKey("%E5%BE%AE"), "/\xE5\xBE\xAE");
}

TEST(PathOfAddress, IgnoresQueryAndFragment) {
    using hxqd::assets::pathOfAddress;
    EXPECT_EQ(pathOfAddress("hxqd://localhost/index.html?x=1#y"), "/index.html");
    EXPECT_EQ(pathOfAddress("hxqd://localhost?x=1"), "/");
    EXPECT_EQ(pathOfAddress("hxqd://localhost"), "/");
    EXPECT_EQ(pathOfAddress("/a/b?c"), "/a/b");
}

// A hand-made table: entries whose stream is corrupt count as absent.
class CorruptTable : public ::testing::Test {
protected:
    // The third value of an entry is its decompressed size: "body{}" has 6 bytes and
    // "<p>index</p>" has 12, so the 5 given for /broken.css.html does not match. /index.html must
    // stay last, because a test below replaces it through entries.back().
    void SetUp() override {
        indexHtml = hxqd::embed::brotliCompress("<p>index</p>", 11);
        good = hxqd::embed::brotliCompress("body{}", 11);
        entries = {
            AssetEntry{"/broken.css", "not a brotli stream at all", 6},
            AssetEntry{"/broken.css.html", indexHtml, 5},  // wrong size: also unusable
            AssetEntry{"/good.css", good, 6},
            AssetEntry{"/index.html", indexHtml, 12},
        };
        table.entries = entries;
    }
    std::string indexHtml, good;
    std::vector<AssetEntry> entries;
    AssetTable table;
};

// Two candidates fail in turn: /broken.css does not decompress, and /broken.css.html has the wrong
// size. The index is what remains.
TEST_F(CorruptTable, UndecompressableEntryFallsBackToIndex) {
    const auto served = serveAsset(table, "/broken.css");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->key, "/index.html");
    EXPECT_EQ(served->body, "<p>index</p>");
    EXPECT_EQ(served->contentType, "text/css");  // the requested path decides the type
}

TEST_F(CorruptTable, GoodEntryIsServed) {
    const auto served = serveAsset(table, "/good.css");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->body, "body{}");
}

// With the index broken as well, the last fallback is gone and the result is empty instead of a
// response with an error status.
TEST_F(CorruptTable, NothingServedWithoutAUsableIndex) {
    entries.back() = AssetEntry{"/index.html", "garbage", 12};
    table.entries = entries;
    EXPECT_FALSE(serveAsset(table, "/missing"));
}

}  // namespace
