// Reading an integer from text the way the C library's wcstol does with
// base 0: leading blanks, a sign, then decimal, octal after a leading "0"
// or hexadecimal after "0x"; reading stops at the first character that
// does not fit. Shared by the tips configuration and the cut-scene script.
#pragma once

#include "kit/s3d.hpp"

#include <cstdint>

// The number at the start of `text` (0 when none), clamped to the 32-bit range.
int32_t readInteger(const s3d::String& text);
