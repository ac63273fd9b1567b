// The three effects. Random numbers are drawn in a fixed order from the
// kit's default generator, so a seeded run draws the same picture; motion
// is counted in updates, fades follow the effect's age.
#include "effects/Effects.hpp"

#include <algorithm>

effGlitter::effGlitter(s3d::Point pos_, s3d::Color color_, double size_) : pos(pos_), color(color_), size(size_) {
    s3d::Image img(40, 40, s3d::Color(0, 0, 0, 0));
    for (int32_t y = 2; y < 2 + 36; ++y)
        for (int32_t x = 18; x < 18 + 4; ++x) img.at(x, y) = color;
    barV = s3d::Texture(img);
    barH = s3d::Texture(img.rotated90());
}

double effGlitter::barScale(double t, double size) {
    const double k = t < 0.38 ? t + 0.001 : 0.38 - (t - 0.38) * 4.0;
    return size * k;
}

int32_t effGlitter::barAlpha(double t) {
    // Past t = 0.52 the line would go negative; the bars are then invisible.
    return std::max(int32_t((1.0 - t / 0.52) * 255.0), 0);
}

bool effGlitter::update(double t) {
    const double s = barScale(t, size);
    const s3d::Color tint(255, 255, 255, uint8_t(barAlpha(t)));
    const s3d::Vec2 centre{double(pos.x), double(pos.y)};
    barV.scaled(size * 0.5, s).drawAt(centre, tint);
    barH.scaled(s, size * 0.5).drawAt(centre, tint);
    const double glowRadius = double(barH.width() / 9);
    s3d::drawCircleShadow(centre, glowRadius, s3d::Vec2{0, 0}, 9.0, barH.width() * s / 9.0,
                          s3d::Color(color.r, color.g, color.b, 40));
    return t < 0.45;
}

namespace {

// The fade constants of the two particle kinds.
struct ParticleRules {
    double fadeStart;   // s
    double fadeRate;
    int32_t alphaFloor; // fade only above it
    int32_t fadeStep;
    double blur;        // px
};
constexpr ParticleRules kSteam{2.8, 3.65, 1, 1, 40.0};
constexpr ParticleRules kRise{4.8, 8.0, 3, 3, 4.0};

// One update of particle i: random velocity changes, the fade-out, the move
// and the drawing colour; returns the colour to draw with.
s3d::Color stepParticle(const ParticleRules& rules, double t, s3d::Color& color, s3d::Vec2& pos, s3d::Vec2& vel) {
    if (s3d::randomInt(0, 400) == 0) { vel.x *= 0.8; vel.y *= 0.8; }
    if (s3d::randomInt(0, 400) == 0) { vel.x *= 1.13; vel.y *= 1.13; }
    if (s3d::randomInt(0, 110) == 0) vel.x *= 0.85;
    if (t > rules.fadeStart) {
        const int32_t r = s3d::randomInt(0, 100);
        const int32_t a = color.a;
        if (double(a / 4) + (t * rules.fadeRate + 2.4) > double(r) && a > rules.alphaFloor)
            color.a = uint8_t(a - rules.fadeStep);
    }
    pos.x += vel.x;
    pos.y += vel.y;
    s3d::Color draw = color;
    if (t <= 1.0) draw.a = uint8_t(int32_t(color.a * t));
    return draw;
}

// Where particles start and how they drift: x in [xLow, xHigh], y within
// +-spreadY of the base line, velocity x in [-0.5, 0.5) and y in [-0.5, riseHigh),
// both scaled by W / 720. All positions are drawn first, then all velocities.
struct Scatter {
    int32_t xLow;
    int32_t xHigh;
    double spreadY;   // px
    double riseHigh;  // px per update at width 720
};

void scatter(int32_t count, int32_t W, s3d::Point p, const Scatter& r, std::vector<s3d::Vec2>& positions,
             std::vector<s3d::Vec2>& velocities) {
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = s3d::randomInt(r.xLow, r.xHigh);
        const int32_t y = int32_t(p.y + s3d::randomDouble(-r.spreadY, r.spreadY));
        positions.push_back(s3d::Vec2{double(x), double(y)});
    }
    for (int32_t i = 0; i < count; ++i) {
        const double vx = s3d::randomDouble(-0.5, 0.5) * W / 720;
        const double vy = s3d::randomDouble(-0.5, r.riseHigh) * W / 720;
        velocities.push_back(s3d::Vec2{vx, vy});
    }
}

}  // namespace

effSteamLine::effSteamLine(s3d::Point p) {
    const int32_t W = s3d::windowWidth();
    count = W / 12;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t grey = s3d::randomInt(120, 190);
        const int32_t alpha = s3d::randomInt(7, 40);
        colors.push_back(s3d::Color(uint8_t(grey), uint8_t(grey), uint8_t(grey), uint8_t(alpha)));
    }
    scatter(count, W, p, {-2, W + 2, 20.0, -0.2}, positions, velocities);
    offsetX = offsetY = 0.0;
    radius = 12.0;
}

bool effSteamLine::update(double t) {
    for (int32_t i = 0; i < count; ++i) {
        const s3d::Color c = stepParticle(kSteam, t, colors[size_t(i)], positions[size_t(i)], velocities[size_t(i)]);
        const s3d::Vec2 at{positions[size_t(i)].x + offsetX, positions[size_t(i)].y + offsetY};
        s3d::drawCircleShadow(at, radius, s3d::Vec2{0, 0}, kSteam.blur, 12.0, c);
    }
    return t < 6.5;
}

effRiseParticles::effRiseParticles(s3d::Point p) {
    const int32_t W = s3d::windowWidth();
    count = 3;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t grey = s3d::randomInt(170, 220);
        const int32_t alpha = s3d::randomInt(0, 3) == 0 ? 50 : 155;
        colors.push_back(s3d::Color(uint8_t(grey), uint8_t(grey), uint8_t(grey), uint8_t(alpha)));
    }
    scatter(count, W, p, {0, W, 40.0, -0.25}, positions, velocities);
    for (int32_t i = 0; i < count; ++i) {
        int32_t s = s3d::randomInt(5, 10);
        if (s == 5 && s3d::randomInt(0, 1) == 1) s = 6;
        sizes.push_back((W * s) / 720);
    }
    offsetX = offsetY = 0.0;
    radius = 1.0;
}

bool effRiseParticles::update(double t) {
    for (int32_t i = 0; i < count; ++i) {
        const s3d::Color c = stepParticle(kRise, t, colors[size_t(i)], positions[size_t(i)], velocities[size_t(i)]);
        const s3d::Vec2 at{positions[size_t(i)].x + offsetX, positions[size_t(i)].y + offsetY};
        s3d::drawCircleShadow(at, radius, s3d::Vec2{0, 0}, kRise.blur, double(sizes[size_t(i)]), c);
    }
    return t < 6.5;
}

void addEffGlitter(s3d::Effect& group, s3d::Point pos, s3d::Color color, double size) {
    group.add(new effGlitter(pos, color, size));
}

void addEffSteamLine(s3d::Effect& group, s3d::Point p) {
    group.add(new effSteamLine(p));
}

void addEffRiseParticles(s3d::Effect& group, s3d::Point p) {
    group.add(new effRiseParticles(p));
}
