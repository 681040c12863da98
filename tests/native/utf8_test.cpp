// Lossy UTF-8 decoding.

#include <gtest/gtest.h>

#include "common/utf8.hpp"

namespace {

struct Utf8Case {
    std::string input;
    std::string expected;
};

class LossyUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(LossyUtf8, ReplacesEachMaximalInvalidSubpart) {
    EXPECT_EQ(hxqd::text::toValidUtf8(GetParam().input), GetParam().expected);
}

const std::string R = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Cases, LossyUtf8,
    ::testing::Values(Utf8Case{"plain ascii", "plain ascii"},
                      Utf8Case{"\xE5\xBE\xAE\xE7\xAB\xAF", "\xE5\xBE\xAE\xE7\xAB\xAF"},   // valid CJK
                      Utf8Case{"\xF0\x9F\x8E\xAE", "\xF0\x9F\x8E\xAE"},                   // 4-byte sequence
                      Utf8Case{"a\xFF" "b", "a" + R + "b"},                                 // invalid byte
                      Utf8Case{"\xE5\xBE", R},                                              // truncated at end
                      Utf8Case{"\xE5\xBE" "x", R + "x"},                                    // truncated mid-text
                      Utf8Case{"\xC0\xAF", R + R},                                          // overlong form
                      Utf8Case{"\xED\xA0\x80", R + R + R},                                  // surrogate
                      Utf8Case{"\xF4\x90\x80\x80", R + R + R + R},                          // beyond U+10FFFF
                      Utf8Case{std::string("a\0b", 3), std::string("a\0b", 3)}));

}  // namespace
