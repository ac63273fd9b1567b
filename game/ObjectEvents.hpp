// The steps that every object event shares (clear the box, walk to the
// object, wait for arrival, face it, describe it, close on a click) and the
// four furniture events that the dispatch in ObjectEvents.cpp calls.
// Each function runs one frame of its event and reads `scriptTimer` as T.
#pragma once

#include "game/Game.hpp"

#include <cstdint>

namespace events {

// Sprite cell k of a record: srcX = k x srcW (frame) or srcY = k x srcH (row).
void setFrame(RoomObject& r, int32_t k);
void setRow(RoomObject& r, int32_t k);

// A path search of `w` on a copy of the room grid towards cell (x, y); a
// cell outside the 9 x 9 grid starts no walk.
void walkTo(Game& g, Walker& w, int32_t x, int32_t y);

void stepClear(Game& g);                                       // step 0: empty box, then step 1
void stepWalk(Game& g, int32_t id, int32_t dx, int32_t dy);    // step 1: walk beside record id, then 2
void stepArrive(Game& g, int32_t next);                        // countdown 2 each frame; `next` once idle
void stepFace(Game& g, int32_t row, int32_t next);             // player row, countdown 40, then `next`
void stepDescribe(Game& g, const s3d::String& text, int32_t next);  // at T = 1 the text, then `next`
void stepClose(Game& g);                                       // a click empties the box and ends the turn

void radioStep(Game& g);      // id 1
void diaryStep(Game& g);      // id 2
void shelfStep(Game& g);      // id 3
void trashCanStep(Game& g);   // id 4

}  // namespace events
