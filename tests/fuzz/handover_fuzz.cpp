// libFuzzer target: a second launch's hand-over as the running instance receives it. Any bytes,
// in any pieces, must leave the incremental reader in the same state as the bytes in one piece;
// a well-formed message in any pieces must complete with exactly its payload's launch; and
// decoding any payload gives texts that encode and decode back to themselves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.hpp"
#include "single_instance/handover_message.hpp"
#include "single_instance/handover_reader.hpp"

namespace {

using namespace hxqd::single_instance;

bool sameLaunch(const SecondLaunch& a, const SecondLaunch& b) {
    return a.workingDirectory == b.workingDirectory && a.arguments == b.arguments;
}

// Splits `bytes` into pieces whose sizes come from `sizes` (cycled), feeding each to the reader.
HandoverReader readInPieces(std::string_view bytes, std::string_view sizes) {
    HandoverReader reader;
    std::size_t turn = 0;
    while (!bytes.empty()) {
        const std::size_t piece =
            sizes.empty() ? bytes.size() : 1 + static_cast<unsigned char>(sizes[turn++ % sizes.size()]) % 16;
        const auto before = reader.state();
        const auto after = reader.feed(bytes.substr(0, piece));
        // A finished reader stays finished.
        if (before != HandoverReader::State::NeedMore && after != before) std::abort();
        if (after == HandoverReader::State::NeedMore && reader.wanted() == 0) std::abort();
        bytes.remove_prefix(std::min(piece, bytes.size()));
    }
    return reader;
}

void checkPayloadDecoding(std::string_view payload) {
    const SecondLaunch launch = decodePayload(payload);
    auto wellFormedPiece = [](const std::string& piece) {
        return hxqd::text::toValidUtf8(piece) == piece && piece.find('|') == std::string::npos &&
               piece.find('\0') == std::string::npos;
    };
    if (!wellFormedPiece(launch.workingDirectory)) std::abort();
    for (const auto& argument : launch.arguments)
        if (!wellFormedPiece(argument)) std::abort();
    // The payload always writes the bar after the directory, so a launch without arguments comes
    // back with one empty argument (a real launch always carries the program path).
    SecondLaunch expected = launch;
    if (expected.arguments.empty()) expected.arguments.emplace_back();
    if (!sameLaunch(decodePayload(encodePayload(launch)), expected)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first bytes choose how the connection cuts the stream into pieces.
    const std::size_t cut = size == 0 ? 0 : std::min<std::size_t>(data[0] % 8, size - 1);
    const std::string_view sizes = input.substr(0, cut);
    const std::string_view rest = input.substr(cut);

    checkPayloadDecoding(rest);

    // Raw bytes on the connection: the pieces do not matter.
    const HandoverReader whole = readInPieces(rest, {});
    const HandoverReader pieces = readInPieces(rest, sizes);
    if (whole.state() != pieces.state()) std::abort();
    if (whole.state() == HandoverReader::State::Complete && !sameLaunch(whole.launch(), pieces.launch())) std::abort();

    // The same bytes as a well-formed message's payload, followed by trailing bytes that are ignored.
    if (rest.size() <= kMaxHandoverPayload) {
        const std::string message = encodeMessage(kHandoverTag, rest) + "trailing";
        const HandoverReader reader = readInPieces(message, sizes);
        if (reader.state() != HandoverReader::State::Complete) std::abort();
        if (!sameLaunch(reader.launch(), decodePayload(rest))) std::abort();
    }
    // A header with another tag, or a payload larger than allowed, is refused at once.
    const std::string wrongTag = encodeMessage(kHandoverTag + 1, rest);
    if (readInPieces(wrongTag.substr(0, kHandoverHeaderSize), sizes).state() != HandoverReader::State::Refused)
        std::abort();
    return 0;
}
