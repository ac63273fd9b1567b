// One in-game day, frame by frame: the quit prompt, the shared countdown,
// the text box, the room and its furniture in depth order with the cells
// they block, the diary reader, the end-of-day fade and one step of the
// current script. While the player chooses, also the Log button and the
// calendar overlay.
#include "game/Game.hpp"
#include "game/Helpers.hpp"

#include <algorithm>

namespace {

// Frees the grid, orders the walkers and the visible furniture by depth and
// blocks the cells that furniture stands on for this frame's path searches.
void updateDepthAndCells(Game& g) {
    g.roomGrid.clearStates();
    g.player.updateDepth(g.roomGrid);
    if (g.neighbor.visible) g.neighbor.updateDepth(g.roomGrid);
    for (RoomObject& o : g.furnitureTable) {
        if (!o.visible) continue;
        o.updateDepth(g.roomGrid);
        o.roundCell();
        if (o.blocksCell) g.roomGrid.blockAround(o.gx, o.gy);
    }
    const RoomObject& bed = g.furnitureTable[Doll];
    g.roomGrid.blockAround(bed.gx, bed.gy + 1.0);  // the bed's second cell, even while hidden
}

// Draws by depth row; at equal depth the player, then the neighbour, then the furniture by index.
void drawInDepthOrder(Game& g) {
    for (int32_t d = g.roomGrid.depthLow; d < g.roomGrid.depthHigh; ++d) {
        if (g.player.depth == d) g.player.draw(g.roomGrid, g.playerSheet);
        if (g.neighbor.visible && g.neighbor.depth == d) g.neighbor.draw(g.roomGrid, g.neighborSheet);
        for (const RoomObject& o : g.furnitureTable)
            if (o.depth == d) o.draw(g.roomGrid, g.furnitureAtlas);
    }
}

// The diary reader: pages of the day's diary over the captured room, each
// fading in, waiting for a click and fading out.
void runLogReader(Game& g) {
    MainState& m = g.m;
    if (!s3d::captureReady()) {
        s3d::requestCapture();
        if (!s3d::captureReady()) return;  // opens once the kit has the frame
    }
    g.roomEffects.pause();

    const s3d::String all = g.diaryLines.joinAll();
    const int32_t n = int32_t(std::count(all.begin(), all.end(), u'\n'));
    const int32_t pageCount = std::max((n + 1) / 16 + 1, 1);
    TextLines copy = g.diaryLines;
    copy.cursor = 0;
    std::vector<s3d::String> pages(static_cast<size_t>(pageCount));
    pages[0] = diaryDateText(g.dayIndex) + u"\n";
    for (int32_t i = 0; i < pageCount; ++i) {
        if (copy.cursor < copy.count) pages[size_t(i)] += copy.getPart(pageCount);
        pages[size_t(i)] = spaceDots(pages[size_t(i)]);
    }
    s3d::DynamicTexture captured;
    captured.fill(s3d::takeCapture());

    const s3d::Point c = s3d::windowCenter();
    int32_t backdrop = 0;
    bool failed = false;
    for (int32_t i = 0; i < pageCount; ++i) {
        if (failed) break;
        const s3d::String& page = pages[size_t(i)];
        int32_t textAlpha = 0;
        g.logRequested = true;
        bool pageFull = false;
        const s3d::RectF r = m.textFont.region(page, 1.0);
        const s3d::Vec2 topLeft{double(c.x - int32_t(r.w) / 2), double(c.y - int32_t(r.h) / 2)};
        if (!s3d::frameStep()) {
            failed = true;
            break;
        }
        for (;;) {
            captured.draw(s3d::Vec2{0.0, 0.0});
            fillScreen(m, backdrop * 190 / 255);
            s3d::Color tc = m.textColor;
            tc.a = uint8_t(std::clamp(textAlpha, 0, 255));
            m.textFont.draw(page, topLeft, tc, 1.0);
            if (s3d::mouseLeftClicked()) g.logRequested = false;
            textAlpha += g.logRequested ? 10 : -10;
            if (backdrop < textAlpha && textAlpha > 0) backdrop = textAlpha;
            else if (backdrop > textAlpha && i == pageCount - 1 && pageFull) backdrop = textAlpha;
            if (textAlpha > 255) {
                textAlpha = 255;
                pageFull = true;
            }
            if (textAlpha < 0) break;
            if (!s3d::frameStep()) {
                failed = true;
                break;
            }
        }
    }
    g.roomEffects.resume();
}

// The end-of-day fade: 128 frames from alpha 1 to 255, then the day is over.
void runDayEndFade(Game& g) {
    if (g.dayPhase == DayPhase::FadeRequested) g.scriptTimer = 127;
    if (g.dayPhase == DayPhase::FadeRequested || g.dayPhase == DayPhase::Fading) {
        fillScreen(g.m, 255 - 2 * g.scriptTimer);
        g.dayPhase = g.scriptTimer == 0 ? DayPhase::Over : DayPhase::Fading;
    }
}

int32_t todaysChoice(const Game& g) {
    if (g.dayIndex < 0 || g.dayIndex >= g.dayChoices.capacity) return 0;
    return g.dayChoices.slots[size_t(g.dayIndex)];
}

}  // namespace

void runLogButtonAndCalendar(Game& g) {
    MainState& m = g.m;
    s3d::Color label = m.textColor;
    label.a = 155;
    const s3d::Point lc = g.logButton.center();
    m.labelFont.drawCentered(u"Log", s3d::Vec2{double(lc.x), double(lc.y)}, label);
    if (!g.logRequested && s3d::leftClicked(g.logButton)) g.logRequested = true;
    if (s3d::mouseOver(g.calendarHotspot.bounds(g.roomGrid))) g.calendarOverlay.fadeInStep();
    const s3d::Point c = s3d::windowCenter();
    g.calendarOverlay.draw(s3d::Vec2{double(c.x), double(c.y)});
}

void runRoomLoop(Game& g) {
    MainState& m = g.m;
    for (;;) {
        if (s3d::keyClicked(s3d::Key::Q)) {
            g.roomEffects.pause();
            if (confirmYesNo(u"Willst du zum Hauptmenü zurückkehren?")) {
                g.dayIndex = -2;
                return;
            }
            g.roomEffects.resume();
        }
        if (g.dayPhase == DayPhase::Over) return;
        if (g.scriptTimer > 0) g.scriptTimer -= 1;
        g.frameCounter = (g.frameCounter + 1) % 3600;
        g.player.update();
        if (g.neighbor.visible) g.neighbor.update();

        const int32_t W = s3d::windowWidth(), H = s3d::windowHeight();
        const s3d::Point c = s3d::windowCenter();
        const s3d::Rect& outer = g.textPanel.outer;
        const s3d::Rect& inner = g.textPanel.inner;
        m.textBox.update(m.textFont, s3d::Point{c.x, inner.y + H / 80}, m.textColor, true);
        if (!m.textBox.text.empty() && g.scriptTimer == 0 && (!g.playerTurn || todaysChoice(g) != 0))
            m.textBox.drawMarker(s3d::Point{outer.x + outer.w - 46, outer.y + outer.h - 12}, m.textColor);

        {
            const s3d::Sampler saved = s3d::getSampler();
            s3d::setSampler(s3d::Sampler::Point);
            const int32_t s = m.windowScale;
            const int32_t h = g.roomTexture.height() * s;
            g.roomTexture.scaled(s, s).drawAt(
                s3d::Vec2{double(c.x + g.roomGrid.originX),
                          double(c.y + g.roomGrid.originY - int32_t(h * 0.258) - 1)});
            s3d::setSampler(saved);
        }
        m.labelFont.draw(g.dateText, s3d::Vec2{double(int32_t(0.02 * W)), double(int32_t(0.96 * H))}, m.dateColor);

        updateDepthAndCells(g);
        drawInDepthOrder(g);
        g.roomEffects.update();
        if (g.logRequested) runLogReader(g);
        runDayEndFade(g);

        if (g.dayPhase == DayPhase::Running) {
            if (!g.playerTurn) {
                runDayRoutineStep(g);
            } else {
                const int32_t chosen = todaysChoice(g);
                if (chosen >= 1 && chosen <= 9) {
                    runObjectEventStep(g);
                } else {
                    runPlayerChoice(g);
                    runLogButtonAndCalendar(g);
                }
            }
        }
        if (!s3d::frameStep()) return;
    }
}
