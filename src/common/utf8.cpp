/*
 * Copies text and puts one U+FFFD in place of each broken UTF-8 sequence, so the result is always
 * valid; a helper measures the sequence at each position and tells good from broken by the sign.
 */
#include "common/utf8.hpp"

namespace hxqd::text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence starting at `i`, or the length of the maximal invalid subpart
// (at least 1) negated.
int sequenceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    int need = 0;
    // Narrowed below for four lead bytes: E0 and F0 to exclude overlong forms, ED to exclude
    // surrogates, F4 to exclude code points above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) need = 1;
    else if (lead == 0xE0) {
        need = 2;
        lo = 0xA0;
    } else if (lead >= 0xE1 && lead <= 0xEC) need = 2;
    else if (lead == 0xED) {
        need = 2;
        hi = 0x9F;
    } else if (lead >= 0xEE && lead <= 0xEF) need = 2;
    else if (lead == 0xF0) {
        need = 3;
        lo = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) need = 3;
    else if (lead == 0xF4) {
        need = 3;
        hi = 0x8F;
    } else return -1;

    for (int k = 1; k <= need; ++k) {
        if (i + k >= s.size()) return -k;
        const unsigned char c = byte(i + k);
        const bool ok = (k == 1) ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
        // Covers only the bytes accepted so far: E2 82 41 gives -2, so 41 is read again as the
        // letter A.
        if (!ok) return -k;
    }
    return need + 1;
}

}  // namespace

std::string toValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const int n = sequenceLength(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, static_cast<std::size_t>(n)));
            i += static_cast<std::size_t>(n);
        } else {
            out.append(kReplacement);
            // At least 1, so the loop always moves on.
            i += static_cast<std::size_t>(-n);
        }
    }
    return out;
}

}  // namespace hxqd::text
