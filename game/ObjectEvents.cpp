// The chosen object's event: one step per room frame, picked by the day's
// choice and then by `eventStep`. Here are the steps all events share and
// the five events built around a description (doll, backpack, closet, CD
// case, mirror); the furniture events live in FurnitureEvents.cpp.
#include "game/ObjectEvents.hpp"

#include "game/Sounds.hpp"

#include <cmath>

namespace events {

void setFrame(RoomObject& r, int32_t k) { r.srcX = k * r.srcW; }
void setRow(RoomObject& r, int32_t k) { r.srcY = k * r.srcH; }

void walkTo(Game& g, Walker& w, int32_t x, int32_t y) {
    const int32_t n = 9;
    if (x < 0 || y < 0 || x >= n || y >= n || x >= g.roomGrid.size || y >= g.roomGrid.size) return;
    if (w.cellX < 0 || w.cellY < 0 || w.cellX >= g.roomGrid.size || w.cellY >= g.roomGrid.size) return;
    (void)w.findPath(g.roomGrid, n, x, y);
}

void stepClear(Game& g) {
    if (g.m.textBox.setText(u"")) g.eventStep = 1;
}

void stepWalk(Game& g, int32_t id, int32_t dx, int32_t dy) {
    const RoomObject& r = g.furnitureTable[size_t(id)];
    walkTo(g, g.player, int32_t(std::round(r.gx)) + dx, int32_t(std::round(r.gy)) + dy);
    g.eventStep = 2;
}

void stepArrive(Game& g, int32_t next) {
    g.scriptTimer = 2;
    if (!g.player.isBusy()) g.eventStep = next;
}

void stepFace(Game& g, int32_t row, int32_t next) {
    setRow(g.player, row);
    g.scriptTimer = 40;
    g.eventStep = next;
}

// The box is empty here, so the text is taken at T = 1; should it ever be
// refused, it is offered again while the countdown stays run down.
void stepDescribe(Game& g, const s3d::String& text, int32_t next) {
    if (g.scriptTimer <= 1 && g.m.textBox.setText(text)) g.eventStep = next;
}

void stepClose(Game& g) {
    if (s3d::mouseLeftClicked() && g.m.textBox.setText(u"")) g.playerTurn = false;
}

}  // namespace events

namespace {

using namespace events;

// Doll, mirror and CD case: walk, face, describe, close.
void describeStep(Game& g, int32_t record, int32_t dx, int32_t dy, int32_t row, const s3d::String& text) {
    switch (g.eventStep) {
    case 0: stepClear(g); break;
    case 1: stepWalk(g, record, dx, dy); break;
    case 2: stepArrive(g, 3); break;
    case 3: stepFace(g, row, 4); break;
    case 4: stepDescribe(g, text, 5); break;
    case 5: stepClose(g); break;
    default: break;
    }
}

void backpackStep(Game& g) {
    const int32_t T = g.scriptTimer;
    RoomObject& pack = g.furnitureTable[Backpack];
    switch (g.eventStep) {
    case 0: stepClear(g); break;
    case 1: stepWalk(g, Backpack, -2, 0); break;
    case 2: stepArrive(g, 3); break;
    case 3: stepFace(g, 1, 4); break;
    case 4:
        if (T == 1) {
            g.scriptTimer = 100;
            g.eventStep = 5;
        }
        break;
    case 5:
        if (T == 1) {
            g.scriptTimer = 40;
            g.eventStep = 6;
        } else {
            setFrame(pack, (100 - T) / 20);
        }
        break;
    case 6:
        stepDescribe(g, u"Hier sind Arbeitsblätter vom Juli und einige Bücher.\nDie Bücher sind… an einigen Stellen zerrissen.", 7);
        break;
    case 7: stepClose(g); break;
    default: break;
    }
}

// The closet opens, tells of the CD case (which is offered from then on),
// closes again after the click and ends the turn by itself.
void closetStep(Game& g) {
    const int32_t T = g.scriptTimer;
    RoomObject& closet = g.furnitureTable[Closet];
    switch (g.eventStep) {
    case 0: stepClear(g); break;
    case 1: stepWalk(g, Closet, 0, -1); break;
    case 2: stepArrive(g, 3); break;
    case 3: stepFace(g, 2, 4); break;
    case 4:
        if (T == 1) {
            g.scriptTimer = 80;
            playSoundEffect(u"seCloset");
            g.eventStep = 5;
        }
        break;
    case 5:
        if (T == 1) {
            g.scriptTimer = 40;
            g.eventStep = 6;
        } else {
            setFrame(closet, (80 - T) / 20);
        }
        break;
    case 6:
        if (g.scriptTimer <= 1 && g.m.textBox.setText(u"Hier ist eine CD-Hülle neben der Kommode mit Kleidung.")) {
            g.availableObjects.add(CdCase);
            g.furnitureTable[CdCase].visible = true;
            g.eventStep = 7;
        }
        break;
    case 7:
        if (s3d::mouseLeftClicked() && g.m.textBox.setText(u"")) {
            g.scriptTimer = 80;
            playSoundEffect(u"seCloset");
            g.eventStep = 8;
        }
        break;
    case 8:
        if (T == 1) {
            g.scriptTimer = 40;
            g.eventStep = 9;
        } else {
            setFrame(closet, T / 20);
        }
        break;
    case 9:
        if (T == 2) g.playerTurn = false;
        break;
    default: break;
    }
}

}  // namespace

void runObjectEventStep(Game& g) {
    if (g.dayIndex < 0 || g.dayIndex >= g.dayChoices.capacity || g.furnitureTable.size() < 10) return;
    switch (g.dayChoices.slots[size_t(g.dayIndex)]) {
    case Radio: radioStep(g); break;
    case Diary: diaryStep(g); break;
    case Shelf: shelfStep(g); break;
    case TrashCan: trashCanStep(g); break;
    case Doll:
        describeStep(g, Doll, 2, 1, 3, u"Bruders gehütete Puppe\nSie ist ziemlich schmutzig.\nDie echte ist viel hübscher.");
        break;
    case Backpack: backpackStep(g); break;
    case Closet: closetStep(g); break;
    case CdCase:
        describeStep(g, Closet, 0, -1, 2,
                     u"Eine CD einer Band, die vor über 20 Jahren berühmt war.\nEine Hülle zeigt eine Frau in einem gothic lolita Kleid, mit einer Gitarre.");
        break;
    case Mirror: describeStep(g, Mirror, 1, 2, 0, u"Bruder…\nDeine Haut ist so rau."); break;
    default: break;
    }
}
