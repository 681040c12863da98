/*
 * Packs a second launch into bytes and unpacks it again. The payload is the directory and
 * arguments joined by bars and ended by a zero byte, then an optional activation token with its
 * own zero byte. A message puts a tag and the payload's length in front.
 */
#include "single_instance/handover_message.hpp"

#include "common/utf8.hpp"

namespace hxqd::single_instance {
namespace {

// Writes the lowest byte first: 258 becomes 2, 1, 0, 0.
void appendU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t readU32(std::string_view bytes) {
    std::uint32_t v = 0;
    // Starts from the highest byte. Without the unsigned cast, a byte of 128 or more could be
    // sign-extended and spoil the bits above it. The caller must supply four bytes.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return v;
}

}  // namespace

std::string encodePayload(const SecondLaunch& launch) {
    std::string text = launch.workingDirectory;
    text.push_back('|');
    for (std::size_t i = 0; i < launch.arguments.size(); ++i) {
        if (i > 0) text.push_back('|');
        text += launch.arguments[i];
    }
    text.push_back('\0');
    if (!launch.activationToken.empty()) {
        text += launch.activationToken;
        text.push_back('\0');
    }
    return text;
}

namespace {

// What follows the text's zero byte, when it is a well-formed token.
std::string activationTokenAfterText(std::string_view payload) {
    const auto end = payload.find('\0');
    if (end == std::string_view::npos) return {};
    std::string_view rest = payload.substr(end + 1);
    // The closing zero byte is optional; without it the token runs to the end.
    rest = rest.substr(0, rest.find('\0'));
    if (rest.size() > kMaxActivationToken) return {};
    for (const char c : rest) {
        // Spaces, control characters and non-ASCII bytes void the whole token, whether char is
        // signed or not.
        if (c <= ' ' || c > '~') return {};
    }
    return std::string(rest);
}

}  // namespace

SecondLaunch decodePayload(std::string_view payload) {
    // The token must be read first, because the next line cuts it off.
    std::string token = activationTokenAfterText(payload);
    payload = payload.substr(0, payload.find('\0'));
    const std::string text = text::toValidUtf8(payload);

    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const auto bar = text.find('|', start);
        // "/a|x|y" gives "/a", "x" and "y".
        pieces.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Every piece after the first is an argument, empty ones included: "<dir>|" carries one empty
    // argument and only "<dir>" alone carries none.
    SecondLaunch launch;
    // Even an empty payload yields one piece, so front is valid.
    launch.workingDirectory = std::move(pieces.front());
    launch.arguments.assign(std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end()));
    launch.activationToken = std::move(token);
    return launch;
}

std::string encodeMessage(std::uint32_t tag, std::string_view payload) {
    std::string out;
    out.reserve(kHandoverHeaderSize + payload.size());
    appendU32(out, tag);
    // The length field has 32 bits, so the payload must be smaller than 4 GiB.
    appendU32(out, static_cast<std::uint32_t>(payload.size()));
    out.append(payload);
    return out;
}

std::optional<MessageHeader> decodeHeader(std::string_view bytes) {
    // Too few bytes give no header; bytes beyond the two numbers are ignored.
    if (bytes.size() < kHandoverHeaderSize) return std::nullopt;
    return MessageHeader{readU32(bytes.substr(0, 4)), readU32(bytes.substr(4, 4))};
}

}  // namespace hxqd::single_instance
