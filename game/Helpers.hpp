// Small helpers several scenes share: weekday names, the sign and the
// fractional mix of the tip reader, and the dots spacing of the readers.
#pragma once

#include "kit/s3d.hpp"

#include <cstdint>

s3d::String weekdayName(int32_t n);              // "Montag" for n mod 7 = 0 .. "Sonntag" for 6; "" when negative
double signOf(int32_t n);                        // -1, 0 or 1
double fracMix(double a, double b, double t);    // a f + b (1 - f), f = t - floor(t)
s3d::String spaceDots(const s3d::String& text);  // ".." -> ". ." twice, so runs of dots come out spaced
