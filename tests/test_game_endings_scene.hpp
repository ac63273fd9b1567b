// The endings' tests run one scene headless on a MainState and a Game set
// up as the outer loop and the game set-up leave them: window, fonts, the
// main text box, music, sound effects, tip titles, the saved flags and the
// text panel. The hook sees the running Game through `game`.
#pragma once

#include "game/Game.hpp"
#include "game/SaveFile.hpp"
#include "kit/headless.hpp"
#include "tests/support/Fixtures.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace endings {

using Entries = std::vector<std::pair<std::string, std::string>>;
using Type = s3d::headless::InputEvent::Type;

const s3d::Color kBackground(10, 25, 44, 255);
const s3d::Color kText(237, 226, 209, 255);
const s3d::Color kTipTitle(84, 166, 185, 255);

// The archive built with the game.
inline std::string realArchive() { return std::string(TOLVANE_BUILD_DIR) + "/Assets.s3a"; }

// A fixture archive holding the sounds and `more`.
inline std::string fixtureArchive(const Entries& more, const std::string& tag) {
    Entries e = more;
    for (const std::string& p : fixtures::soundPaths()) e.push_back({p, fixtures::wavBytes(0.3)});
    return fixtures::writeArchive(e, tag);
}

// The red channel of colour `dst` after a fill of the background at alpha a.
inline int overRed(int dst, int a) { return (10 * a + dst * (255 - a) + 127) / 255; }

struct SceneRun {
    s3d::headless::Options options;
    int32_t scale = 3;
    Game* game = nullptr;                             // valid while the scene runs
    std::function<void(Game&)> prepare;               // before the scene
    std::function<void(s3d::headless::FrameView&)> hook;
    s3d::headless::Result result;

    SceneRun(const std::string& archive, const std::string& tag) {
        options.archiveFile = archive;
        options.dir = fixtures::scratchDir(tag);
        options.printMessages = false;
    }
    // Writes a save file of ten flags into the run's folder.
    void save(const std::vector<int32_t>& flags) {
        std::filesystem::create_directories(options.dir + "/Save");
        std::string b(40, '\0');
        for (size_t i = 0; i < flags.size() && i < 10; ++i)
            for (int k = 0; k < 4; ++k) b[4 * i + size_t(k)] = char(uint32_t(flags[i]) >> (8 * k));
        std::ofstream(options.dir + "/Save/savedata.bin", std::ios::binary) << b;
    }
    void click(uint64_t step, int32_t x = 10, int32_t y = 10) { options.script.push_back({step, Type::Click, x, y}); }

    void run(const std::function<void(Game&)>& scene) {
        result = s3d::headless::run(
            options,
            [&] {
                MainState m;
                m.windowScale = scale;
                s3d::setBackground(m.backgroundColor);
                m.assetArchive = s3d::FileArchive(m.archivePath);
                m.tipTitles = makeTipTitles();
                readTipFlags(m.tipFlags);
                m.roomMusic = VolumeSound(m.assetArchive, kRoomMusic.path, kRoomMusic.volume);
                m.badEndMusic = VolumeSound(m.assetArchive, kBadEndMusic.path, kBadEndMusic.volume);
                m.endingMusic = VolumeSound(m.assetArchive, kEndingMusic.path, kEndingMusic.volume);
                m.creditsMusic = VolumeSound(m.assetArchive, kCreditsMusic.path, kCreditsMusic.volume);
                registerSoundEffects(m.archivePath);
                beginPass(m);
                Game g(m);
                g.textPanel.outer = scale == 3 ? s3d::Rect{52, 69, 615, 91} : s3d::Rect{35, 46, 410, 61};
                if (prepare) prepare(g);
                game = &g;
                scene(g);
                game = nullptr;
            },
            [&](s3d::headless::FrameView& v) {
                if (hook) hook(v);
            });
    }
    // The saved flags after the run, slots 0..9 ("" bytes when missing).
    std::string savedBytes() const { return fixtures::readFile(options.dir + "/Save/savedata.bin"); }
    // Steps at which a sound log line with this name and operation was written.
    std::vector<uint64_t> soundSteps(const std::string& name, const std::string& op) const {
        std::vector<uint64_t> steps;
        for (const std::string& line : result.soundLog) {
            const size_t sp = line.find(' ');
            if (line.find(" " + name + " " + op) == sp) steps.push_back(std::stoull(line.substr(0, sp)));
        }
        return steps;
    }
};

// The ten flags of save file bytes.
inline std::vector<int32_t> flagsOf(const std::string& bytes) {
    std::vector<int32_t> flags(10, 0);
    for (size_t i = 0; i < 10 && 4 * i + 3 < bytes.size(); ++i)
        for (int k = 0; k < 4; ++k) flags[i] |= int32_t(uint32_t(uint8_t(bytes[4 * i + size_t(k)])) << (8 * k));
    return flags;
}

}  // namespace endings
