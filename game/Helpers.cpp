// Shared helpers of the scenes.
#include "game/Helpers.hpp"

#include <cmath>

s3d::String weekdayName(int32_t n) {
    static const char16_t* const names[7] = {u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag",
                                             u"Freitag", u"Samstag", u"Sonntag"};
    const int32_t r = n % 7;
    // In C++ the remainder keeps the sign of n: -1 gives -1, which would index before the table.
    if (r < 0) return u"";
    return names[r];
}

double signOf(int32_t n) { return n < 0 ? -1.0 : n > 0 ? 1.0 : 0.0; }

double fracMix(double a, double b, double t) {
    // Floor keeps f in [0, 1) for negative t too: -0.25 gives 0.75. A whole t yields exactly b.
    const double f = t - std::floor(t);
    return a * f + b * (1 - f);
}

namespace {
s3d::String spaceDotsOnce(const s3d::String& text) {
    s3d::String out;
    out.reserve(text.size() + text.size() / 2);
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == u'.' && i + 1 < text.size() && text[i + 1] == u'.') {
            out += u". .";
            i += 2;
        } else {
            out += text[i];
            i += 1;
        }
    }
    return out;
}
}  // namespace

// One pass consumes dots in pairs, so "..." becomes ". .."; the second pass splits the pair left
// over, giving ". . .".
s3d::String spaceDots(const s3d::String& text) { return spaceDotsOnce(spaceDotsOnce(text)); }
