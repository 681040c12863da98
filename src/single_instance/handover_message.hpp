#pragma once
// The message a second launch sends to the running instance: a 32-bit tag (1542), a 32-bit byte
// count (both little-endian) and the payload: UTF-8 text "<working dir>|<arg>|<arg>..." ended by
// one zero byte. The running instance answers with one byte once it has handled the message.
// When the second launch was given a start-up notification id or activation token by the desktop,
// it follows that zero byte, itself ended by a zero byte: readers of the text never see it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hxqd::single_instance {

inline constexpr std::uint32_t kHandoverTag = 1542;
inline constexpr std::size_t kHandoverHeaderSize = 8;
// A working directory and a command line fit easily; anything larger is refused unread.
inline constexpr std::uint32_t kMaxHandoverPayload = 1u << 20;

struct SecondLaunch {
    std::string workingDirectory;
    std::vector<std::string> arguments;  // the program path first
    // The desktop's permission to raise a window for this launch (X11 DESKTOP_STARTUP_ID, Wayland
    // XDG_ACTIVATION_TOKEN); empty when there was none or it was not plain printable ASCII.
    std::string activationToken{};
};

// Longer tokens are dropped: desktops make short ones.
inline constexpr std::size_t kMaxActivationToken = 512;

// Payload text with its zero byte.
std::string encodePayload(const SecondLaunch& launch);

// Reads the payload up to its first zero byte (or its end when there is none), decodes it as UTF-8
// with replacement characters and splits it at every "|": the first piece is the working directory,
// each further piece (empty ones too) an argument. Then the activation token, if any.
SecondLaunch decodePayload(std::string_view payload);

// Header followed by the payload.
std::string encodeMessage(std::uint32_t tag, std::string_view payload);

struct MessageHeader {
    std::uint32_t tag = 0;
    std::uint32_t length = 0;
};
// Empty when fewer than kHandoverHeaderSize bytes are given.
std::optional<MessageHeader> decodeHeader(std::string_view bytes);

}  // namespace hxqd::single_instance
