// The player's choice, the object events and the neighbour scene, driven
// frame by frame the way the room frame runs them: countdown tick, frame
// counter, walkers, text box, cell blocking, effects, then the script step.
// Input comes through the headless driver's hook; sounds from the kit's log.
#include "effects/Effects.hpp"
#include "game/Game.hpp"
#include "kit/headless.hpp"
#include "kit/internal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Furniture pictures are addressed by rows of this height in the source image: srcY 146 is row 2,
// 365 is row 5. Tests write a row as a multiple of it, such as 7 * kAtlasRow.
constexpr int32_t kAtlasRow = 73;

// One game's room at window scale 3 or 2, set up as "Start" and a new day leave it.
struct Room {
    // Must stay declared before g: members are initialised in declaration order, and g is built
    // from m and reaches the text box through it.
    MainState m;
    Game g{m};
    s3d::Point cursor{1, 1};      // where the cursor stands from the next frame on
    bool clickNext = false;       // a left click seen by the next frame
    bool pressed = false;         // the button is down in the coming frame
    // Counted by step() alone, so a bare s3d::frameStep() leaves it unchanged. The frame numbers
    // in heard use the same count and can be compared with it directly.
    int32_t frame = 0;            // room frames run
    int32_t effectsAdded = 0;     // effects the script added in the last frame
    s3d::Color probe;             // pixel (5, 5) after the last frame's script
    struct Heard { int32_t frame; std::string name; std::string op; };
    std::vector<Heard> heard;     // sounds started, by room frame

    // Lays the room out for one of the two scales: 240 by 192 units become 720 by 576 pixels at
    // scale 3 and 480 by 384 at scale 2. It ends in newDay(0), so a fresh room idles until a test
    // hands over the turn or sets a routine step.
    explicit Room(int32_t scale = 3) {
        s3d::setWindowSize(240 * scale, 192 * scale);
        m.windowScale = scale;
        m.screenRect = s3d::Rect{0, 0, 240 * scale, 192 * scale};
        // The scale 2 panel is the scale 3 one times two thirds, rounded: 52 gives 35, 615 gives
        // 410, 91 gives 61. The inner border of 7 pixels is the same at both scales.
        g.textPanel.outer = scale == 3 ? s3d::Rect{52, 69, 615, 91} : s3d::Rect{35, 46, 410, 61};
        g.textPanel.inner = s3d::Rect{g.textPanel.outer.x + 7, g.textPanel.outer.y + 7, g.textPanel.outer.w - 14,
                                      g.textPanel.outer.h - 14};
        // The cast cuts the fraction off: 178.56 becomes 178 at scale 3, and 119.04 becomes 119 at
        // scale 2.
        g.roomGrid = RoomGrid(0.0, 11 * scale, int32_t(0.62 * 96 * scale));
        g.roomGrid.pixelScale = scale;
        // The neighbour tests divide srcX by this width to get the picture frame, and srcY by the
        // height to get the row.
        g.neighbor.srcW = 48;
        g.neighbor.srcH = 32;
        // Six ids, in ascending order, so the doll (5) lies in slot 3 and the closet (7) in slot
        // 5; tests address those slots by number. Diary, CD case and mirror are not on offer at
        // the start.
        for (int32_t id : {1, 3, 4, 5, 6, 7}) g.availableObjects.add(id);
        // Indexed by object id; entry 0 is a blank because id 0 marks an empty slot. The names
        // carry their article in the case that question() needs.
        g.objectNames = {u"", u"das Radio", u"das Tagebuch", u"das Regal", u"den Mülleimer", u"die Puppe",
                         u"den Rucksack", u"den Schrank", u"die CD-Hülle", u"den Spiegel"};
        struct Row { double gx, gy, z; int32_t srcX, srcY, srcW; bool visible, blocks; };
        // At scale 3 this is -3 - 35.999, about -39; at scale 2 about -26. The closet and the CD
        // case share it, as they share their place on the grid.
        const double closetZ = -double(scale) - 73 * 0.16438 * scale;
        // The row index is the object id. Row 0 is a hidden filler, so step() skips it and its
        // blocking flag has no effect. The CD case starts hidden on the closet's spot, and neither
        // of the two blocks a cell.
        const Row rows[10] = {
            {0.0, 2.0, 0.0, 0, 0, 33, false, true},      {7.65, 0.35, 0.0, 0, 0, 66, true, true},
            {5.2, 3.76, 0.0, 0, 73, 66, true, true},     {5.9, 0.6, 1.0, 0, 146, 66, true, true},
            {0.2, 5.0, 0.0, 0, 292, 33, true, true},     {0.03, 1.25, 0.0, 66, 365, 66, true, true},
            {7.6, 7.0, 0.0, 0, 584, 33, true, true},     {6.7, 8.9, closetZ, 0, 438, 66, true, false},
            {6.7, 8.9, closetZ, 0, 438, 66, false, false}, {1.48, 0.285, 0.0, 0, 219, 33, true, true},
        };
        g.furnitureTable.resize(10);
        for (int32_t i = 0; i < 10; ++i) {
            RoomObject& r = g.furnitureTable[size_t(i)];
            r.gx = rows[i].gx, r.gy = rows[i].gy, r.z = rows[i].z;
            r.srcX = rows[i].srcX, r.srcY = rows[i].srcY, r.srcW = rows[i].srcW;
            r.visible = rows[i].visible, r.blocksCell = rows[i].blocks;
        }
        // Alpha 0 from the start. The closet test later checks that making the record visible
        // leaves the alpha alone: the case becomes something to click without its colour turning
        // opaque.
        g.furnitureTable[CdCase].color = s3d::Color(255, 255, 255, 0);
        newDay(0);
    }

    // The new day's resets that the scripts here rely on.
    void newDay(int32_t d) {
        // dayChoices is left as it is, so earlier choices survive a new day, and the ids on offer
        // carry over too except on day index 6.
        g.player.gx = 2.0, g.player.gy = 2.0, g.player.z = 1.0;
        g.player.srcY = g.player.srcH;
        g.player.visible = false;
        g.dayIndex = d;
        // With playerTurn false and a routine step below 20, step() runs no script at all. Tests
        // rely on that: nothing happens until they pick the turn or the neighbour scene.
        g.routineStep = 0;
        g.dayPhase = DayPhase::Running;
        g.frameCounter = 0;
        g.furnitureTable[Diary].srcX = 0;
        g.furnitureTable[Shelf].srcX = 0;
        g.furnitureTable[Shelf].gx = 5.9;
        // Replaces the table's source position (66, 365) with (0, 657). The same record also shows
        // the bed, which is why the trash can test reads its bed frames from the doll.
        g.furnitureTable[Doll].srcX = 0;
        g.furnitureTable[Doll].srcY = 9 * kAtlasRow;
        g.m.textBox.clear();
        // Day index 6 drops whatever was still on offer and leaves the diary as the single object.
        if (d == 6) {
            g.availableObjects.clear();
            g.availableObjects.add(Diary);
        }
        g.playerTurn = false;
        g.eventStep = 0;
        // Runs after the list has its final contents, so that slot numbers follow id order
        // whatever order the ids were added in.
        g.availableObjects.sortIds();
    }

    // The character as the routine hands the turn over: at the desk, facing it.
    void playerAtDesk() {
        // The whole-number cell is derived from gx and gy, so roundCell() has to come after both
        // are set. Here it gives cell (5, 5), which is also the diary's target cell.
        g.player.gx = 5.0, g.player.gy = 5.0;
        g.player.srcX = 0, g.player.srcY = 0;
        g.player.visible = true;
        g.player.roundCell();
        // A marker for later checks: most events must hand the routine back at this same 15, while
        // the trash can moves it on to 18.
        g.routineStep = 15;
        g.playerTurn = true;
    }

    // The object's event from its first step, as the click leaves things.
    void choose(int32_t id) {
        // Writes the id straight into the day's slot and so bypasses the click: the object stays
        // in availableObjects and the choice count is not raised. dayIndex must be right
        // beforehand, since it selects the slot that step() reads.
        playerAtDesk();
        g.dayChoices.slots[size_t(g.dayIndex)] = id;
        g.scriptTimer = 0;
        g.eventStep = 0;
    }

    // One frame step (which brings the input asked for), then one room frame.
    void step() {
        // The input hook runs inside this call, so a click requested before step() is seen by the
        // script of this very frame.
        s3d::frameStep();
        // The countdown falls before the script runs, so a value set in one frame is first seen
        // one lower in the next: after setting 80 the script sees 79, and it reaches 1 after 79
        // frames. The frame totals in the tests follow from this. It stops at 0.
        if (g.scriptTimer > 0) --g.scriptTimer;
        g.frameCounter = (g.frameCounter + 1) % 3600;
        g.player.update();
        if (g.neighbor.visible) g.neighbor.update();
        // Comes before the script, so text set by the script gets its first typing update one
        // frame later.
        m.textBox.update(m.textFont, s3d::Point{360, 80}, m.textColor, true);
        // Blocked cells are rebuilt each frame from current positions. That must be finished
        // before the script step, which may start a walk, or a pushed shelf would still block the
        // place it has left.
        g.roomGrid.clearStates();
        g.player.updateDepth(g.roomGrid);
        if (g.neighbor.visible) g.neighbor.updateDepth(g.roomGrid);
        for (RoomObject& r : g.furnitureTable) {
            if (!r.visible) continue;
            r.updateDepth(g.roomGrid);
            r.roundCell();
            if (r.blocksCell) g.roomGrid.blockAround(r.gx, r.gy);
        }
        // The bed needs a second block one unit further along gy: its own record sits at 1.25,
        // this one at 2.25. It stands outside the loop, so it does not depend on the record's
        // visible flag.
        g.roomGrid.blockAround(g.furnitureTable[Doll].gx, g.furnitureTable[Doll].gy + 1.0);
        g.roomEffects.update();
        s3d::fillRect(m.screenRect, s3d::Color(255, 255, 255, 255));  // under the overlays, to read their alpha
        // Taken after roomEffects.update(), so effects that expire in this frame do not hide new
        // ones in the difference. The log size is likewise taken here, so heard holds sounds from
        // the script step alone.
        const size_t effectsBefore = g.roomEffects.count();
        const size_t logBefore = s3d::detail::soundLogLines().size();
        ++frame;
        if (g.dayPhase == DayPhase::Running) {
            // Read before the dispatch. A choice recorded by runPlayerChoice in this frame
            // therefore starts its event in the next one.
            const int32_t id = g.dayChoices.slots[size_t(g.dayIndex)];
            if (!g.playerTurn) {
                if (g.routineStep >= 20) runNeighbourStep(g);
            } else if (id >= 1 && id <= 9) {
                runObjectEventStep(g);
            } else {
                runPlayerChoice(g);
            }
        }
        effectsAdded = int32_t(g.roomEffects.count() - effectsBefore);
        const auto& log = s3d::detail::soundLogLines();
        for (size_t i = logBefore; i < log.size(); ++i) {
            const std::string& line = log[i];
            // The name is the second space-separated field and the operation the third. For "x
            // seShelf voice", a is 1 and b is 9, giving "seShelf". With no space after the
            // operation, c is npos and substr takes the rest of the line.
            const size_t a = line.find(' '), b = line.find(' ', a + 1), c = line.find(' ', b + 1);
            const std::string op = line.substr(b + 1, c - b - 1);
            // Other logged operations are dropped, so heard lists starts of sounds and not what
            // happens to them later.
            if (op == "play" || op == "voice") heard.push_back({frame, line.substr(a + 1, b - a - 1), op});
        }
        // Read after the script, so over the white fill it shows the script's overlay. The pixel
        // lies outside the text panel at both scales.
        probe = s3d::detail::framebuffer().at(5, 5);
    }

    // False, with a failure, once a test has run far longer than any scene
    // lasts, so that a script stuck in one step ends the loop watching it.
    bool running() const {
        // The limit counts from the creation of the room, not from the start of the loop that
        // asks. The while loops need it; runUntil has a limit of its own.
        if (frame < 20000) return true;
        ADD_FAILURE() << "still in the same step after " << frame << " frames";
        return false;
    }

    // Sets a request only; the button goes down when the next frame's hook runs, at wherever the
    // cursor then stands.
    void click() { clickNext = true; }
    void clickAt(s3d::Point p) { cursor = p, clickNext = true; }

    // Frames until `done` holds (checked after each frame), at most `limit`.
    int32_t runUntil(const std::function<bool()>& done, int32_t limit = 5000) {
        for (int32_t n = 1; n <= limit; ++n) {
            step();
            // Checked after the step, so at least one frame runs even if the condition already
            // held. The -1 on failure cannot match an expected frame count.
            if (done()) return n;
        }
        ADD_FAILURE() << "condition not reached in " << limit << " frames";
        return -1;
    }

    // Frames until the event's step is `s`.
    int32_t untilStep(int32_t s) { return runUntil([&] { return g.eventStep == s; }); }

    // Clicks until the turn ends, one click each time the box is fully shown.
    void clickThrough() {
        // Relies on each click emptying or restarting the box in the frame it lands. If the box
        // still stood fully shown, a second click would be requested at once, and the hook would
        // report two clicks in a row.
        runUntil([&] {
            if (m.textBox.fullyShown() && !m.textBox.text.empty()) click();
            return !g.playerTurn;
        });
    }

    // Pictures of one object lie side by side in its row, so the offset divided by the width is
    // the frame: srcX 66 at width 66 is frame 1.
    int32_t frameOf(int32_t id) const {
        const RoomObject& r = g.furnitureTable[size_t(id)];
        return r.srcX / r.srcW;
    }
    // Computed from the current position, so it must be called again after a test moves the
    // object.
    s3d::Point centreOf(int32_t id) const { return g.furnitureTable[size_t(id)].bounds(g.roomGrid).center(); }
    std::vector<int32_t> heardAt(const std::string& name) const {
        std::vector<int32_t> v;
        for (const Heard& h : heard)
            if (h.name == name) v.push_back(h.frame);
        return v;
    }
};

// Runs `body` on a fresh room inside the headless driver.
void inRoom(const std::function<void(Room&)>& body, int32_t scale = 3) {
    // Created and destroyed inside the driver's run, because building it already sets the window
    // size. The frame hook sees a null pointer before and after that and leaves the input alone.
    std::unique_ptr<Room> room;
    s3d::headless::Options options;
    options.printMessages = false;
    const auto result = s3d::headless::run(
        options,
        [&] {
            room = std::make_unique<Room>(scale);
            // One frame before the body, so that the hook has put the cursor at (1, 1) with the
            // button up. It is not counted in Room::frame.
            s3d::frameStep();
            body(*room);
            room.reset();
        },
        [&](s3d::headless::FrameView& v) {
            if (!room) return;
            // A click is the button down for one frame; two frames in a row
            // would be one long press, so tests leave a frame between clicks.
            v.input.moveTo(room->cursor.x, room->cursor.y);
            if (room->clickNext && room->pressed) ADD_FAILURE() << "two clicks in consecutive frames";
            // The request is moved into pressed and then cleared, so the button comes up by itself
            // in the following frame unless a new click was asked for.
            room->pressed = room->clickNext;
            v.input.setLeft(room->pressed);
            room->clickNext = false;
        });
    ASSERT_TRUE(result.ran) << result.error;
}

s3d::String question(const char16_t* name) { return s3d::String(u"Soll ich ") + name + u" wählen?"; }

// ------------------------------------------------------------------ choice

TEST(Choice, OfferedObjectsGlitterTogetherOnMultiplesOf180) {
    inRoom([](Room& r) {
        r.playerAtDesk();
        r.g.availableObjects.add(CdCase);  // in the list but hidden: never glitters
        r.g.frameCounter = 170;
        std::vector<std::pair<int32_t, int32_t>> glitters;  // (frameCounter, effects added)
        // The counter runs from 171 to 370 here, so it meets two multiples, 180 and 360. Seven ids
        // are listed and one is hidden, which leaves six glitters each time.
        for (int i = 0; i < 200; ++i) {
            r.step();
            if (r.effectsAdded) glitters.push_back({r.g.frameCounter, r.effectsAdded});
        }
        EXPECT_EQ(glitters, (std::vector<std::pair<int32_t, int32_t>>{{180, 6}, {360, 6}}));

        r.g.frameCounter = 3598;  // wraps: 0 counts as a multiple
        r.step();
        EXPECT_EQ(r.effectsAdded, 0);
        r.step();
        EXPECT_EQ(r.g.frameCounter, 0);
        EXPECT_EQ(r.effectsAdded, 6);
    });
}

// The glitter sits at the integer centre of the hit box, in white, a third of
// the window scale in size: drawn frame by frame beside one made by hand.
TEST(Choice, GlitterAtTheBoxCentreSizedByTheScale) {
    for (const int32_t scale : {3, 2}) {
        inRoom([&](Room& r) {
            r.playerAtDesk();
            r.g.availableObjects.clear();
            r.g.availableObjects.add(Closet);  // at scale 3 a hit box of odd width and height
            // One below a multiple of 180: the next step raises the counter to 180 and the glitter
            // is added in that frame.
            r.g.frameCounter = 179;
            r.step();
            ASSERT_EQ(r.effectsAdded, 1);
            const s3d::Rect b = r.g.furnitureTable[Closet].bounds(r.g.roomGrid);
            // Odd sizes make the integer centre half a pixel away from the exact one, so the
            // comparison can tell the two apart.
            if (scale == 3) {
                ASSERT_EQ(b.w % 2 + b.h % 2, 2);
            }
            // Both effects start level: the script adds its glitter after that frame's
            // roomEffects.update(), so neither has been updated when the loop begins.
            s3d::Effect made;
            addEffGlitter(made, s3d::Point{b.x + b.w / 2, b.y + b.h / 2}, s3d::Color(255, 255, 255, 255),
                          scale == 3 ? 1.0 : 2.0 / 3.0);
            const s3d::Rect all{0, 0, 240 * scale, 192 * scale};
            int32_t lit = 0;
            for (int32_t f = 0; f < 24; ++f) {
                // The driver is stepped directly instead of through step(), so the script does not
                // run again and cannot add another glitter.
                s3d::frameStep();
                s3d::fillRect(all, s3d::Color(0, 0, 0, 255));
                r.g.roomEffects.update();
                // Held by value, whereas the second image is a reference: the framebuffer is
                // painted black and drawn over before the two are compared.
                const s3d::Image game = s3d::detail::framebuffer();
                s3d::fillRect(all, s3d::Color(0, 0, 0, 255));
                made.update();
                const s3d::Image& want = s3d::detail::framebuffer();
                int32_t differ = 0;
                for (int32_t y = 0; y < want.height(); ++y)
                    for (int32_t x = 0; x < want.width(); ++x) {
                        differ += game.at(x, y) != want.at(x, y);
                        // Counts bright pixels over all frames. Without it the test would also
                        // pass if both sides drew nothing.
                        lit += game.at(x, y).r > 200;
                    }
                EXPECT_EQ(differ, 0) << "scale " << scale << " frame " << f;
            }
            EXPECT_GT(lit, 0) << scale;
        }, scale);
    }
}

TEST(Choice, LastDayOffersOnlyTheDiary) {
    inRoom([](Room& r) {
        r.newDay(6);
        r.playerAtDesk();
        r.g.frameCounter = 179;
        // The cursor rests on the radio for the glitter frame, so one frame checks both things: a
        // single object glitters, and hovering an object no longer on offer sets no text.
        r.cursor = r.centreOf(Radio);
        r.step();
        EXPECT_EQ(r.effectsAdded, 1);
        EXPECT_TRUE(r.m.textBox.text.empty());  // the radio is no longer offered
        r.clickAt(r.centreOf(Diary));
        r.step();
        EXPECT_EQ(r.g.dayChoices.slots[6], Diary);
    });
}

TEST(Choice, HoverNamesTheFirstOfferedSlotAtOnce) {
    // Slots as listed, the question expected at the shared spot, and the index of the slot that a
    // click must take.
    struct Case { std::vector<int32_t> slots; s3d::String text; size_t chosenSlot; };
    // The radio and the closet moved onto one spot; the CD case lies under the closet.
    const Case cases[] = {
        {{1, 7}, question(u"das Radio"), 0},
        {{7, 1}, question(u"den Schrank"), 0},
        {{8, 7}, question(u"den Schrank"), 1},  // hidden record: skipped though listed first
        {{0, 7}, question(u"den Schrank"), 1},  // empty slot
        {{1, 2, 3, 4, 5, 6, 7}, question(u"das Radio"), 0},
    };
    for (const Case& c : cases) {
        inRoom([&](Room& r) {
            r.playerAtDesk();
            r.g.furnitureTable[Radio].gx = r.g.furnitureTable[Closet].gx;
            r.g.furnitureTable[Radio].gy = r.g.furnitureTable[Closet].gy;
            r.g.furnitureTable[Radio].z = r.g.furnitureTable[Closet].z;
            r.g.availableObjects.clear();
            // Written slot by slot so that the order and the empty slot stay exactly as the case
            // gives them; neither add() nor sortIds() comes into play.
            for (size_t i = 0; i < c.slots.size(); ++i) r.g.availableObjects.slots[i] = c.slots[i];
            r.m.textBox.setText(u"Was soll ich heute tun?");  // still typing
            r.cursor = r.centreOf(Closet);
            // Two frames with the cursor at rest: the second shows that hovering on does not start
            // the question over.
            r.step();
            r.step();
            EXPECT_EQ(r.m.textBox.text, c.text);
            EXPECT_TRUE(r.m.textBox.fullyShown());
            // The shown counter runs at two per character. "Soll ich das Radio wählen?" has 26
            // characters, so it reads 52 when complete.
            EXPECT_EQ(r.m.textBox.shown, 2 * int32_t(c.text.size()));

            r.click();  // the named object is the one chosen
            r.step();
            EXPECT_EQ(r.g.dayChoices.slots[0], c.slots[c.chosenSlot]);
            // Choosing zeroes the one slot in place. The others must neither move up nor be
            // reordered.
            for (size_t i = 0; i < c.slots.size(); ++i)
                EXPECT_EQ(r.g.availableObjects.slots[i], i == c.chosenSlot ? 0 : c.slots[i]) << i;
        });
    }
}

TEST(Choice, OnlyTheFirstSevenSlotsAreOffered) {
    inRoom([](Room& r) {
        r.playerAtDesk();
        r.g.availableObjects.clear();
        for (int i = 0; i < 7; ++i) r.g.availableObjects.slots[size_t(i)] = 0;
        // Slot index 7 is the eighth. The doll is visible and under the cursor, so its place in
        // the list is all that keeps it from glittering and from being chosen.
        r.g.availableObjects.slots[7] = Doll;
        r.g.frameCounter = 179;
        r.clickAt(r.centreOf(Doll));
        r.step();
        EXPECT_EQ(r.effectsAdded, 0);
        EXPECT_EQ(r.g.dayChoices.slots[0], 0);
    });
}

TEST(Choice, ClickRecordsTheChoiceEvenWhileTheQuestionTypes) {
    inRoom([](Room& r) {
        r.playerAtDesk();
        r.g.dayIndex = 2;
        // The count is set along with the slots, so the later value of 3 shows that the click
        // raised it by one.
        r.g.dayChoices.slots[0] = Radio, r.g.dayChoices.slots[1] = Shelf, r.g.dayChoices.count = 2;
        r.m.textBox.setText(u"Was soll ich heute tun?");

        r.clickAt(s3d::Point{2, 570});  // over nothing offered: nothing is chosen
        r.step();
        EXPECT_EQ(r.g.dayChoices.slots[2], 0);
        EXPECT_EQ(r.m.textBox.text, u"Was soll ich heute tun?");

        r.m.textBox.clear();
        r.m.textBox.setText(u"Was soll ich heute tun?");
        // A frame between the two clicks, as the hook demands; it also lets the new text begin
        // typing.
        r.step();
        r.clickAt(r.centreOf(Doll));
        r.step();
        EXPECT_EQ(r.g.dayChoices.slots[2], Doll);
        EXPECT_EQ(r.g.dayChoices.count, 3);
        EXPECT_EQ(r.g.availableObjects.slots[3], 0);  // the doll's slot emptied ...
        EXPECT_EQ(r.g.availableObjects.count, 6);     // ... the count kept
        EXPECT_TRUE(r.m.textBox.text.empty());
        EXPECT_EQ(r.g.eventStep, 0);

        r.step();  // the doll's event starts on the next frame
        EXPECT_EQ(r.g.eventStep, 1);
    });
}

TEST(Choice, QuestionStaysWhenTheCursorLeaves) {
    inRoom([](Room& r) {
        r.playerAtDesk();
        r.cursor = r.centreOf(Backpack);
        r.step();
        r.cursor = s3d::Point{2, 570};
        r.step();
        r.step();
        EXPECT_EQ(r.m.textBox.text, question(u"den Rucksack"));
        EXPECT_EQ(r.g.dayChoices.slots[0], 0);
    });
}

// ------------------------------------------------------------------ shared steps

TEST(Events, WalkToTheTargetCellAndFaceTheObject) {
    // The expected target cell, and the picture row of the character once it faces the object. The
    // row is compared as srcY divided by the character's picture height.
    struct Case { int32_t id; s3d::Point cell; int32_t row; };
    const Case cases[] = {
        {Radio, {8, 2}, 0}, {Diary, {5, 5}, 0},    {Shelf, {7, 1}, 3},    {TrashCan, {0, 6}, 0}, {Doll, {2, 2}, 3},
        {Backpack, {6, 7}, 1}, {Closet, {7, 8}, 2}, {CdCase, {7, 8}, 2}, {Mirror, {2, 2}, 0},
    };
    for (const Case& c : cases) {
        inRoom([&](Room& r) {
            r.g.furnitureTable[CdCase].visible = true;
            r.choose(c.id);
            r.step();
            EXPECT_EQ(r.g.eventStep, 1) << c.id;  // the box was empty: cleared at once
            // Step 3 begins on the frame of arrival. Facing is a step of its own, so the row and
            // the countdown of 40 are checked one frame later.
            r.untilStep(3);
            EXPECT_EQ((s3d::Point{r.g.player.cellX, r.g.player.cellY}), c.cell) << c.id;
            EXPECT_FALSE(r.g.player.isBusy());
            if (c.id == Radio || c.id == Shelf) return;  // these hide the character on arrival
            r.step();
            EXPECT_EQ(r.g.player.srcY, c.row * r.g.player.srcH) << c.id;
            EXPECT_EQ(r.g.scriptTimer, 40);
        });
    }
}

TEST(Events, StandingOnTheTargetArrivesAtOnce) {
    inRoom([](Room& r) {
        r.choose(Diary);  // the desk's target cell is where the character stands
        r.step();
        // Step 2 asks for a walk, but start and target are both (5, 5), so no movement begins. The
        // next frame must still count as arrival, or the event would hang.
        r.step();
        EXPECT_EQ(r.g.eventStep, 2);
        EXPECT_FALSE(r.g.player.isBusy());
        r.step();
        EXPECT_EQ(r.g.eventStep, 3);
    });
}

TEST(Events, DescriptionThenOneClickToCompleteAndOneToClose) {
    struct Case { int32_t id; s3d::String text; };
    const Case cases[] = {
        {Doll, u"Bruders gehütete Puppe\nSie ist ziemlich schmutzig.\nDie echte ist viel hübscher."},
        {Mirror, u"Bruder…\nDeine Haut ist so rau."},
        {CdCase, u"Eine CD einer Band, die vor über 20 Jahren berühmt war.\nEine Hülle zeigt eine Frau in einem "
                 u"gothic lolita Kleid, mit einer Gitarre."},
    };
    for (const Case& c : cases) {
        inRoom([&](Room& r) {
            r.g.furnitureTable[CdCase].visible = true;
            r.choose(c.id);
            r.untilStep(4);                                 // faced: countdown 40
            const int32_t wait = r.runUntil([&] { return !r.m.textBox.text.empty(); });
            // The countdown was set to 40 in the frame that turned the character. It falls to 1
            // after 39 more frames, and the text is set at 1.
            EXPECT_EQ(wait, 39);
            EXPECT_EQ(r.m.textBox.text, wrapText(c.text, 80));
            r.step();
            r.step();
            r.click();  // completes the typing only
            // The same button has two meanings: during typing it completes the text, on a complete
            // text it ends the turn. The free frames around the clicks keep them apart and show
            // that waiting alone ends nothing.
            r.step();
            EXPECT_TRUE(r.g.playerTurn);
            r.step();
            EXPECT_TRUE(r.m.textBox.fullyShown());
            r.step();
            EXPECT_TRUE(r.g.playerTurn);  // no click, no end
            r.click();
            r.step();
            EXPECT_FALSE(r.g.playerTurn);
            EXPECT_TRUE(r.m.textBox.text.empty());
            EXPECT_EQ(r.g.scriptTimer, 0);
            EXPECT_EQ(r.g.routineStep, 15);
        });
    }
}

TEST(Events, BackpackOpensFrameByFrameAndStaysOpen) {
    inRoom([](Room& r) {
        r.choose(Backpack);
        r.untilStep(5);
        std::vector<int32_t> frames;
        while (r.g.eventStep == 5 && r.running()) {
            r.step();
            // Guarded because the frame at T = 1 already moves to the next step; the list
            // therefore holds the 98 frames from T = 99 to T = 2.
            if (r.g.eventStep == 5) frames.push_back(r.frameOf(Backpack));
        }
        std::vector<int32_t> expected;  // T = 99 .. 2
        for (int32_t T = 99; T >= 2; --T) expected.push_back(T >= 81 ? 0 : T >= 61 ? 1 : T >= 41 ? 2 : T >= 21 ? 3 : 4);
        EXPECT_EQ(frames, expected);
        const int32_t wait = r.runUntil([&] { return !r.m.textBox.text.empty(); });
        EXPECT_EQ(wait, 39);
        EXPECT_EQ(r.m.textBox.text, wrapText(u"Hier sind Arbeitsblätter vom Juli und einige Bücher.\nDie Bücher sind… an "
                                             u"einigen Stellen zerrissen.", 80));
        r.clickThrough();
        // The backpack has no closing step: the last opening picture remains after the turn is
        // over.
        EXPECT_EQ(r.frameOf(Backpack), 4);
    });
}

TEST(Events, ClosetOpensOffersTheCdCaseAndClosesByItself) {
    inRoom([](Room& r) {
        r.choose(Closet);
        r.untilStep(4);
        EXPECT_TRUE(r.heardAt("seCloset").empty());
        // The sound belongs to the step that starts the opening, so it falls on the very frame in
        // which step 5 is reached.
        r.untilStep(5);
        const int32_t opened = r.frame;
        EXPECT_EQ(r.heardAt("seCloset"), std::vector<int32_t>{opened});
        std::vector<int32_t> opening;
        for (int i = 0; i < 78; ++i) {
            r.step();
            opening.push_back(r.frameOf(Closet));
        }
        std::vector<int32_t> expected;
        // One picture per 20 frames: T = 79 gives 0, 60 gives 1, 40 gives 2, and 20 down to 2 give
        // 3.
        for (int32_t T = 79; T >= 2; --T) expected.push_back((80 - T) / 20);
        EXPECT_EQ(opening, expected);
        EXPECT_EQ(opening.back(), 3);

        r.runUntil([&] { return !r.m.textBox.text.empty(); });
        // From 80 to T = 1 takes 79 frames, then a wait of 40 takes another 39 before the text
        // appears.
        EXPECT_EQ(r.frame - opened, 79 + 39);
        EXPECT_EQ(r.m.textBox.text, u"Hier ist eine CD-Hülle neben der Kommode mit Kleidung.");
        EXPECT_TRUE(r.g.furnitureTable[CdCase].visible);
        EXPECT_EQ(r.g.availableObjects.countOf(CdCase), 1);
        EXPECT_EQ(r.g.furnitureTable[CdCase].color.a, 0);

        r.click();  // while typing: completes only
        r.step();
        r.step();
        EXPECT_EQ(r.heardAt("seCloset").size(), 1u);
        r.click();
        r.step();
        EXPECT_EQ(r.heardAt("seCloset"), (std::vector<int32_t>{opened, r.frame}));
        const int32_t closing = r.frame;
        std::vector<int32_t> shut;
        for (int i = 0; i < 78; ++i) {
            r.step();
            shut.push_back(r.frameOf(Closet));
        }
        expected.clear();
        // The closing runs the pictures backwards: T = 79 gives 3, 59 gives 2, 39 gives 1, 19
        // gives 0.
        for (int32_t T = 79; T >= 2; --T) expected.push_back(T / 20);
        EXPECT_EQ(shut, expected);
        EXPECT_EQ(shut.back(), 0);
        EXPECT_TRUE(r.g.playerTurn);
        const int32_t end = r.runUntil([&] { return !r.g.playerTurn; });
        // Again 79 frames for the doors, but the last wait ends at 2 instead of 1: 38 frames take
        // a countdown of 40 to 2, the value checked below.
        EXPECT_EQ(r.frame - closing, 79 + 38);
        EXPECT_GT(end, 0);
        EXPECT_EQ(r.g.scriptTimer, 2);
        EXPECT_EQ(r.frameOf(Closet), 0);
    });
}

TEST(Events, CdCaseIsOfferedOnlyAfterTheCloset) {
    inRoom([](Room& r) {
        r.playerAtDesk();
        r.g.availableObjects.add(CdCase);
        r.g.availableObjects.slots[5] = 0;  // closet already chosen
        r.clickAt(r.centreOf(CdCase));
        r.step();
        EXPECT_EQ(r.g.dayChoices.slots[0], 0);
        // Needed between the two clicks. The first one, on the hidden case, must have had no
        // effect by then.
        r.step();
        r.g.furnitureTable[CdCase].visible = true;
        r.clickAt(r.centreOf(CdCase));
        r.step();
        EXPECT_EQ(r.g.dayChoices.slots[0], CdCase);
    });
}

// ------------------------------------------------------------------ furniture events

TEST(Events, RadioBreaksWithTwoSoundsThreeFramesApart) {
    inRoom([](Room& r) {
        r.choose(Radio);
        r.untilStep(3);
        EXPECT_FALSE(r.g.player.visible);
        // The radio switches to row 7 while the character is hidden, so for this scene the
        // object's own picture stands in for both.
        EXPECT_EQ(r.g.furnitureTable[Radio].srcY, 7 * kAtlasRow);
        r.runUntil([&] { return !r.g.playerTurn; });
        const auto one = r.heardAt("seRadio1"), crash = r.heardAt("seRadio");
        ASSERT_EQ(one.size(), 1u);
        ASSERT_EQ(crash.size(), 1u);
        EXPECT_EQ(crash[0] - one[0], 3);
        // The first sound falls at T = 38 and the second at T = 35; the turn ends at T = 1, which
        // is 38 - 1 = 37 frames after the first.
        EXPECT_EQ(r.frame - one[0], 37);  // T = 38 .. 1
        const RoomObject& radio = r.g.furnitureTable[Radio];
        EXPECT_EQ(radio.srcY, 0);
        EXPECT_EQ(radio.srcX, radio.srcW);
        EXPECT_TRUE(r.g.player.visible);
        EXPECT_EQ(r.g.player.srcY, 0);
        EXPECT_EQ(r.g.scriptTimer, 2);
    });
}

// Its wait for arrival holds the countdown at 2 on the arrival frame too:
// otherwise the next step, which waits for T = 1, would find 0 and wait for
// ever, even with the character already standing at the radio.
TEST(Events, RadioGoesOnWhenNoWalkIsNeeded) {
    inRoom([](Room& r) {
        r.choose(Radio);
        // Overrides the desk position that choose() has set; (8, 2) is the radio's target cell.
        r.g.player.gx = 8.0, r.g.player.gy = 2.0;
        r.g.player.roundCell();
        r.step();
        r.step();
        EXPECT_FALSE(r.g.player.isBusy());
        r.step();
        EXPECT_EQ(r.g.eventStep, 3);
        EXPECT_EQ(r.g.scriptTimer, 2);
        const int32_t end = r.runUntil([&] { return !r.g.playerTurn; }, 400);
        // One frame from 2 down to 1, then a countdown of 60 reaching 1 after 59 frames, then one
        // of 80 after 79: 139 frames in all.
        EXPECT_EQ(end, 1 + 59 + 79);
        EXPECT_EQ(r.heardAt("seRadio1"), std::vector<int32_t>{r.frame - 37});
    });
}

TEST(Events, RadioShowsFrameThreeWhileBothSoundsPlay) {
    inRoom([](Room& r) {
        r.choose(Radio);
        r.untilStep(5);
        std::vector<int32_t> frames;
        while (r.g.playerTurn && r.running()) {
            r.step();
            frames.push_back(r.frameOf(Radio));
        }
        // T = 79 .. 40 keep frame 2, 39 .. 21 show 3, 20 .. 2 show 4, then the broken radio.
        std::vector<int32_t> expected(40, 2);
        expected.insert(expected.end(), 19, 3);
        expected.insert(expected.end(), 19, 4);
        expected.push_back(1);
        EXPECT_EQ(frames, expected);
        const int32_t start = r.frame - int32_t(frames.size());
        // Entry i belongs to T = 79 - i, and the entry of a room frame is its distance from start
        // less one. The first sound, at T = 38, is entry 41 and the second, at T = 35, entry 44,
        // both inside the stretch of picture 3.
        EXPECT_EQ(frames[size_t(r.heardAt("seRadio1")[0] - start - 1)], 3);
        EXPECT_EQ(frames[size_t(r.heardAt("seRadio")[0] - start - 1)], 3);
    });
}

TEST(Events, ShelfPushMoves253TimesWithSevenScrapes) {
    inRoom([](Room& r) {
        r.choose(Shelf);
        r.untilStep(3);
        EXPECT_FALSE(r.g.player.visible);
        EXPECT_FALSE(r.g.furnitureTable[Shelf].snap);
        r.untilStep(5);
        const int32_t pushStart = r.frame;  // the next frame sees T = 519
        int32_t moves = 0, firstFrame2 = 0;
        double gx = r.g.furnitureTable[Shelf].gx;
        std::vector<int32_t> changes;  // T at which the frame changes
        int32_t shown = r.frameOf(Shelf);
        EXPECT_EQ(shown, 1);
        while (r.g.eventStep == 5 && r.running()) {
            r.step();
            // Leaves before the comparisons, so the frame at T = 1 adds no move and gx keeps the
            // position of the last pushing frame.
            if (r.g.eventStep != 5) break;
            const int32_t T = r.g.scriptTimer;
            EXPECT_FALSE(r.g.player.visible) << T;
            if (r.g.furnitureTable[Shelf].gx != gx) ++moves;
            gx = r.g.furnitureTable[Shelf].gx;
            if (r.frameOf(Shelf) != shown) {
                shown = r.frameOf(Shelf);
                changes.push_back(T);
                if (shown == 2 && !firstFrame2) firstFrame2 = r.frame;
            }
        }
        EXPECT_EQ(moves, 253);
        // 253 moves of 0.0098 make 2.4794, taking the shelf from 5.9 to 3.4206. The tolerance
        // allows for the rounding of that many additions.
        EXPECT_NEAR(5.9 - gx, 2.4794, 1e-9);
        EXPECT_EQ(changes, (std::vector<int32_t>{500, 460, 420, 380, 340, 300, 260, 220, 180, 140, 100, 60, 20}));
        std::vector<int32_t> scrapeT;
        for (const auto& h : r.heard)
            if (h.name == "seShelf") {
                EXPECT_EQ(h.op, "voice");
                // Turns a room frame back into its countdown value: the push began at 520, so a
                // sound 26 frames later was started at T = 494.
                scrapeT.push_back(520 - (h.frame - pushStart));
            }
        EXPECT_EQ(scrapeT, (std::vector<int32_t>{494, 414, 334, 254, 174, 94, 14}));
        // The picture changes at T = 500 and the first scrape follows at 494. Scrapes then come
        // every 80 frames, down to 14.
        EXPECT_EQ(r.heardAt("seShelf")[0] - firstFrame2, 6);

        // T = 1: the character reappears where it was put, not where it arrived.
        EXPECT_TRUE(r.g.player.visible);
        EXPECT_EQ(r.g.player.gx, 5.0);
        EXPECT_EQ(r.g.player.gy, 1.0);
        EXPECT_EQ(r.g.player.srcY, 3 * r.g.player.srcH);
        EXPECT_TRUE(r.g.furnitureTable[Shelf].snap);
        EXPECT_EQ(r.frameOf(Shelf), 0);
        const int32_t end = r.runUntil([&] { return !r.g.playerTurn; });
        EXPECT_EQ(end, 38);
        EXPECT_EQ(r.g.scriptTimer, 2);
    });
}

TEST(Events, TrashCanTipsOverThenPutsTheCharacterToBed) {
    inRoom([](Room& r) {
        // Set before choose(), which stores the id in the slot of the current day.
        r.g.dayIndex = 4;
        r.choose(TrashCan);
        r.untilStep(5);
        const int32_t start = r.frame;
        std::vector<int32_t> frames;
        while (r.g.eventStep == 5 && r.running()) {
            r.step();
            if (r.g.eventStep != 5) break;
            frames.push_back(r.frameOf(TrashCan));
            const int32_t T = r.g.scriptTimer;
            const double gx = r.g.furnitureTable[TrashCan].gx;
            // The can stands still until T = 60, where the first shift takes it from 0.2 to 0.3,
            // and reaches 1.4 at T = 40, the frame of the sound. The check at the end of the test
            // shows that it stays there.
            if (T == 61) {
                EXPECT_DOUBLE_EQ(gx, 0.2);
            } else if (T == 60) {
                EXPECT_DOUBLE_EQ(gx, 0.3);
            } else if (T == 40) {
                EXPECT_NEAR(gx, 1.4, 1e-12);
            }
        }
        std::vector<int32_t> expected;
        for (int32_t T = 79; T >= 2; --T) expected.push_back((80 - T) / 20);
        EXPECT_EQ(frames, expected);
        EXPECT_EQ(r.heardAt("seTrashcan"), std::vector<int32_t>{start + 40});  // T = 40
        // The character had turned to row 0 to face the can; the tipping step has changed that to
        // row 1.
        EXPECT_EQ(r.g.player.srcY, r.g.player.srcH);                            // row 1

        r.runUntil([&] { return !r.m.textBox.text.empty(); });
        EXPECT_EQ(r.m.textBox.text, wrapText(u"Gefüllt mit Plastiktüten und Schachteln von Fertigessen.\nAusserdem "
                                             u"einige klebrige Taschentücher.", 80));
        // Waits for the typing to finish by itself, so that a single click moves the event on.
        r.runUntil([&] { return r.m.textBox.fullyShown(); });
        r.click();
        r.step();
        EXPECT_EQ(r.g.eventStep, 8);
        r.step();
        // This event does not end with its text: the character first walks from the can to the bed
        // at (2, 2) and is hidden there.
        EXPECT_TRUE(r.g.player.isBusy());  // walking back to (2, 2)
        r.untilStep(10);
        EXPECT_EQ((s3d::Point{r.g.player.cellX, r.g.player.cellY}), (s3d::Point{2, 2}));
        EXPECT_FALSE(r.g.player.visible);
        const RoomObject& bed = r.g.furnitureTable[Doll];
        EXPECT_EQ(bed.srcY, 9 * kAtlasRow);
        EXPECT_EQ(r.frameOf(Doll), 4);
        std::vector<int32_t> bedFrames, mirrorFrames;
        while (r.g.playerTurn && r.running()) {
            r.step();
            if (!r.g.playerTurn) break;
            bedFrames.push_back(r.frameOf(Doll));
            mirrorFrames.push_back(r.frameOf(Mirror));
        }
        std::vector<int32_t> bedExpected, mirrorExpected;
        // Stops at 3 because the turn ends in the frame with T = 2. The bed changes every 16
        // frames, from 4 down to 0, while the mirror changes every 20, from 1 up to 4.
        for (int32_t T = 79; T >= 3; --T) {
            bedExpected.push_back(T / 16);
            mirrorExpected.push_back((80 - T) / 20 + 1);
        }
        EXPECT_EQ(bedFrames, bedExpected);
        EXPECT_EQ(mirrorFrames, mirrorExpected);
        // The routine is moved on from 15 to 18 instead of resuming where it was, and the mirror
        // has joined the objects on offer.
        EXPECT_EQ(r.g.routineStep, 18);
        EXPECT_EQ(r.g.scriptTimer, 2);
        EXPECT_EQ(r.g.availableObjects.countOf(Mirror), 1);
        EXPECT_EQ(r.frameOf(Mirror), 4);
        EXPECT_NEAR(r.g.furnitureTable[TrashCan].gx, 1.4, 1e-12);
        EXPECT_EQ(r.frameOf(TrashCan), 3);
    });
}

TEST(Events, DiaryHidesTheCharacter57FramesThenFourPoses) {
    inRoom([](Room& r) {
        r.newDay(6);
        r.choose(Diary);
        r.untilStep(5);
        std::vector<int32_t> desk;
        while (r.g.eventStep == 5 && r.running()) {
            r.step();
            if (r.g.eventStep == 5) desk.push_back(r.frameOf(Diary));
        }
        std::vector<int32_t> expected;
        // One picture per 15 frames, counting down: T = 59 gives 3, 44 gives 2, 29 gives 1, and 14
        // to 2 give 0.
        for (int32_t T = 59; T >= 2; --T) expected.push_back(T / 15);
        EXPECT_EQ(desk, expected);
        EXPECT_FALSE(r.g.player.visible);
        EXPECT_EQ(r.frameOf(Diary), 5);
        const int32_t hidden = r.frame;
        const int32_t back = r.runUntil([&] { return r.g.player.visible; });
        EXPECT_EQ(back, 57);
        EXPECT_EQ(r.frameOf(Diary), 6);
        EXPECT_EQ(r.g.furnitureTable[Diary].srcY, 0);
        EXPECT_GT(r.frame, hidden);

        r.untilStep(9);
        EXPECT_EQ((s3d::Point{r.g.player.cellX, r.g.player.cellY}), (s3d::Point{1, 7}));
        const int32_t arrived = r.frame;
        const int32_t row = r.g.player.srcY;
        std::vector<std::pair<int32_t, int32_t>> poses;  // (frames after arrival, frame)
        int32_t pose = r.g.player.srcX / r.g.player.srcW;
        while (r.g.playerTurn && r.running()) {
            r.step();
            const int32_t f = r.g.player.srcX / r.g.player.srcW;
            // Records changes only, with their distance from arrival, so the length of each pose
            // can be read off: picture 3 lasts from 50 to 55, picture 6 from 105 to 214.
            if (f != pose) poses.push_back({r.frame - arrived, f});
            pose = f;
            EXPECT_EQ(r.g.player.srcY, row);
        }
        EXPECT_EQ(poses, (std::vector<std::pair<int32_t, int32_t>>{{50, 3}, {55, 4}, {80, 5}, {105, 6}, {214, 0}}));
        // After the return to picture 0 at 214, 58 more frames take a countdown of 60 to 2, the
        // value checked next.
        EXPECT_EQ(r.frame - arrived, 214 + 58);
        EXPECT_EQ(r.g.scriptTimer, 2);
    });
}

// ------------------------------------------------------------------ neighbour scene

// White under the background colour (10, 25, 44) filled at alpha a.
s3d::Color overlaid(int32_t a) {
    // Adding 127 before dividing by 255 rounds to the nearest value. For alpha 3 and channel 10 it
    // is 64417 / 255, giving 252. Alpha 0 leaves 255 and alpha 255 leaves the channel itself.
    auto mix = [a](int32_t c) { return uint8_t((c * a + 255 * (255 - a) + 127) / 255); };
    return s3d::Color(mix(10), mix(25), mix(44), 255);
}

TEST(Neighbour, DarkLightAppearWalkEatThenTextsAndOver) {
    inRoom([](Room& r) {
        r.newDay(4);
        r.g.routineStep = 20;
        // The first step lowers this to 126, so the darkening starts at alpha 255 - 252 = 3 and
        // ends at 253 for T = 1.
        r.g.scriptTimer = 127;
        std::vector<s3d::Color> seen;
        r.runUntil([&] {
            seen.push_back(r.probe);
            return r.g.routineStep == 23;
        });
        // Four stretches: 126 frames darkening, 253 frames fully covered, 125 frames clearing from
        // alpha 252 down to 4, and one without overlay, 505 in all.
        std::vector<s3d::Color> expected;
        for (int32_t T = 126; T >= 1; --T) expected.push_back(overlaid(255 - 2 * T));
        for (int32_t k = 0; k < 253; ++k) expected.push_back(overlaid(255));
        for (int32_t T = 126; T >= 2; --T) expected.push_back(overlaid(2 * T));
        expected.push_back(overlaid(0));  // the neighbour is placed: no overlay
        EXPECT_EQ(seen, expected);

        Walker& n = r.g.neighbor;
        EXPECT_TRUE(n.visible);
        EXPECT_EQ(n.srcY, 4 * 32);
        // The offset grows with the window scale: -38.4 pixels here at scale 3.
        EXPECT_DOUBLE_EQ(n.z, -12.8 * 3);
        EXPECT_EQ(n.stepFrames, 36.0);
        EXPECT_EQ(r.heardAt("seNeighbor"), std::vector<int32_t>{r.frame});

        std::vector<std::pair<int32_t, int32_t>> look;  // (alpha, frame) on each frame of step 23
        r.runUntil([&] {
            look.push_back({n.color.a, n.srcX / 48});
            return r.g.routineStep == 24;
        });
        ASSERT_EQ(look.size(), 154u);
        for (size_t i = 0; i < 30; ++i) EXPECT_EQ(look[i].first, 0) << i;
        // Thirty transparent frames and these lengths, 20 + 4 * 21 + 20 = 124, add up to the 154
        // frames of the step.
        const int32_t lengths[6] = {20, 21, 21, 21, 21, 20};
        size_t i = 30;
        for (int32_t f = 0; f < 6; ++f)
            for (int32_t k = 0; k < lengths[f]; ++k, ++i) EXPECT_EQ(look[i], (std::pair<int32_t, int32_t>{255, f})) << i;

        r.step();  // 24: the walk starts
        EXPECT_EQ(r.g.routineStep, 25);
        EXPECT_TRUE(n.isBusy());
        r.runUntil([&] { return r.g.routineStep == 26; });
        // The walk ends at (1, 2), and the script then shifts the figure 0.47 along gx for the
        // meal, so its position no longer lies on a whole cell.
        EXPECT_NEAR(n.gx, 1.0 - 0.47, 1e-12);
        EXPECT_EQ(n.gy, 2.0);
        EXPECT_DOUBLE_EQ(n.z, -17.6 * 3);
        EXPECT_EQ(n.srcX / 48, 3);
        EXPECT_EQ(n.srcY, 0);

        std::vector<std::pair<int32_t, int32_t>> eat;  // (T, frame) at each change
        int32_t shown = 3;
        std::vector<s3d::Color> darken;
        r.runUntil([&] {
            const int32_t T = r.g.scriptTimer;
            // Notes the countdown and updates shown in one go. The pictures change every 18 frames
            // from T = 360 to 18, which makes the 20 entries checked below.
            if (n.srcX / 48 != shown) eat.push_back({T, shown = n.srcX / 48});
            // The second darkening covers the last 126 values of the countdown. The frame at T = 1
            // already belongs to step 27, so 125 are collected here, from alpha 3 to 251, and the
            // last is read from probe.
            if (T < 127 && r.g.routineStep == 26) darken.push_back(r.probe);
            return r.g.routineStep == 27;
        });
        ASSERT_GE(eat.size(), 3u);
        EXPECT_EQ(eat[0], (std::pair<int32_t, int32_t>{360, 4}));
        EXPECT_EQ(eat[1], (std::pair<int32_t, int32_t>{342, 3}));
        EXPECT_EQ(eat[2], (std::pair<int32_t, int32_t>{324, 5}));
        EXPECT_EQ(eat.back(), (std::pair<int32_t, int32_t>{18, 3}));
        EXPECT_EQ(eat.size(), 20u);
        ASSERT_EQ(darken.size(), 125u);
        EXPECT_EQ(darken.front(), overlaid(3));
        EXPECT_EQ(darken.back(), overlaid(251));
        EXPECT_EQ(r.probe, overlaid(253));  // T = 1
        EXPECT_EQ(r.g.neighborTextBox.text, u"......*malm*......*matsch*......");

        const s3d::String dots =
            u"...................................................\n...................................................";
        // The text expected after each completed page. Two neighbours are equal, so the text alone
        // could not show that the page was turned; the check that shown is 0 does.
        const s3d::String texts[] = {u"......*schling*......*schling*......*schluck*......", dots, dots, u""};
        // Each pass uses two clicks, one to complete the page and one to turn it, with a frame
        // between them and another before the next pass. The last turn leaves the box empty and
        // the day over.
        for (int32_t s = 27; s <= 30; ++s) {
            r.click();  // still typing: completes only
            r.step();
            EXPECT_EQ(r.g.routineStep, s);
            EXPECT_EQ(r.probe, overlaid(255));
            r.step();
            r.click();
            r.step();
            EXPECT_EQ(r.g.routineStep, s + 1);
            EXPECT_EQ(r.g.neighborTextBox.text, texts[s - 27]);
            EXPECT_EQ(r.g.neighborTextBox.shown, 0);  // typed again from its first character
            r.step();
        }
        EXPECT_EQ(r.g.dayPhase, DayPhase::Over);
        EXPECT_TRUE(n.visible);
    });
}

TEST(Neighbour, NoPathMeansEatingWhereItStands) {
    // Both scales, because the height offset is given in window pixels: -52.8 at scale 3 and -35.2
    // at scale 2.
    for (const int32_t scale : {3, 2}) {
        inRoom([&](Room& r) {
            r.newDay(4);
            r.g.routineStep = 24;
            // The first step lowers this to 1, and the walk step goes ahead there. With the
            // neighbour already on (1, 2) no movement starts, so the following frame goes straight
            // on to the meal.
            r.g.scriptTimer = 2;
            r.g.neighbor.visible = true;
            r.g.neighbor.gx = 1.0, r.g.neighbor.gy = 2.0;  // already at (1, 2)
            r.g.neighbor.roundCell();
            r.step();
            EXPECT_FALSE(r.g.neighbor.isBusy());
            r.step();
            EXPECT_EQ(r.g.routineStep, 26);
            // Read in the frame that sets it, before any tick. The first change of picture in the
            // full scene, at 360, therefore comes 36 frames into the meal.
            EXPECT_EQ(r.g.scriptTimer, 396);
            EXPECT_NEAR(r.g.neighbor.gx, 0.53, 1e-12);
            EXPECT_DOUBLE_EQ(r.g.neighbor.z, -17.6 * scale);  // lifted by the window scale
        }, scale);
    }
}

}  // namespace
