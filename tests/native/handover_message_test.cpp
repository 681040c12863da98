// The second-launch hand-over: payload codec, message framing and the single-instance names.

#include <gtest/gtest.h>

#include "single_instance/handover_message.hpp"
#include "single_instance/handover_reader.hpp"
#include "single_instance/instance_names.hpp"

namespace {
using namespace hxqd::single_instance;

TEST(HandoverPayload, RoundTrip) {
    const SecondLaunch launch{"/home/player/游戏", {"/usr/bin/hxqd", "--x", "二"}};
    const std::string payload = encodePayload(launch);
    EXPECT_EQ(payload, std::string("/home/player/游戏|/usr/bin/hxqd|--x|二") + '\0');
    const auto decoded = decodePayload(payload);
    EXPECT_EQ(decoded.workingDirectory, launch.workingDirectory);
    EXPECT_EQ(decoded.arguments, launch.arguments);
}

TEST(HandoverPayload, BarInsideAnArgumentSplitsIt) {
    // The format has no escaping: a "|" inside an argument reads as a separator.
    const auto decoded = decodePayload(encodePayload({"/tmp", {"hxqd", "a|b"}}));
    EXPECT_EQ(decoded.workingDirectory, "/tmp");
    EXPECT_EQ(decoded.arguments, (std::vector<std::string>{"hxqd", "a", "b"}));
}

TEST(HandoverPayload, NoArgumentsAreWrittenAsTheDirectoryAndOneBar) {
    // The format cannot tell no arguments from one empty argument; a real launch always has at
    // least the program path.
    EXPECT_EQ(encodePayload({"/tmp", {}}), std::string("/tmp|\0", 6));
    EXPECT_EQ(encodePayload({"/tmp", {""}}), std::string("/tmp|\0", 6));
}

// What a payload as received reads as: the text up to the first zero byte (or the end) split at
// every "|", the first piece the directory; then the activation token, kept only when well-formed.
struct DecodeCase {
    const char* name;
    std::string payload;
    std::string directory;
    std::vector<std::string> arguments;
    std::string token;
};

void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name << " " << ::testing::PrintToString(c.payload); }

class HandoverPayloadDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(HandoverPayloadDecode, ReadsDirectoryArgumentsAndToken) {
    const DecodeCase& c = GetParam();
    const auto decoded = decodePayload(c.payload);
    EXPECT_EQ(decoded.workingDirectory, c.directory);
    EXPECT_EQ(decoded.arguments, c.arguments);
    EXPECT_EQ(decoded.activationToken, c.token);
}

const std::string kTooLongToken(kMaxActivationToken + 1, 'a');

INSTANTIATE_TEST_SUITE_P(
    Payloads, HandoverPayloadDecode,
    ::testing::Values(
        // Every piece after the directory is an argument, empty ones too.
        DecodeCase{"DirectoryOnly", std::string("/tmp\0", 5), "/tmp", {}, ""},
        DecodeCase{"OneEmptyArgument", std::string("/tmp|\0", 6), "/tmp", {""}, ""},
        DecodeCase{"TwoEmptyArguments", std::string("/tmp||\0", 7), "/tmp", {"", ""}, ""},
        DecodeCase{"OneArgument", std::string("/tmp|hxqd\0", 10), "/tmp", {"hxqd"}, ""},
        DecodeCase{"TrailingEmptyArgument", std::string("/tmp|hxqd|\0", 11), "/tmp", {"hxqd", ""}, ""},
        DecodeCase{"LeadingEmptyArgument", std::string("/tmp||hxqd\0", 11), "/tmp", {"", "hxqd"}, ""},
        DecodeCase{"EmptyDirectory", std::string("|\0", 2), "", {""}, ""},
        // The text stops at the first zero byte (what follows is the token's place, read to the end
        // when its own zero byte is missing); without one the text runs to the end.
        DecodeCase{
            "TextStopsAtTheFirstZeroByte", std::string("/tmp|hxqd\0|ignored\0", 19), "/tmp", {"hxqd"}, "|ignored"},
        DecodeCase{"TokenWithoutItsZeroByte", std::string("/tmp|\0hxqd", 10), "/tmp", {""}, "hxqd"},
        DecodeCase{"NoZeroByteDirectoryOnly", "/tmp", "/tmp", {}, ""},
        DecodeCase{"NoZeroByteEmptyArgument", "/tmp|", "/tmp", {""}, ""},
        DecodeCase{"NoZeroByteReadsToTheEnd", "/tmp|hxqd|--flag", "/tmp", {"hxqd", "--flag"}, ""},
        DecodeCase{"Empty", "", "", {}, ""},
        // Invalid UTF-8 becomes replacement characters.
        DecodeCase{"InvalidUtf8", std::string("/t\xFFmp|hx\xC3qd\0", 11), "/t\xEF\xBF\xBDmp", {"hx\xEF\xBF\xBDqd"}, ""},
        // A token after the text is kept; a malformed one is dropped, the text still read.
        DecodeCase{"Token", std::string("/tmp|hxqd\0T-1_x\0", 16), "/tmp", {"hxqd"}, "T-1_x"},
        DecodeCase{"TokenWithASpace", std::string("/tmp|hxqd\0with space\0", 21), "/tmp", {"hxqd"}, ""},
        DecodeCase{"TokenWithAControlCharacter", std::string("/tmp|hxqd\0ctl\x01\0", 15), "/tmp", {"hxqd"}, ""},
        DecodeCase{"TokenNotAscii", std::string("/tmp|hxqd\0\xE4\xB8\x80\0", 14), "/tmp", {"hxqd"}, ""},
        DecodeCase{"TokenTooLong", std::string("/tmp|hxqd\0", 10) + kTooLongToken + '\0', "/tmp", {"hxqd"}, ""}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(HandoverMessage, HeaderCarriesTagAndLength) {
    const std::string payload = encodePayload({"/tmp", {"hxqd"}});
    const std::string message = encodeMessage(kHandoverTag, payload);
    ASSERT_EQ(message.size(), kHandoverHeaderSize + payload.size());
    EXPECT_EQ(message.substr(0, 4), std::string("\x06\x06\x00\x00", 4));  // 1542 = 0x606, little-endian
    const auto header = decodeHeader(message);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->tag, kHandoverTag);
    EXPECT_EQ(header->length, payload.size());
    EXPECT_EQ(message.substr(kHandoverHeaderSize), payload);
}

TEST(HandoverMessage, ShortHeaderIsRejected) { EXPECT_FALSE(decodeHeader(std::string("\x06\x06\x00\x00\x01", 5))); }

TEST(InstanceNames, DerivedFromTheIdentifier) {
    const auto names = deriveInstanceNames("com.hxqd.app");
    EXPECT_EQ(names.lock, "com.hxqd.app-sim");
    EXPECT_EQ(names.listenerFolder, "com.hxqd.app-sic");
    EXPECT_EQ(names.listener, "com.hxqd.app-siw");
    EXPECT_EQ(names.fallbackFolder, "com.hxqd.app-runtime");
    EXPECT_EQ(deriveInstanceNames("org.example.other").lock, "org.example.other-sim");
}

}  // namespace

TEST(HandoverPayload, CarriesTheActivationTokenAfterTheText) {
    const SecondLaunch launch{"/tmp", {"/usr/bin/hxqd", "--x"}, "gnome-shell-1-host-hxqd-0_TIME4242"};
    const auto payload = encodePayload(launch);
    // The text and its zero byte come first, exactly as without a token.
    EXPECT_EQ(payload.substr(0, payload.find('\0') + 1), encodePayload({"/tmp", {"/usr/bin/hxqd", "--x"}, ""}));
    const auto decoded = decodePayload(payload);
    EXPECT_EQ(decoded.workingDirectory, "/tmp");
    EXPECT_EQ(decoded.arguments, (std::vector<std::string>{"/usr/bin/hxqd", "--x"}));
    EXPECT_EQ(decoded.activationToken, "gnome-shell-1-host-hxqd-0_TIME4242");
}

// What every release writes and reads, byte for byte: a second launch of one release hands over to
// a running instance of another (docs/ARCHITECTURE.md, "Single instance").
namespace {
using namespace hxqd::single_instance;

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

TEST(HandoverAcrossReleases, EveryReleaseWritesTheseBytes) {
    struct Case {
        const char* what;
        SecondLaunch launch;
        std::string message;
    };
    const Case cases[] = {
        {"program path only",
         {"/home/p", {"/usr/bin/hxqd"}},
         bytes({0x06, 0x06, 0, 0, 22, 0, 0, 0}) + std::string("/home/p|/usr/bin/hxqd\0", 22)},
        {"an argument and a token",
         {"/", {"hxqd", "-x"}, "T1"},
         bytes({0x06, 0x06, 0, 0, 13, 0, 0, 0}) + std::string("/|hxqd|-x\0T1\0", 13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encodeMessage(kHandoverTag, encodePayload(c.launch)), c.message);
        HandoverReader reader;
        ASSERT_EQ(reader.feed(c.message), HandoverReader::State::Complete);
        EXPECT_EQ(reader.launch().workingDirectory, c.launch.workingDirectory);
        EXPECT_EQ(reader.launch().arguments, c.launch.arguments);
        EXPECT_EQ(reader.launch().activationToken, c.launch.activationToken);
    }
}

TEST(HandoverAcrossReleases, FieldsALaterReleaseAppendsAreSkipped) {
    // A later release adds fields only after the token's place (empty when it has no token), each
    // ended by a zero byte; this release reads what it knows and skips the rest.
    struct Case {
        std::string payload;
        std::string token;
    };
    const Case cases[] = {
        {std::string("/tmp|hxqd\0\0new-field\0", 21), ""},
        {std::string("/tmp|hxqd\0T1\0new-field\0another\0", 31), "T1"},
        {std::string("/tmp|hxqd\0T1\0\xE4\xB8\x80|x\0", 19), "T1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.payload));
        HandoverReader reader;
        ASSERT_EQ(reader.feed(encodeMessage(kHandoverTag, c.payload)), HandoverReader::State::Complete);
        EXPECT_EQ(reader.launch().workingDirectory, "/tmp");
        EXPECT_EQ(reader.launch().arguments, (std::vector<std::string>{"hxqd"}));
        EXPECT_EQ(reader.launch().activationToken, c.token);
    }
}

TEST(HandoverAcrossReleases, AnotherFormatIsRefusedFromItsHeader) {
    // A format older readers could not read gets a tag of its own, so that they refuse it from the
    // header alone (closing without the acknowledgement) instead of misreading it.
    for (const std::uint32_t tag : {0u, kHandoverTag - 1, kHandoverTag + 1, 0x06060000u}) {
        SCOPED_TRACE(tag);
        HandoverReader reader;
        EXPECT_EQ(reader.feed(encodeMessage(tag, encodePayload({"/tmp", {"hxqd"}}))), HandoverReader::State::Refused);
    }
}

}  // namespace
