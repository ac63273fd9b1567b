// What the tips screen's and tip reader's tests share: a small archive made
// from the built archive's fonts, pictures and tip texts (with quiet
// fixture sounds), a pass set up as the outer loop sets it up, and a
// driver that queues input for the next frame step and keeps frames.
#pragma once

#include "game/MainState.hpp"
#include "game/TipsScreen.hpp"
#include "kit/headless.hpp"
#include "tests/support/Fixtures.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tipstest {

const s3d::Color kText(237, 226, 209, 255);
const s3d::Color kBackground(10, 25, 44, 255);
const s3d::Color kHighlight(70, 120, 130, 255);

// One channel of `fg` at alpha a over `bg`, as the kit blends.
inline uint8_t blend(uint8_t fg, int a, uint8_t bg) { return uint8_t((fg * a + bg * (255 - a) + 127) / 255); }
inline s3d::Color blend(s3d::Color fg, int a, s3d::Color bg) {
    return s3d::Color(blend(fg.r, a, bg.r), blend(fg.g, a, bg.g), blend(fg.b, a, bg.b), 255);
}

// The archive: the built archive's fonts, pictures and tips; `changes`
// replaces an entry's content, or drops it when the value is empty.
inline std::string archive(const std::string& tag,
                           const std::map<std::string, std::optional<std::string>>& changes = {}) {
    const s3d::FileArchive real(s3d::fromUtf8(TOLVANE_BUILD_DIR "/Assets.s3a"));
    std::vector<std::pair<std::string, std::string>> entries;
    for (const s3d::String& p : real.paths()) {
        const std::string path = s3d::toUtf8(p);
        const bool topPicture = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0 &&
                                path.find('/', 10) == std::string::npos;
        if (!topPicture && path.find("/Font/") == std::string::npos && path.find("/Tips/") == std::string::npos)
            continue;
        const s3d::ArchivedFileReader r = real.load(p);
        entries.push_back({path, std::string(reinterpret_cast<const char*>(r.data()), r.size())});
    }
    for (const std::string& p : fixtures::soundPaths()) entries.push_back({p, fixtures::wavBytes(0.3)});
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& e : entries) {
        auto it = changes.find(e.first);
        if (it == changes.end()) out.push_back(e);
        else if (it->second) out.push_back({e.first, *it->second});
    }
    for (auto& [path, content] : changes) {
        bool had = false;
        for (auto& e : entries) had = had || e.first == path;
        if (!had && content) out.push_back({path, *content});
    }
    return fixtures::writeArchive(out, tag);
}

// Start-up and one outer-loop pass as far as the title menu, at `scale`,
// with the given tip flags in slots 0..9.
inline void setUpPass(MainState& m, int32_t scale, const std::vector<int32_t>& flags) {
    m.windowScale = scale;
    s3d::setBackground(m.backgroundColor);
    m.assetArchive = s3d::FileArchive(m.archivePath);
    m.tipTitles = makeTipTitles();
    for (size_t i = 0; i < flags.size(); ++i) m.tipFlags.slots[i] = flags[i];
    m.titleMusic = VolumeSound(m.assetArchive, kTitleMusic.path, kTitleMusic.volume);
    m.tipsMusic = VolumeSound(m.assetArchive, kTipsMusic.path, kTipsMusic.volume);
    registerSoundEffects(m.archivePath);
    beginPass(m);
}

// Runs `body` headless on `archiveFile`; `then` queues input that the next
// frame step's caller sees, and every presented frame in `keep` is kept.
struct Driver {
    std::vector<std::function<void(s3d::headless::InputControl&)>> queued;
    std::map<uint64_t, std::vector<std::function<void(s3d::headless::InputControl&)>>> atStep;
    std::set<uint64_t> keep;
    bool keepAll = false;
    std::map<uint64_t, s3d::Image> frames;
    s3d::headless::Result result;
    uint64_t closeAt = 0;
    std::vector<s3d::headless::InputEvent> script;   // scripted input, as the driver's --input gives it

    void then(std::function<void(s3d::headless::InputControl&)> f) { queued.push_back(std::move(f)); }
    // Input seen by the code that runs after step `step` returned.
    void at(uint64_t step, std::function<void(s3d::headless::InputControl&)> f) { atStep[step].push_back(std::move(f)); }
    void click(int32_t x, int32_t y) { then([=](auto& in) { in.click(x, y); }); }
    void move(int32_t x, int32_t y) { then([=](auto& in) { in.moveTo(x, y); }); }
    void hold(int32_t x, int32_t y, bool down) {
        then([=](auto& in) {
            in.moveTo(x, y);
            in.setLeft(down);
        });
    }
    void wheel(int32_t amount) { then([=](auto& in) { in.wheel(amount); }); }

    void run(const std::string& archiveFile, const std::function<void()>& body) {
        s3d::headless::Options o;
        o.archiveFile = archiveFile;
        o.dir = fixtures::scratchDir("tips-dir");
        o.printMessages = false;
        o.closeAtFrame = closeAt;
        o.script = script;
        result = s3d::headless::run(o, body, [&](s3d::headless::FrameView& v) {
            if (keepAll || keep.count(v.step)) frames[v.step] = v.frame;
            for (auto& f : atStep[v.step]) f(v.input);
            for (auto& f : queued) f(v.input);
            queued.clear();
        });
    }
};

}  // namespace tipstest
