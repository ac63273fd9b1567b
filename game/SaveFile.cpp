// Reading and writing the tip flags. A flag is read byte by byte into its
// slot, so a short file fills the low-order bytes of its last slot. The
// kit writes the 40 bytes crash-safe and leaves alone a file this user may
// not write, or one that is not a plain file.
#include "game/SaveFile.hpp"

#include "kit/s3d.hpp"

#include <cstdint>

namespace {
const char16_t* const kSavePath = u"Save/savedata.bin";
}  // namespace

void readTipFlags(IdList& flags) {
    s3d::BinaryReader reader(kSavePath);
    for (int32_t i = 0; i < 10; ++i) {
        uint8_t b[4] = {0, 0, 0, 0};
        if (reader.isOpen() && reader.read(b, 4) > 0) {
            flags.slots[size_t(i)] = int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                                             (uint32_t(b[3]) << 24));
        }
    }
    reader.close();
}

bool writeTipFlags(const IdList& flags) {
    uint8_t bytes[40] = {};
    for (int32_t i = 0; i < 10; ++i) {
        const uint32_t v = uint32_t(flags.slots[size_t(i)]);
        for (int32_t k = 0; k < 4; ++k) bytes[4 * i + k] = uint8_t(v >> (8 * k));
    }
    return s3d::writeWholeFile(kSavePath, bytes, sizeof bytes);
}
