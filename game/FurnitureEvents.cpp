// The four events that animate or move furniture: the radio breaks, the
// desk is written at on the last day, the shelf is pushed along x, and the
// trash can is knocked over before the character goes to bed by itself.
// They use the shared steps of ObjectEvents.cpp; T is `scriptTimer`.
#include "game/ObjectEvents.hpp"

#include "game/Sounds.hpp"

namespace events {

void radioStep(Game& g) {
    const int32_t T = g.scriptTimer;
    RoomObject& radio = g.furnitureTable[Radio];
    switch (g.eventStep) {
    case 0: stepClear(g); break;
    case 1: stepWalk(g, Radio, 0, 2); break;
    case 2:
        // The countdown is held at 2 on the arrival frame too, so that the
        // next step sees T = 1 even when no walk was needed.
        g.scriptTimer = 2;
        if (!g.player.isBusy()) {
            g.player.visible = false;
            setRow(radio, 7);
            g.eventStep = 3;
        }
        break;
    case 3:
        if (T == 1) {
            g.scriptTimer = 60;
            g.eventStep = 4;
        }
        break;
    case 4:
        if (T == 1) {
            g.scriptTimer = 80;
            g.eventStep = 5;
        } else {
            setFrame(radio, (60 - T) / 20);
        }
        break;
    case 5:
        if (T == 1) {
            g.player.visible = true;
            setRow(g.player, 0);
            setRow(radio, 0);
            setFrame(radio, 1);  // the broken radio, for good
            g.scriptTimer = 2;
            g.playerTurn = false;
        } else if (T < 40) {
            setFrame(radio, (100 - T) / 20);
            if (T == 38) playSoundEffect(u"seRadio1");
            if (T == 35) playSoundEffect(u"seRadio");
        }
        break;
    default: break;
    }
}

void diaryStep(Game& g) {
    const int32_t T = g.scriptTimer;
    RoomObject& desk = g.furnitureTable[Diary];
    switch (g.eventStep) {
    case 0: stepClear(g); break;
    case 1: stepWalk(g, Diary, 0, 1); break;
    case 2: stepArrive(g, 3); break;
    case 3: stepFace(g, 0, 4); break;
    case 4:
        if (T == 1) {
            g.scriptTimer = 60;
            g.eventStep = 5;
        }
        break;
    case 5:
        if (T == 1) {
            setFrame(desk, 5);
            g.player.visible = false;
            g.scriptTimer = 40;
            g.eventStep = 6;
        } else {
            setFrame(desk, T / 15);
        }
        break;
    case 6:
        if (T == 1) {
            g.scriptTimer = 20;
            g.eventStep = 7;
        } else {
            setFrame(desk, (40 - T) / 20 + 5);
        }
        break;
    case 7:
        if (T == 2) {
            g.player.visible = true;
            setRow(desk, 0);
            walkTo(g, g.player, 1, 7);
            g.eventStep = 8;
        }
        break;
    case 8:
        if (g.player.isBusy()) {
            g.scriptTimer = 2;
        } else {
            g.scriptTimer = 215;
            g.eventStep = 9;
        }
        break;
    case 9:
        // Four poses in the row of the last walking direction, then rest.
        if (T == 1) {
            setFrame(g.player, 0);
            g.scriptTimer = 60;
            g.eventStep = 10;
        } else if (T == 165) {
            setFrame(g.player, 3);
        } else if (T == 160) {
            setFrame(g.player, 4);
        } else if (T == 135) {
            setFrame(g.player, 5);
        } else if (T == 110) {
            setFrame(g.player, 6);
        }
        break;
    case 10:
        if (T == 2) g.playerTurn = false;
        break;
    default: break;
    }
}

// The push: the shelf steps through frames 2, 1, 3, 1 every 40 frames and
// slides by 0.0098 tiles on the frames of each push, with a scrape sound
// once per push.
void shelfPushFrame(Game& g, int32_t T) {
    RoomObject& shelf = g.furnitureTable[Shelf];
    const int32_t a = (T - 20) % 80;  // C++ keeps the dividend's sign, as the rule wants
    if ((T - 20) % 160 == 0) setFrame(shelf, 2);
    if ((T + 20) % 80 == 0) setFrame(shelf, 1);
    if ((T + 60) % 160 == 0) setFrame(shelf, 3);
    const bool resting = (shelf.srcX == shelf.srcW && (T + 20) % 80 <= 76) || a >= 76;
    if (resting) return;
    shelf.gx -= 0.0098;
    if (a == 74 || a == -6) playSoundEffectVoice(u"seShelf");
}

void shelfStep(Game& g) {
    const int32_t T = g.scriptTimer;
    RoomObject& shelf = g.furnitureTable[Shelf];
    switch (g.eventStep) {
    case 0: stepClear(g); break;
    case 1: stepWalk(g, Shelf, 1, 0); break;
    case 2:
        g.scriptTimer = 2;
        if (!g.player.isBusy()) {
            g.player.visible = false;
            g.player.gx = 5.0;
            g.player.gy = 1.0;
            setFrame(shelf, 1);
            shelf.snap = false;
            g.eventStep = 3;
        }
        break;
    case 3: stepFace(g, 3, 4); break;
    case 4:
        if (T == 1) {
            g.scriptTimer = 520;
            g.eventStep = 5;
        }
        break;
    case 5:
        if (T == 1) {
            g.player.visible = true;
            setRow(g.player, 3);
            setFrame(shelf, 0);
            shelf.snap = true;
            g.scriptTimer = 40;
            g.eventStep = 6;
        } else {
            shelfPushFrame(g, T);
        }
        break;
    case 6:
        if (T == 2) g.playerTurn = false;
        break;
    default: break;
    }
}

void trashCanStep(Game& g) {
    const int32_t T = g.scriptTimer;
    RoomObject& can = g.furnitureTable[TrashCan];
    RoomObject& bed = g.furnitureTable[Doll];
    RoomObject& mirror = g.furnitureTable[Mirror];
    switch (g.eventStep) {
    case 0: stepClear(g); break;
    case 1: stepWalk(g, TrashCan, 0, 1); break;
    case 2: stepArrive(g, 3); break;
    case 3: stepFace(g, 0, 4); break;
    case 4:
        if (T == 1) {
            g.scriptTimer = 80;
            g.eventStep = 5;
        }
        break;
    case 5:
        if (T == 1) {
            setRow(g.player, 1);
            g.scriptTimer = 40;
            g.eventStep = 6;
        } else {
            setFrame(can, (80 - T) / 20);
            if (T == 60) can.gx += 0.1;
            if (T == 40) {
                can.gx += 1.1;
                playSoundEffect(u"seTrashcan");
            }
        }
        break;
    case 6:
        stepDescribe(g, u"Gefüllt mit Plastiktüten und Schachteln von Fertigessen.\nAusserdem einige klebrige Taschentücher.", 7);
        break;
    case 7:
        if (s3d::mouseLeftClicked() && g.m.textBox.setText(u"")) g.eventStep = 8;
        break;
    case 8:
        walkTo(g, g.player, 2, 2);
        g.eventStep = 9;
        break;
    case 9:
        if (g.player.isBusy()) {
            g.scriptTimer = 2;
        } else {
            // Into bed, as the day routine does it.
            g.player.visible = false;
            g.scriptTimer = 80;
            bed.srcX = 4 * bed.srcW;
            bed.srcY = 9 * g.furnitureTable[Radio].srcH;
            g.eventStep = 10;
        }
        break;
    case 10:
        if (T == 2) {
            g.availableObjects.add(Mirror);
            g.playerTurn = false;
            g.routineStep = 18;
        } else {
            setFrame(bed, T / 16);
            setFrame(mirror, (80 - T) / 20 + 1);
        }
        break;
    default: break;
    }
}

}  // namespace events
