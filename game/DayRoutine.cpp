// The scripted part of every day: the room fades in, the character wakes,
// gets up, walks to the desk and writes; the diary is shown a paragraph a
// click, the question hands the turn to the player, and afterwards the
// character walks back, lies down and the day is asked to fade out.
#include "game/Game.hpp"
#include "game/Sounds.hpp"

namespace {

// Sets a furniture record's cell to column `column`, row `row`, in multiples of its width and of 73 px.
void setCell(RoomObject& o, int32_t column, int32_t row, int32_t rowHeight) {
    o.srcX = column * o.srcW;
    o.srcY = row * rowHeight;
}

}  // namespace

void runDayRoutineStep(Game& g) {
    MainState& m = g.m;
    const int32_t t = g.scriptTimer;
    const int32_t d = g.dayIndex;
    RoomObject& bed = g.furnitureTable[Doll];
    RoomObject& desk = g.furnitureTable[Diary];
    const int32_t rowH = g.furnitureTable[Radio].srcH;
    TypewriterBox& box = m.textBox;

    if (g.routineStep == 0) {
        fillScreen(m, 2 * t + 10);
        if (t != 1) return;
        g.routineStep = 1;
    }
    if (g.routineStep >= 20) {
        runNeighbourStep(g);
        return;
    }
    switch (g.routineStep) {
    case 1:
        g.routineStep = 2;
        g.scriptTimer = 180;
        break;
    case 2:  // in bed
        if (t == 1) {
            g.routineStep = 3;
            g.scriptTimer = 64;
        } else if (t > 96 && s3d::mouseLeftClicked()) {
            g.scriptTimer = 96;
        } else if (t >= 49 && t <= 95) {
            setCell(bed, (t / 16) % 2, 9, rowH);
        }
        break;
    case 3:  // getting up
        if (t == 16) {
            setCell(bed, 2, 5, rowH);
            g.player.visible = true;
            g.routineStep = 4;
            g.scriptTimer = 40;
        } else {
            setCell(bed, (64 - t) / 16 + 1, 9, rowH);
        }
        break;
    case 4:  // standing by the bed
        if (t == 2) {
            g.player.findPath(g.roomGrid, 9, desk.cellX, desk.cellY + 1);
            g.routineStep = 5;
        }
        break;
    case 5:  // walking to the desk
        g.scriptTimer = 2;
        if (!g.player.isBusy()) g.routineStep = 6;
        break;
    case 6:
        g.player.srcY = 0;  // facing the desk
        g.routineStep = 7;
        g.scriptTimer = 40;
        break;
    case 7:
        if (t == 1) {
            g.routineStep = 8;
            g.scriptTimer = 60;
        }
        break;
    case 8:  // writing
        if (t == 1) {
            g.routineStep = 9;
            g.scriptTimer = 40;
        } else {
            if (t == 38) playSoundEffect(u"seDiary");
            desk.srcX = ((60 - t) / 15) * desk.srcW;
        }
        break;
    case 9:  // the heading
        if (t == 1 && box.setText(diaryDateText(d))) g.routineStep = 10;
        break;
    case 10:  // the next paragraph
        if (s3d::mouseLeftClicked() && box.setText(u"")) {
            box.setText(g.diaryLines.getLines(3));
            g.routineStep = 11;
        }
        break;
    case 11:
        if (g.diaryLines.cursor < g.diaryLines.count) {
            g.routineStep = 10;
        } else {
            g.routineStep = 12;
            g.scriptTimer = 2;
        }
        break;
    case 12:  // the end of the diary
        if (s3d::mouseLeftClicked()) {
            const bool accepted = box.setText(u"");
            if (accepted) g.routineStep = 13;
            if (accepted || d != 4) g.scriptTimer = 60;
        }
        break;
    case 13:  // the question
        if (t == 1 && box.setText(u"Was soll ich heute tun?")) g.routineStep = 14;
        break;
    case 14:  // the player's turn
        g.playerTurn = true;
        g.routineStep = 15;
        break;
    case 15:  // back to bed
        g.player.findPath(g.roomGrid, 9, 2, 2);
        g.routineStep = 16;
        g.scriptTimer = 2;
        break;
    case 16:
        if (g.player.isBusy()) {
            g.scriptTimer = 2;
        } else {
            if (box.setText(u"")) g.routineStep = 17;
            g.scriptTimer = 40;  // stored even while the box still types and refuses
        }
        break;
    case 17:  // into bed
        if (t == 1) {
            box.setText(u"");
            g.routineStep = 18;
            g.player.visible = false;
            setCell(bed, 4, 9, rowH);
            g.scriptTimer = 80;
        }
        break;
    case 18:  // lying down
        if (t == 1) {
            g.routineStep = 19;
            g.scriptTimer = 40;
        } else {
            setCell(bed, t / 16, 9, rowH);
        }
        break;
    case 19:  // the end of the day
        if (box.setText(u"") && t == 2) {
            g.routineStep = 20;
            if (d == 4 && g.dayChoices.slots[4] != Shelf) {
                m.roomMusic.sound.stop(1.0);
                g.scriptTimer = 127;  // the neighbour scene follows
            } else {
                g.dayPhase = DayPhase::FadeRequested;
            }
        }
        break;
    default:
        break;
    }
}
