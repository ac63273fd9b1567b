// The week: at the top of each pass the choices so far decide between the
// return to the title, an ending and the next day. A new day resets the
// day's state, reads the diary, shows the date card and runs the room.
#include "game/Game.hpp"

namespace {

// The day's diary and the addition the previous day's choice earns; false when a file is missing.
bool loadDiary(Game& g, int32_t d) {
    bool ok = g.diaryLines.load(g.m.assetArchive, u"GerAssets/Diary/" + s3d::toString(d) + u".txt");
    if (ok && d >= 1 && d <= 4) {
        const int32_t previous = g.dayChoices.slots[size_t(d - 1)];
        if (previous == Radio) ok = g.diaryLines.load(g.m.assetArchive, u"GerAssets/Diary/brokenRadio1to4.txt");
        else if (previous == Shelf) ok = g.diaryLines.load(g.m.assetArchive, u"GerAssets/Diary/movedShelf.txt");
    }
    return ok;
}

// The date card: 20 empty frames, the date typed out, a closing fade; a click
// ends it. False when a frame step failed (the quit road follows).
bool runDateCard(Game& g) {
    MainState& m = g.m;
    const s3d::Point c = s3d::windowCenter();
    m.textBox.setText(g.dateText);
    int32_t n = 200;
    for (;;) {
        n -= 1;
        if (n < 1) return true;
        if (n < 180) {
            if (s3d::mouseLeftClicked()) n = 0;
            m.textBox.update(m.textFont, s3d::Point{c.x, c.y - 20}, m.textColor, true);
        }
        if (n < 60) fillScreen(m, 4 * (63 - n));
        if (!s3d::frameStep()) return false;
    }
}

enum class DayEnd { Ended, Quit, DiaryMissing };

// A new day from its reset to the room loop's end.
DayEnd runNewDay(Game& g) {
    MainState& m = g.m;
    g.player.gx = 2.0;
    g.player.gy = 2.0;
    g.player.z = 1.0;
    g.player.srcY = g.player.srcH;
    g.player.visible = false;

    g.dayIndex += 1;
    const int32_t d = g.dayIndex;
    g.routineStep = 0;
    g.dayPhase = DayPhase::Running;
    g.frameCounter = 0;

    RoomObject& desk = g.furnitureTable[Diary];
    desk.srcX = 0;
    RoomObject& shelf = g.furnitureTable[Shelf];
    shelf.srcX = 0;
    shelf.gx = 5.9;
    RoomObject& bed = g.furnitureTable[Doll];
    bed.srcX = 0;
    bed.srcY = 9 * g.furnitureTable[Radio].srcH;

    g.calendarOverlay.alpha = 0.0;
    g.roomEffects.clear();
    m.textBox.clear();
    if (d == 6) {
        g.availableObjects.clear();
        g.availableObjects.add(Diary);
    }
    g.playerTurn = false;
    g.eventStep = 0;
    g.availableObjects.sortIds();

    g.diaryLines = TextLines();
    if (!loadDiary(g, d)) {
        s3d::messageBox(u"Tagebuch konnte nicht geladen werden.");
        return DayEnd::DiaryMissing;
    }

    s3d::sleepMs(1000);
    g.dateText = dayDateText(d);
    if (!runDateCard(g)) return DayEnd::Quit;  // the room music is not started on the way out
    m.textBox.clear();
    if (!m.roomMusic.sound.isPlaying()) m.roomMusic.fadeInPlay(40);
    g.scriptTimer = 120;
    if (s3d::frameStep()) runRoomLoop(g);
    return DayEnd::Ended;
}

}  // namespace

bool runDayLoop(Game& g) {
    if (!s3d::frameStep()) return true;  // the quit road
    for (;;) {
        const IdList& chosen = g.dayChoices;
        switch (g.dayIndex) {
        case -2:
            return true;
        case 4:
            if (chosen.slots[4] != Shelf) {
                runBadEnding(g);
                return true;
            }
            break;
        case 5:
            if (chosen.slots[5] != Radio) {
                runBadEnding(g);
                return true;
            }
            break;
        case 6:
            if (chosen.slots[6] == Diary) runTrueEnding(g);
            else runBadEnding(g);
            return true;
        default:
            break;
        }
        const DayEnd end = runNewDay(g);
        if (end == DayEnd::DiaryMissing) return false;
        if (end == DayEnd::Quit) return true;
        // The end of a day.
        g.diaryLines = TextLines();
        if (!s3d::frameStep()) return true;  // the quit road
    }
}
