// Decoding page requests, hostile ones included, and encoding replies.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "bridge/protocol.hpp"
#include "bridge/wire_codec.hpp"

namespace hxqd::bridge {
namespace {

using nlohmann::json;

// Checks both directions of the message format, decodeRequest for what a page sends and
// encodeReply for what it gets back. Decoding yields a variant holding either a Request or a
// DecodeError, so the tests assert which one it holds before reading it. An error carries a text
// and, if the id could be read, that id; the refusal test passes both on to encodeReply, since a
// refused message still needs a reply that parses.
TEST(WireCodec, DecodesAWellFormedRequest) {
    const auto decoded =
        decodeRequest(R"({"id":7,"op":"window.minimize","args":{"label":"login"},"headers":{"X-A":"b"}})");
    ASSERT_TRUE(std::holds_alternative<Request>(decoded));
    const auto& request = std::get<Request>(decoded);
    EXPECT_EQ(request.id, 7u);
    EXPECT_EQ(request.operation, "window.minimize");
    EXPECT_EQ(request.args, json({{"label", "login"}}));

    // Field order does not matter, zero is a valid id, and args left out decode to an empty
    // object, not to null.
    const auto bare = decodeRequest(R"({"op":"window.list","id":0})");
    ASSERT_TRUE(std::holds_alternative<Request>(bare));
    EXPECT_EQ(std::get<Request>(bare).args, json::object());
}

struct Hostile {
    std::string message;
    std::string expectedText;  // a part of the failure text
    // False means the error has no id, so its reply carries a null id and cannot be matched to a
    // request.
    bool idKnown;
};

TEST(WireCodec, RefusesMalformedMessagesWithATextNamingTheProblem) {
    // The expected texts also pin the order of the checks. The oversized message is all spaces and
    // the 100000 brackets are never closed, yet neither may be reported as "not JSON": size and
    // depth have to be noticed first. The refused id 9007199254740992 is 2^53, one past the
    // largest integer JavaScript counts as safe, and 129 characters is one over the limit for op.
    const Hostile cases[] = {
        {"", "not JSON", false},
        {"not json", "not JSON", false},
        {"{\"id\":1,", "not JSON", false},
        {"[1,2]", "not a JSON object", false},
        {"\"text\"", "not a JSON object", false},
        {"null", "not a JSON object", false},
        {R"({"op":"window.list"})", "missing field \"id\"", false},
        {R"({"id":"1","op":"window.list"})", "field \"id\" must be an integer", false},
        {R"({"id":-1,"op":"window.list"})", "field \"id\" must be an integer", false},
        {R"({"id":1.5,"op":"window.list"})", "field \"id\" must be an integer", false},
        {R"({"id":9007199254740992,"op":"window.list"})", "field \"id\" must be an integer", false},
        {R"({"id":1})", "missing field \"op\"", true},
        {R"({"id":1,"op":42})", "field \"op\" must be a string", true},
        {R"({"id":1,"op":""})", "1 to 128 characters", true},
        {R"({"id":1,"op":")" + std::string(129, 'a') + "\"}", "1 to 128 characters", true},
        {R"({"id":1,"op":"window.list","args":[]})", "field \"args\" must be an object", true},
        {R"({"id":1,"op":"window.list","args":"x"})", "field \"args\" must be an object", true},
        {R"({"id":1,"op":"window.list","headers":{"a":1}})", "header \"a\" must be a string", true},
        {R"({"id":1,"op":"window.list","headers":[]})", "field \"headers\" must be an object", true},
        {R"({"id":1,"op":"window.list","extra":true})", "unknown field \"extra\"", true},
        {"{\"id\":1,\"op\":\"a\xff\"}", "not JSON", false},  // invalid UTF-8
        {std::string(40, '[') + std::string(40, ']'), "nested deeper than", false},
        {R"({"id":1,"op":"x","args":)" + std::string(100000, '['), "nested deeper than", false},
        {std::string(kMaxMessageBytes + 1, ' '), "exceeds the limit", false},
    };
    for (const auto& [message, expectedText, idKnown] : cases) {
        const auto decoded = decodeRequest(message);
        ASSERT_TRUE(std::holds_alternative<DecodeError>(decoded)) << message.substr(0, 60);
        const auto& error = std::get<DecodeError>(decoded);
        EXPECT_NE(error.text.find(expectedText), std::string::npos) << error.text;
        EXPECT_EQ(error.id.has_value(), idKnown) << message.substr(0, 60);
        // Holds for the very long messages too, so the text cannot repeat the whole input.
        EXPECT_LT(error.text.size(), 400u);
        // Whatever went wrong, the reply is valid JSON.
        EXPECT_TRUE(json::accept(encodeReply(error.id, OperationResult::failure(error.text))));
    }
}

TEST(WireCodec, EncodesRepliesAsAsciiJson) {
    // Comparing whole strings works because nlohmann::json keeps object keys sorted, whatever
    // order they were added in.
    EXPECT_EQ(encodeReply(3, OperationResult::success(json::array({"login"}))),
              R"({"id":3,"ok":true,"result":["login"]})");
    EXPECT_EQ(encodeReply(std::nullopt, OperationResult::failure("bad")), R"({"error":"bad","id":null,"ok":false})");
    const auto unicode = encodeReply(1, OperationResult::success("砾川\u2028</script>"));
    // The list is printable ASCII, 0x20 to 0x7E, so npos means that no other byte occurs. The
    // parse below then shows that the escapes restore the original text.
    EXPECT_EQ(
        unicode.find_first_not_of(
            "\x20!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"),
        std::string::npos);
    EXPECT_EQ(json::parse(unicode)["result"], "砾川\u2028</script>");
    // Invalid UTF-8 from anywhere never breaks the encoder.
    EXPECT_NO_THROW((void)encodeReply(1, OperationResult::failure("bad \xff\xfe text")));
}

}  // namespace
}  // namespace hxqd::bridge
