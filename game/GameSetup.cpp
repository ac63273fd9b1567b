// Building one game when "Start" is chosen: the room's pictures, the
// calendar overlay, the grid, the walkers, the lists, the furniture table
// and the Log button; and the whole game from set-up to the return to the
// title. Also the small fading picture and the double frame.
#include "game/Game.hpp"
#include "game/Helpers.hpp"

#include <algorithm>

// ---- FadingPicture

void FadingPicture::setTexture(const s3d::Texture& t) { texture = t; }

bool FadingPicture::fadeInStep() {
    alpha += 2.0 / fadeFrames;
    if (alpha > 1.0) {
        alpha = 1.0;
        return true;
    }
    return false;
}

void FadingPicture::draw(s3d::Vec2 pos) {
    const s3d::Sampler saved = s3d::getSampler();
    if (pointSampling) s3d::setSampler(s3d::Sampler::Point);
    if (alpha > 0.0)
        texture.scaled(scale, scale).drawAt(pos, s3d::Color(255, 255, 255, uint8_t(int32_t(alpha * 255))));
    alpha = std::max(alpha - 1.0 / fadeFrames, (-1.0 / fadeFrames) * holdFrames);
    s3d::setSampler(saved);
}

// ---- DoubleFrame

DoubleFrame makeDoubleFrame(s3d::Rect outer) {
    return DoubleFrame{outer, s3d::Rect{outer.x + 7, outer.y + 7, outer.w - 14, outer.h - 14}};
}

void DoubleFrame::draw(const MainState& m) const {
    const double outerThickness = m.frameThicknesses.size() > 0 ? m.frameThicknesses[0] : 3;
    const double innerThickness = m.frameThicknesses.size() > 1 ? m.frameThicknesses[1] : 1;
    s3d::frameRect(outer, outerThickness, 0.0, m.textColor);
    s3d::frameRect(inner, innerThickness, 0.0, m.textColor);
}

// ---- date texts

s3d::String dayDateText(int32_t d) { return weekdayName(d + 7) + u"," + s3d::toString(d + 25) + u".Dezember"; }

s3d::String diaryDateText(int32_t d) { return weekdayName(d + 6) + u"," + s3d::toString(d + 24) + u".Dezember"; }

// ---- the set-up

namespace {

// The furniture table: every record from the defaults at (i, 2), then its own row.
std::vector<RoomObject> makeFurnitureTable(int32_t s) {
    std::vector<RoomObject> t(10);
    for (size_t i = 0; i < t.size(); ++i) {
        t[i].gx = double(i);
        t[i].gy = 2.0;
    }
    struct Row { double gx, gy, z; int32_t srcX, srcY, srcW; bool visible, blocks; };
    const Row rows[10] = {
        {0.0, 2.0, 0.0, 0, 0, 33, false, true},     // None
        {7.65, 0.35, 0.0, 0, 0, 66, true, true},    // Radio
        {5.2, 3.76, 0.0, 0, 73, 66, true, true},    // Diary: the desk
        {5.9, 0.6, 1.0, 0, 146, 66, true, true},    // Shelf
        {0.2, 5.0, 0.0, 0, 292, 33, true, true},    // TrashCan
        {0.03, 1.25, 0.0, 66, 365, 66, true, true}, // Doll: also the bed
        {7.6, 7.0, 0.0, 0, 584, 33, true, true},    // Backpack
        {6.7, 8.9, -s - 73 * 0.16438 * s, 0, 438, 66, true, false},  // Closet
        {},                                         // CdCase: copied from the closet below
        {1.48, 0.285, 0.0, 0, 219, 33, true, true}, // Mirror
    };
    for (size_t i = 0; i < 10; ++i) {
        if (i == CdCase) continue;
        const Row& r = rows[i];
        RoomObject& o = t[i];
        o.gx = r.gx;
        o.gy = r.gy;
        o.z = r.z;
        o.srcX = r.srcX;
        o.srcY = r.srcY;
        o.srcW = r.srcW;
        o.srcH = 73;
        o.visible = r.visible;
        o.blocksCell = r.blocks;
    }
    // The CD case is a transparent copy of the closet, hidden until the closet's event.
    t[CdCase] = t[Closet];
    t[CdCase].color = s3d::Color(255, 255, 255, 0);
    t[CdCase].visible = false;
    return t;
}

}  // namespace

void setUpGame(Game& g) {
    MainState& m = g.m;
    const int32_t s = m.windowScale;
    const int32_t W = s3d::windowWidth(), H = s3d::windowHeight();
    const s3d::Point c = s3d::windowCenter();

    g.furnitureAtlas = s3d::Texture(m.assetArchive.load(u"GerAssets/furniture a1.png"));
    g.playerSheet = s3d::Texture(m.assetArchive.load(u"GerAssets/character1.png"));
    g.neighborSheet = s3d::Texture(m.assetArchive.load(u"GerAssets/neighbor/0315rinjin1.png"));
    g.roomTexture = s3d::Texture(m.assetArchive.load(u"GerAssets/room.png"));

    {
        s3d::Image big(W, H, s3d::Color(m.backgroundColor.r, m.backgroundColor.g, m.backgroundColor.b, 180));
        const s3d::Image calendar(m.assetArchive.load(u"GerAssets/calendar.png"));
        calendar.paint(big, big.width() / 2 - calendar.width() / 2, big.height() / 2 - calendar.height() / 2,
                       s3d::Color(205, 205, 205, 255));
        g.calendarOverlay = FadingPicture();
        g.calendarOverlay.setTexture(s3d::Texture(big));
        g.calendarOverlay.scale = double(s);
    }

    g.textPanel = makeDoubleFrame(s3d::Rect{int32_t(0.146 * c.x), int32_t(0.24 * c.y), int32_t(1.71 * c.x),
                                            int32_t(0.318 * c.y)});

    g.roomGrid = RoomGrid(0.0, 11 * s, int32_t(0.62 * c.y));
    g.roomGrid.pixelScale = s;

    g.player = Walker();
    g.neighbor = Walker();
    g.neighbor.srcW = 48;
    g.neighbor.srcH = 32;

    g.dayIndex = -1;

    g.roomEffects.clear();
    g.roomEffects.resume();

    g.neighborTextBox = TypewriterBox();
    g.neighborTextBox.marker = nextMarker(s);

    g.dayChoices = IdList();
    g.availableObjects = IdList();
    for (int32_t id : {Radio, Shelf, TrashCan, Doll, Backpack, Closet}) g.availableObjects.add(id);

    g.objectNames = {u"",           u"das Radio", u"das Tagebuch", u"das Regal",   u"den Mülleimer",
                     u"die Puppe",  u"den Rucksack", u"den Schrank", u"die CD-Hülle", u"den Spiegel"};

    g.furnitureTable = makeFurnitureTable(s);
    g.calendarHotspot = g.furnitureTable[Radio];
    g.calendarHotspot.gx = 7.65 + 0.33;
    g.calendarHotspot.z = double(H) * -0.09;
    g.calendarHotspot.srcW = int32_t(66 * 0.5);
    g.calendarHotspot.srcH = int32_t(73 * 0.5);
    g.calendarHotspot.visible = false;
    g.calendarHotspot.blocksCell = false;

    g.logButton = s3d::Rect{7 * W / 8, 0, W / 6, H / 14};
    g.logRequested = false;
}

bool runGame(MainState& m) {
    Game g(m);
    setUpGame(g);
    if (!runDayLoop(g)) return false;  // a diary file was missing: the program ends
    // The return to the title; the game's objects go with `g`.
    m.roomMusic.sound.stop(1.0);
    return true;
}
