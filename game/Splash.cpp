// The splash: the circle emblem fades in, holds and fades out, counted in
// frames; a click cuts it short at once.
#include "game/MainState.hpp"

#include <cstdlib>

void runSplash(MainState& m) {
    s3d::Texture splashLogo(m.assetArchive.load(u"GerAssets/circleLogo.png"));
    const s3d::Sampler saved = s3d::getSampler();
    s3d::setSampler(s3d::Sampler::Point);
    if (s3d::frameStep()) {
        int32_t counter = 80;
        for (;;) {
            counter -= 1;
            if (s3d::mouseLeftClicked()) counter -= 205;
            if (counter <= -110) break;
            const int32_t a = std::abs(counter);
            const int32_t alpha = a <= 30 ? 255 : 345 - 3 * a;
            const s3d::Point c = s3d::windowCenter();
            splashLogo.scaled(0.5, 0.5).drawAt(s3d::Vec2{double(c.x), double(c.y)},
                                               s3d::Color(255, 255, 255, uint8_t(alpha)));
            if (!s3d::frameStep()) break;
        }
    }
    s3d::setSampler(saved);
}
