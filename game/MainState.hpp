// Everything the entry routine makes at start-up and keeps until it
// returns. Scenes reach the game-wide objects through this one structure;
// its fields are declared in the order of creation, so they are released
// in the reverse order when Main returns.
#pragma once

#include "game/Sounds.hpp"
#include "kit/s3d.hpp"
#include "room/IdList.hpp"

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
};

// The ten tip titles, by tip index.
std::vector<s3d::String> makeTipTitles();

// Start-up steps after the archive opened; the splash.
void runSplash(MainState& m);
