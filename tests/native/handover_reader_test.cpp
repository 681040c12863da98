// Reading a hand-over message from the pieces a connection delivers.

#include <gtest/gtest.h>

#include "single_instance/handover_reader.hpp"

namespace {
using namespace hxqd::single_instance;
using State = HandoverReader::State;

// The payload is 31 bytes (12 for the directory, 13 and 3 for the arguments, two bars and the zero
// byte); with the 8-byte header the message has 39.
const std::string kMessage = encodeMessage(kHandoverTag, encodePayload({"/home/player", {"/usr/bin/hxqd", "--x"}}));

// The ASSERT ends only this helper, but that is enough to keep launch() from being read on a
// reader that is not complete.
void expectLaunch(const HandoverReader& reader) {
    ASSERT_EQ(reader.state(), State::Complete);
    EXPECT_EQ(reader.launch().workingDirectory, "/home/player");
    EXPECT_EQ(reader.launch().arguments, (std::vector<std::string>{"/usr/bin/hxqd", "--x"}));
    EXPECT_EQ(reader.wanted(), 0u);
}

TEST(HandoverReader, CompletesWhateverTheSizeOfThePieces) {
    // One byte at a time, a piece that straddles the end of the header, the header exactly, the
    // header plus one payload byte, and everything at once.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{8}, std::size_t{9}, kMessage.size()}) {
        SCOPED_TRACE(piece);
        HandoverReader reader;
        for (std::size_t at = 0; at < kMessage.size(); at += piece) {
            EXPECT_EQ(reader.state(), State::NeedMore);
            reader.feed(std::string_view(kMessage).substr(at, piece));
        }
        expectLaunch(reader);
    }
}

TEST(HandoverReader, SaysHowMuchMoreItNeeds) {
    HandoverReader reader;
    EXPECT_EQ(reader.wanted(), kHandoverHeaderSize);
    EXPECT_EQ(reader.feed(std::string_view(kMessage).substr(0, 5)), State::NeedMore);
    // The payload's length is unknown until the header is whole, so the reader first asks only for
    // the header's rest. After 10 of 39 bytes it asks for the remaining 29.
    EXPECT_EQ(reader.wanted(), kHandoverHeaderSize - 5);
    EXPECT_EQ(reader.feed(std::string_view(kMessage).substr(5, 5)), State::NeedMore);
    EXPECT_EQ(reader.wanted(), kMessage.size() - 10);
}

TEST(HandoverReader, IgnoresBytesAfterTheMessage) {
    HandoverReader reader;
    EXPECT_EQ(reader.feed(kMessage + "trailing bytes"), State::Complete);
    // Complete is final: later bytes neither start a second message nor change the launch.
    EXPECT_EQ(reader.feed("more"), State::Complete);
    expectLaunch(reader);
}

TEST(HandoverReader, EmptyPayloadCompletesWithTheHeader) {
    HandoverReader reader;
    EXPECT_EQ(reader.feed(encodeMessage(kHandoverTag, "")), State::Complete);
    EXPECT_EQ(reader.launch().workingDirectory, "");
    EXPECT_TRUE(reader.launch().arguments.empty());
}

TEST(HandoverReader, RefusesAForeignTagOrAnOversizedPayloadFromTheHeaderAlone) {
    std::string oversized = encodeMessage(kHandoverTag, "");
    const std::uint32_t tooLong = kMaxHandoverPayload + 1;
    // Writes the length into header bytes 4 to 7, lowest byte first, so the header claims one byte
    // over the limit without such a payload being built.
    for (int i = 0; i < 4; ++i) oversized[4 + i] = static_cast<char>((tooLong >> (8 * i)) & 0xFF);
    for (const std::string& header : {encodeMessage(kHandoverTag + 1, "x"), oversized}) {
        HandoverReader reader;
        EXPECT_EQ(reader.feed(header.substr(0, kHandoverHeaderSize)), State::Refused);
        EXPECT_EQ(reader.wanted(), 0u);
        // Refusal is final too; even a well-formed message does not revive the reader.
        EXPECT_EQ(reader.feed(kMessage), State::Refused);
    }
}

TEST(HandoverReader, PayloadAtTheLimitIsRead) {
    // Without a bar or a zero byte the whole payload reads as the directory, which shows that no
    // byte was lost at the limit.
    const std::string payload(kMaxHandoverPayload, 'a');
    HandoverReader reader;
    EXPECT_EQ(reader.feed(encodeMessage(kHandoverTag, payload)), State::Complete);
    EXPECT_EQ(reader.launch().workingDirectory, payload);
}

}  // namespace
