// Everything one game uses, from "Start" until the return to the title:
// the room's pictures, grid, walkers, furniture table, lists and the day
// loop's state. The entry routine's objects are reached through `m`.
// Each scene of the game lives in its own file and works on this state.
#pragma once

#include "game/MainState.hpp"
#include "kit/s3d.hpp"
#include "room/IdList.hpp"
#include "room/RoomGrid.hpp"
#include "room/RoomObject.hpp"
#include "room/Walker.hpp"
#include "text/TextLines.hpp"
#include "text/Typewriter.hpp"

#include <cstdint>
#include <vector>

// The objects of the room, by index into the furniture table.
enum ObjectId : int32_t {
    None = 0, Radio = 1, Diary = 2, Shelf = 3, TrashCan = 4, Doll = 5, Backpack = 6, Closet = 7, CdCase = 8, Mirror = 9
};

enum class DayPhase : int32_t { Running = 0, FadeRequested = 1, Fading = 2, Over = 3 };

// A small picture that fades in while it is hovered and out otherwise (the calendar).
struct FadingPicture {
    s3d::Texture texture;       // the picture
    double alpha = 0.0;         // current opacity; may be negative
    int32_t fadeFrames = 20;    // frames for a full fade
    int32_t holdFrames = 15;    // depth of the negative floor, in frames
    bool pointSampling = true;  // draw with point sampling
    double scale = 1.0;         // drawing scale, both axes

    FadingPicture() = default;
    void setTexture(const s3d::Texture& t);  // replaces the picture
    bool fadeInStep();                       // alpha += 2 / fadeFrames; true once above 1 (then 1)
    void draw(s3d::Vec2 pos);                // centred at pos while alpha > 0, then fades by 1 / fadeFrames
};

// Two rectangles, the inner one the outer shrunk by 7 px on every side.
struct DoubleFrame {
    s3d::Rect outer;
    s3d::Rect inner;
    void draw(const MainState& m) const;     // 3-px frame inside outer, 1-px inside inner, in textColor
};
DoubleFrame makeDoubleFrame(s3d::Rect outer);

struct Game {
    MainState& m;                              // the entry routine's objects

    // Set up by setUpGame, in this order.
    s3d::Texture furnitureAtlas;               // "GerAssets/furniture a1.png"
    s3d::Texture playerSheet;                  // "GerAssets/character1.png"
    s3d::Texture neighborSheet;                // "GerAssets/neighbor/0315rinjin1.png"
    s3d::Texture roomTexture;                  // "GerAssets/room.png"
    FadingPicture calendarOverlay;
    DoubleFrame textPanel;                     // never drawn: places texts and the marker
    RoomGrid roomGrid{0.0, 33, 178};
    Walker player;
    Walker neighbor;
    s3d::Effect roomEffects;
    TypewriterBox neighborTextBox;
    IdList dayChoices;                         // slot d: the object chosen on day d
    IdList availableObjects;                   // the objects still offered
    std::vector<s3d::String> objectNames;      // accusative names by ObjectId
    std::vector<RoomObject> furnitureTable;    // ten records by ObjectId
    RoomObject calendarHotspot;                // hit area of the calendar, never drawn
    s3d::Rect logButton;
    bool logRequested = false;

    // The day loop's state.
    int32_t dayIndex = -1;                     // -1 before day 0, 0..6, -2 after a confirmed quit
    DayPhase dayPhase = DayPhase::Running;
    bool playerTurn = false;                   // the player's choice and the object event run
    int32_t routineStep = 0;
    int32_t eventStep = 0;
    int32_t scriptTimer = 0;                   // the countdown shared by all scripts, frames
    int32_t frameCounter = 0;                  // room frames modulo 3600
    TextLines diaryLines;                      // the day's diary, made anew each day
    s3d::String dateText;                      // e.g. "Montag,25.Dezember"

    explicit Game(MainState& main) : m(main) {}
};

// ---- the game's scenes, one file each

// The whole game from "Start": set-up, the days, an ending, back to the
// title. False when a diary file could not be loaded (Main then ends).
bool runGame(MainState& m);
void setUpGame(Game& g);                          // the set-up and the furniture table
bool runDayLoop(Game& g);                         // the days and the endings; false: diary failure
void runRoomLoop(Game& g);                        // one day, frame by frame
void runDayRoutineStep(Game& g);                  // one step of the day routine (steps 0..19)
void runLogButtonAndCalendar(Game& g);            // after the player's choice in a room frame
void runPlayerChoice(Game& g);                    // one frame of the player's choice
void runObjectEventStep(Game& g);                 // one step of the chosen object's event
void runNeighbourStep(Game& g);                   // one step of the neighbour scene (routine steps 20..30)
void runTrueEnding(Game& g);                      // the true ending, credits and epilogue
void runBadEnding(Game& g);                       // the bad ending chosen by dayIndex 4, 5 or 6
void unlockTips(Game& g);                         // the two unlock scans, their announcements and the save
bool confirmYesNo(const s3d::String& message);    // the yes/no prompt; true for yes
s3d::String dayDateText(int32_t d);               // the date card of day d: "Montag,25.Dezember" for 0
s3d::String diaryDateText(int32_t d);             // the diary heading of day d, the day before: "Sonntag,24.Dezember" for 0

// The tips screen from "Hinweise"; false when its configuration could not be loaded (Main then ends).
bool runTipsScreen(MainState& m);
