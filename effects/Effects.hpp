// Short-lived screen effects handed to a kit effect group: the glitter
// cross that marks selectable objects, and the drifting steam lines and
// rising dots of the title screen and the true ending.
#pragma once

#include "kit/s3d.hpp"

#include <cstdint>
#include <vector>

// A cross of two thin bars that grows for 0.38 s, shrinks and fades, with a soft glow.
struct effGlitter : s3d::IEffect {
    s3d::Point pos;          // centre, window px
    s3d::Color color;        // bar and glow colour
    double size = 1.0;       // scale of the bars
    s3d::Texture barV;       // 40 x 40: a vertical bar 4 x 36 at (18, 2)
    s3d::Texture barH;       // barV turned by 90 degrees

    effGlitter(s3d::Point pos, s3d::Color color, double size);
    ~effGlitter() override = default;
    bool update(double t) override;  // t in seconds; false from t >= 0.45

    static double barScale(double t, double size);  // the bars' length factor s at age t
    static int32_t barAlpha(double t);               // the bars' tint alpha at age t
};

// A band of large faint grey puffs along a horizontal base line.
struct effSteamLine : s3d::IEffect {
    std::vector<s3d::Color> colors;     // per particle; alpha falls during the fade-out
    std::vector<s3d::Vec2> positions;   // centres, window px
    std::vector<s3d::Vec2> velocities;  // px added per update
    double offsetX = 0.0;               // added to every x when drawing
    double offsetY = 0.0;               // added to every y when drawing
    double radius = 12.0;               // circle radius, px
    int32_t count = 0;                  // window width / 12

    explicit effSteamLine(s3d::Point p);  // p.y is the base line; p.x is ignored
    ~effSteamLine() override = default;
    bool update(double t) override;       // moves and draws; false from t >= 6.5
};

// Three small soft dots near a base line.
struct effRiseParticles : s3d::IEffect {
    std::vector<s3d::Color> colors;
    std::vector<s3d::Vec2> positions;
    std::vector<s3d::Vec2> velocities;
    std::vector<int32_t> sizes;         // glow spread per particle, px
    double offsetX = 0.0;
    double offsetY = 0.0;
    double radius = 1.0;
    int32_t count = 3;

    explicit effRiseParticles(s3d::Point p);
    ~effRiseParticles() override = default;
    bool update(double t) override;       // moves and draws; false from t >= 6.5
};

void addEffGlitter(s3d::Effect& group, s3d::Point pos, s3d::Color color, double size);
void addEffSteamLine(s3d::Effect& group, s3d::Point p);
void addEffRiseParticles(s3d::Effect& group, s3d::Point p);
