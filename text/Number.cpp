// Automatic-base integer reading on 16-bit strings.
#include "text/Number.hpp"

namespace {
// Turns text into a 32-bit number in one pass: blanks, sign, base prefix, then digits until one
// does not fit the base. Characters that are no digit map to 99, above any base used, so one
// comparison ends the loop.
int digitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    return 99;
}
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r'; }
}  // namespace

int32_t readInteger(const s3d::String& text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'0') {
        // Needs a real hexadecimal digit after the x; otherwise the zero is read as octal.
        if (i + 2 < n && (text[i + 1] == u'x' || text[i + 1] == u'X') && digitValue(text[i + 2]) < 16) {
            base = 16;
            i += 2;
        } else {
            base = 8;
        }
    }
    int64_t value = 0;
    bool overflow = false;
    for (; i < n; ++i) {
        const int d = digitValue(text[i]);
        if (d >= base) break;
        if (!overflow) {
            value = value * base + d;
            // One past INT32_MAX is let through because it is the magnitude of INT32_MIN. Beyond
            // that the value freezes, so long digit runs cannot overflow 64 bits.
            if (value > int64_t(INT32_MAX) + 1) overflow = true;
        }
    }
    if (negative) value = -value;
    if (overflow || value > INT32_MAX) return negative ? INT32_MIN : INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}
