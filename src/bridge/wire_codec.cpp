/*
 * Decodes a page's text into a Request and encodes results as text for the page. decodeRequest()
 * checks the size first, then syntax and depth, then the id, then the other fields. A problem
 * comes back as a DecodeError value, not as an exception, and carries the id once that has been
 * read. Replies and notifications both get their text from toScriptJson().
 */
#include "bridge/wire_codec.hpp"

#include <exception>

#include "bridge/protocol.hpp"

namespace hxqd::bridge {
namespace {

using nlohmann::json;

// Not a json::exception, so that decodeRequest() can tell excess depth from bad syntax.
struct TooDeep : std::exception {};

// Takes integers only: 1.0 is stored as a floating-point number and gives nothing, like a text or
// null.
std::optional<std::uint64_t> readId(const json& value) {
    if (value.is_number_unsigned()) {
        const auto id = value.get<std::uint64_t>();
        if (id <= kMaxSafeInteger) return id;
    } else if (value.is_number_integer()) {
        const auto id = value.get<std::int64_t>();
        // The sign is tested before the cast, which would turn -1 into a huge number.
        if (id >= 0 && static_cast<std::uint64_t>(id) <= kMaxSafeInteger) return static_cast<std::uint64_t>(id);
    }
    return std::nullopt;
}

std::string inQuotes(std::string_view name) {
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted.append(1, '"').append(name).append(1, '"');
    return quoted;
}

// The parser's message quotes what it last read, which can be most of the message.
std::string shortened(std::string text) {
    constexpr std::size_t kLongest = 200;
    if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
    return text;
}

}  // namespace

std::variant<Request, DecodeError> decodeRequest(std::string_view text) {
    if (text.size() > kMaxMessageBytes) {
        return DecodeError{std::nullopt, "Malformed request: message of " + std::to_string(text.size()) +
                                             " bytes exceeds the limit of " + std::to_string(kMaxMessageBytes) +
                                             " bytes"};
    }
    json message;
    try {
        const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t, json&) {
            // Throwing ends the parse at once; returning false would only drop this value and read
            // on.
            if (depth > kMaxNestingDepth) throw TooDeep{};
            return true;
        };
        message = json::parse(text.begin(), text.end(), limitDepth);
    } catch (const TooDeep&) {
        return DecodeError{std::nullopt,
                           "Malformed request: nested deeper than " + std::to_string(kMaxNestingDepth) + " levels"};
    } catch (const json::exception& error) {
        return DecodeError{std::nullopt, std::string("Malformed request: not JSON (") + shortened(error.what()) + ")"};
    }
    if (!message.is_object()) return DecodeError{std::nullopt, "Malformed request: not a JSON object"};

    Request request;
    // Read ahead of the loop, so every failure found there can carry the id back to the page.
    const auto id = message.find("id");
    if (id == message.end()) return DecodeError{std::nullopt, "Malformed request: missing field \"id\""};
    const auto readableId = readId(*id);
    if (!readableId) {
        return DecodeError{std::nullopt, "Malformed request: field \"id\" must be an integer from 0 to " +
                                             std::to_string(kMaxSafeInteger)};
    }
    request.id = *readableId;
    const auto fail = [&](std::string text) { return DecodeError{request.id, "Malformed request: " + text}; };

    for (const auto& [key, value] : message.items()) {
        if (key == "id") continue;
        if (key == "op") {
            if (!value.is_string()) return fail("field \"op\" must be a string");
            request.operation = value.get<std::string>();
        } else if (key == "args") {
            if (!value.is_object()) return fail("field \"args\" must be an object");
            request.args = value;
        } else if (key == "headers") {
            // The bridge passes a request's headers on; no operation uses them, so they are only checked.
            if (!value.is_object()) return fail("field \"headers\" must be an object");
            for (const auto& [name, headerValue] : value.items()) {
                if (!headerValue.is_string()) return fail("header " + inQuotes(name) + " must be a string");
            }
        } else {
            return fail("unknown field " + inQuotes(key));
        }
    }
    // Tells an absent field from an empty text, since both leave the operation name empty.
    if (!message.contains("op")) return fail("missing field \"op\"");
    if (request.operation.empty() || request.operation.size() > 128)
        return fail("field \"op\" must hold 1 to 128 characters");
    return request;
}

std::string encodeReply(std::optional<std::uint64_t> id, const OperationResult& result) {
    json reply = json::object();
    // Both branches are spelled as json because the conditional needs one common type.
    reply["id"] = id ? json(*id) : json(nullptr);
    reply["ok"] = result.ok;
    if (result.ok) reply["result"] = result.value;
    else reply["error"] = result.error;
    return toScriptJson(reply);
}

std::string toScriptJson(const nlohmann::json& value) {
    return value.dump(-1, ' ', true, json::error_handler_t::replace);
}

}  // namespace hxqd::bridge
