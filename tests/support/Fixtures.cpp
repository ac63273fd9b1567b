// Fixture archives and scratch folders for tests.
#include "tests/support/Fixtures.hpp"

#include "kit/internal.hpp"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fixtures {

namespace {
// The folders made by scratchDir, removed when the test program ends unless
// TOLVANE_KEEP_SCRATCH is set (to look at the shots a test wrote there).
struct ScratchFolders {
    std::vector<std::filesystem::path> made;
    // The error_code overload of remove_all reports failure through ec instead of throwing, since
    // an exception leaving a destructor would end the program. A folder that can't be removed
    // doesn't stop the loop from trying the others.
    ~ScratchFolders() {
        if (std::getenv("TOLVANE_KEEP_SCRATCH")) return;
        std::error_code ec;
        for (const auto& dir : made) std::filesystem::remove_all(dir, ec);
    }
};
// The static is built on the first call and destroyed at normal program exit, which is what
// triggers the removal.
ScratchFolders& scratchFolders() {
    static ScratchFolders folders;
    return folders;
}
}  // namespace

std::string scratchDir(const std::string& tag) {
    static std::atomic<int> n{0};
    // The process id keeps test programs running at the same time apart, and the counter keeps
    // calls within one program apart: tag "png" in process 4242 gives tolvane-png-4242-0 on the
    // first call.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tolvane-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    // Process ids get reused, so a kept folder from an earlier run may already have this name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    scratchFolders().made.push_back(dir);
    return dir.string();
}

std::string writeArchive(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& tag) {
    std::vector<s3d::detail::ArchiveEntry> list;
    // Copying by iterators keeps zero bytes, so binary content such as pngBytes output survives
    // whole.
    for (const auto& [path, content] : entries)
        list.push_back(s3d::detail::ArchiveEntry{path, std::vector<uint8_t>(content.begin(), content.end())});
    const std::vector<uint8_t> bytes = s3d::detail::packArchive(list);
    const std::string file = scratchDir(tag) + "/fixture.s3a";
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream's destructor flushes and closes the file before the caller can use the path.
    return file;
}

s3d::FileArchive openArchive(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& tag) {
    return s3d::FileArchive(s3d::fromUtf8(writeArchive(entries, tag)));
}

std::string pngBytes(int w, int h, s3d::Color c) {
    const std::string file = scratchDir("png") + "/p.png";
    s3d::Image(w, h, c).savePng(file);
    return readFile(file);
}

std::string wavBytes(double seconds) {
    const uint32_t frames = uint32_t(seconds * 44100);
    // Four bytes per frame: two channels of two bytes. Half a second is 22050 frames and 88200
    // bytes; the byte rate and block size below depend on the same 4.
    const uint32_t dataSize = frames * 4;
    std::string w;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += char((v >> (8 * i)) & 0xff); };
    auto u16 = [&](uint16_t v) { w += char(v & 0xff); w += char(v >> 8); };
    w += "RIFF"; u32(36 + dataSize); w += "WAVE";
    w += "fmt "; u32(16); u16(1); u16(2); u32(44100); u32(44100 * 4); u16(4); u16(16);
    w += "data"; u32(dataSize);
    for (uint32_t i = 0; i < frames; ++i) {
        // The sign flips every 50 frames, so a full wave takes 100 frames, or 441 Hz at this rate.
        const int16_t v = int16_t(((i / 50) % 2) ? 2000 : -2000);
        u16(uint16_t(v)); u16(uint16_t(v));
    }
    return w;
}

std::vector<std::string> soundPaths() {
    return {
        "GerAssets/sound/original/original/tsuki.mp3", "GerAssets/sound/original/original/oyasumi.mp3",
        "GerAssets/sound/original/original/tolvane.mp3", "GerAssets/sound/original/original/kaze.wav",
        "GerAssets/sound/original/original/estate.mp3", "GerAssets/sound/original/original/r.mp3",
        "GerAssets/sound/se_old_pack00/paper01.wav", "GerAssets/sound/freeSound/game01/game01/button01b.mp3",
        "GerAssets/sound/se_old_pack00/puu40.wav", "GerAssets/sound/se_old_pack00/drag01.wav",
        "GerAssets/sound/se_old_pack00/crash14.wav", "GerAssets/sound/original/SE/gatyan2.wav",
        "GerAssets/sound/original/SE/osiire.wav", "GerAssets/sound/pocketsound/soundlogo38.mp3",
        "GerAssets/sound/freeSound/game01/game01/button03b.mp3", "GerAssets/sound/pocketsound/cancel7.mp3",
    };
}

std::pair<int, int> coverageCounts(const s3d::Font& font, const s3d::String& text) {
    s3d::Image img(400, 40);
    font.drawToImage(img, text, s3d::Vec2{2, 2}, s3d::Color(255, 255, 255));
    int full = 0, partial = 0;
    for (int32_t y = 0; y < img.height(); ++y)
        for (int32_t x = 0; x < img.width(); ++x) {
            const uint8_t a = img.at(x, y).a;
            // Each comparison adds 0 or 1, and clear pixels enter neither count. Text drawn
            // without grey edges therefore gives partial == 0.
            full += a == 255;
            partial += a != 0 && a != 255;
        }
    return {full, partial};
}

std::string readFile(const std::string& path) {
    // A missing file leaves the stream failed, nothing is copied, and the result is the same "" as
    // for an empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace fixtures
