// Everything the entry routine makes at start-up and keeps until it
// returns. Scenes reach the game-wide objects through this one structure;
// its fields are declared in the order of creation, so they are released
// in the reverse order when Main returns.
#pragma once

#include "game/Sounds.hpp"
#include "kit/s3d.hpp"
#include "room/IdList.hpp"
#include "text/Typewriter.hpp"

#include <cstdint>
#include <vector>

struct MainState {
    int32_t windowScale = 3;                                   // 3 (720 x 576) or 2 (480 x 384)
    s3d::Color textColor{237, 226, 209, 255};                  // texts and frames
    s3d::Color backgroundColor{10, 25, 44, 255};               // window background and fades
    s3d::Color tipTitleColor{84, 166, 185, 255};
    s3d::Color dateColor{133, 120, 141, 255};
    std::vector<int32_t> frameThicknesses{3, 1};               // outer and inner frame of a double frame, px
    s3d::String archivePath = u"/1010";                        // the embedded asset archive
    s3d::FileArchive assetArchive;
    std::vector<s3d::String> tipTitles;                        // by tip index
    IdList tipFlags;                                           // slots 0..9: the saved tip flags
    VolumeSound titleMusic, roomMusic, badEndMusic, endingMusic, tipsMusic, creditsMusic;

    // Made anew by every pass of the outer loop and released at its end.
    s3d::Font textFont;                                        // "Gemelli", int(9.5 H / 480)
    s3d::Font accentFont;                                      // "よもぎフォント", int(8.5 H / 480)
    s3d::Font labelFont;                                       // "源真ゴシック Normal", 10 H / 480
    s3d::Rect screenRect;                                      // (0, 0, W, H): every fade overlay
    TypewriterBox textBox;                                     // the main text box
    int32_t menuChoice = -1;                                   // -1 none, 0 Start, 1 Hinweise, 2 Beenden
};

// The next-page marker for a window scale: a small triangle pointing down.
s3d::Polygon nextMarker(int32_t windowScale);

// Fills the whole window with the background colour at alpha a.
void fillScreen(const MainState& m, int32_t alpha);

// The title screen's two particle timers: rising dots and steam lines are
// added when a timer passes its threshold, which then falls by a random step.
struct TitleParticleTimers {
    int32_t riseParticleTimer = 60;   // frames, threshold 163
    int32_t steamLineTimer = 60;      // frames, threshold 95
    int32_t step(s3d::Effect& group, s3d::Point base);  // one frame; bit 1 rising dots added, bit 2 steam
};

// The start of an outer pass: the window sized for the scale, the font files
// registered, the pass's fonts, screen rectangle and text box made anew.
void beginPass(MainState& m);
// The end of an outer pass: the text box and the three fonts released, in that order.
void releasePass(MainState& m);

// The title menu; false when "Beenden" was chosen (Main then ends at once).
bool runTitleMenu(MainState& m);

// The ten tip titles, by tip index.
std::vector<s3d::String> makeTipTitles();

// Start-up steps after the archive opened; the splash.
void runSplash(MainState& m);
