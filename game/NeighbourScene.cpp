// The fifth night without the shelf pushed: the room darkens and lightens,
// the neighbour fades into view, walks up to the bed and eats, and its
// noises are typed on a dark screen until the day ends with no fade.
// These are the day routine's steps 20 to 30; T is `scriptTimer`.
#include "game/Game.hpp"
#include "game/Sounds.hpp"

namespace {

void setNeighbourCell(Walker& n, int32_t frame, int32_t row) {
    n.srcX = frame * n.srcW;
    n.srcY = row * n.srcH;
}

// Updates and draws the scene's own text box and its next-page marker.
void drawNeighbourBox(Game& g) {
    MainState& m = g.m;
    const int32_t cx = s3d::windowCenter().x;
    const int32_t H = s3d::windowHeight();
    const s3d::Rect& inner = g.textPanel.inner;
    const s3d::Rect& outer = g.textPanel.outer;
    g.neighborTextBox.update(m.textFont, s3d::Point{cx, inner.y + H / 80}, m.textColor, true);
    g.neighborTextBox.drawMarker(s3d::Point{outer.x + outer.w - 46, outer.y + outer.h - 12}, m.textColor);
}

// Steps 27 to 30: the dark screen with the box; a click that the box
// accepts gives it the next text and moves on.
void textStep(Game& g, const s3d::String& next, int32_t nextStep) {
    fillScreen(g.m, 255);
    drawNeighbourBox(g);
    if (s3d::mouseLeftClicked() && g.neighborTextBox.setText(next)) {
        g.routineStep = nextStep;
        if (nextStep == 31) g.dayPhase = DayPhase::Over;
    }
}

const char16_t* const kDots =
    u"...................................................\n...................................................";

}  // namespace

void runNeighbourStep(Game& g) {
    const int32_t T = g.scriptTimer;
    Walker& n = g.neighbor;
    const double s = g.m.windowScale;
    switch (g.routineStep) {
    case 20:
        fillScreen(g.m, 255 - 2 * T);
        if (T == 1) {
            g.routineStep = 21;
            g.scriptTimer = 254;
        }
        break;
    case 21:
        fillScreen(g.m, 255);
        if (T == 1) {
            g.routineStep = 22;
            g.scriptTimer = 127;
        }
        break;
    case 22:
        if (T != 1) {
            fillScreen(g.m, 2 * T);
            break;
        }
        g.routineStep = 23;
        g.scriptTimer = 155;
        n.gx = 3.0;
        n.gy = 1.0;
        n.visible = true;
        n.srcY = 4 * n.srcH;
        n.z = n.srcH * -0.4 * s;
        n.color = s3d::Color(255, 255, 255, 0);
        n.stepFrames = 36.0;
        playSoundEffect(u"seNeighbor");
        break;
    case 23:
        if (T == 1) {
            g.routineStep = 24;
            g.scriptTimer = 2;
        } else if (T < 125) {
            n.color = s3d::Color(255, 255, 255, 255);
            setNeighbourCell(n, (125 - T) / 21, 4);
        }
        break;
    case 24:
        g.scriptTimer = 2;
        setNeighbourCell(n, 0, 2);
        n.roundCell();
        if (n.cellX >= 0 && n.cellY >= 0 && n.cellX < g.roomGrid.size && n.cellY < g.roomGrid.size)
            (void)n.findPath(g.roomGrid, 9, 1, 2);
        g.routineStep = 25;
        break;
    case 25:
        if (n.isBusy()) {
            g.scriptTimer = 2;
            break;
        }
        g.scriptTimer = 396;
        g.routineStep = 26;
        setNeighbourCell(n, 3, 0);
        n.gx -= 0.47;
        n.z = n.srcH * -0.55 * s;
        break;
    case 26:
        if (T < 127) fillScreen(g.m, 255 - 2 * T);
        if (T == 1) {
            if (g.neighborTextBox.setText(u"......*malm*......*matsch*......")) g.routineStep = 27;
        } else if (T % 18 == 0) {
            const int32_t r = T % 72;
            setNeighbourCell(n, r == 0 ? 4 : r == 36 ? 5 : 3, 0);
        }
        break;
    case 27: textStep(g, u"......*schling*......*schling*......*schluck*......", 28); break;
    case 28: textStep(g, kDots, 29); break;
    case 29: textStep(g, kDots, 30); break;
    case 30: textStep(g, u"", 31); break;
    default: break;
    }
}
