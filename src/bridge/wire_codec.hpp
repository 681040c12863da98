#pragma once
// The bridge's wire format (PROTOCOL.md): decoding a page's request text, encoding the reply and
// the notification scripts. Nothing a page sends can make these throw or crash.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "bridge/shell_operations.hpp"

namespace hxqd::bridge {

struct Request {
    std::uint64_t id = 0;
    std::string operation;
    nlohmann::json args = nlohmann::json::object();
};

// A message that is not a request; the id is known when the message got that far.
struct DecodeError {
    std::optional<std::uint64_t> id;
    std::string text;
};

// Largest id a page can use: JavaScript's largest safe integer.
inline constexpr std::uint64_t kMaxSafeInteger = (std::uint64_t{1} << 53) - 1;

std::variant<Request, DecodeError> decodeRequest(std::string_view text);

// {"id":…,"ok":true,"result":…} or {"id":…,"ok":false,"error":"…"}; the id is null when unknown.
std::string encodeReply(std::optional<std::uint64_t> id, const OperationResult& result);

// JSON text that is also a safe JavaScript expression: ASCII only, invalid UTF-8 replaced.
std::string toScriptJson(const nlohmann::json& value);

}  // namespace hxqd::bridge
