// Lossy UTF-8 decoding.

#include <gtest/gtest.h>

#include "common/utf8.hpp"

namespace {

// One row of the table. The name doubles as the test's name suffix, so it must be unique and hold
// only letters, digits or underscores.
struct Utf8Case {
    const char* name;
    // Built from a plain literal, this ends at the first zero byte; a case containing one must
    // pass its length, as ZeroByteKept does with 3.
    std::string input;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name rather than the raw,
// possibly invalid bytes.
void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class LossyUtf8 : public ::testing::TestWithParam<Utf8Case> {};

// A truncated but well-begun prefix yields one replacement: E5 BE gives one. ED A0 80 gives three,
// since A0 cannot follow ED and each byte then fails alone.
TEST_P(LossyUtf8, ReplacesEachMaximalInvalidSubpart) {
    EXPECT_EQ(hxqd::text::toValidUtf8(GetParam().input), GetParam().expected);
}

// U+FFFD in UTF-8, kept as a std::string so that + can join it to literals and to itself.
const std::string R = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Cases, LossyUtf8,
    ::testing::Values(Utf8Case{"Ascii", "plain ascii", "plain ascii"},
                      Utf8Case{"ValidCjk", "\xE5\xBE\xAE\xE7\xAB\xAF", "\xE5\xBE\xAE\xE7\xAB\xAF"},  // valid CJK
                      Utf8Case{"FourByteSequence", "\xF0\x9F\x8E\xAE", "\xF0\x9F\x8E\xAE"},          // 4-byte sequence
                      Utf8Case{"InvalidByte",
                               "a\xFF"
                               "b",
                               "a" + R + "b"},                    // invalid byte
                      Utf8Case{"TruncatedAtEnd", "\xE5\xBE", R},  // truncated at end
                      Utf8Case{"TruncatedMidText",
                               "\xE5\xBE"
                               "x",
                               R + "x"},                                             // truncated mid-text
                      Utf8Case{"OverlongForm", "\xC0\xAF", R + R},                   // overlong form
                      Utf8Case{"Surrogate", "\xED\xA0\x80", R + R + R},              // surrogate
                      Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", R + R + R + R},  // beyond U+10FFFF
                      Utf8Case{"ZeroByteKept", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
