// The save file "Save/savedata.bin": ten little-endian 32-bit tip flags,
// 40 bytes, no header. Read once at start-up, written after every ending.
#pragma once

#include "room/IdList.hpp"

// Reads the ten flags into slots 0..9 of `flags`; a missing or short file leaves the rest 0,
// and anything but a plain file counts as missing.
void readTipFlags(IdList& flags);

// Writes slots 0..9 of `flags`. The file is written beside the old one and
// renamed over it, so a crash or a full disk never loses the saved flags;
// where "Save/" takes no new file, the file is written in place. A file this
// user may not write, or one that is not a plain file, is left alone.
// False when the file could not be written (nothing is shown to the player).
bool writeTipFlags(const IdList& flags);
