// Reading and writing the tip flags. A flag is read byte by byte into its
// slot, so a short file fills the low-order bytes of its last slot; the
// write goes to a temporary file in "Save/" that replaces the old file only
// once it is complete on the disk.
#include "game/SaveFile.hpp"

#include "kit/s3d.hpp"

#include <cstdint>

namespace {
const char16_t* const kSavePath = u"Save/savedata.bin";
const char16_t* const kTempPath = u"Save/savedata.bin.tmp";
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
    bool ok = true;
    {
        s3d::BinaryWriter writer(kTempPath, 0);
        if (!writer.isOpen()) return false;
        for (int32_t i = 0; i < 10; ++i) {
            const uint32_t v = uint32_t(flags.slots[size_t(i)]);
            const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
            if (writer.write(b, 4) != 4) ok = false;
        }
        if (!writer.close()) ok = false;
    }
    if (ok) ok = s3d::replaceFile(kTempPath, kSavePath);
    if (!ok) s3d::removeFile(kTempPath);
    return ok;
}
