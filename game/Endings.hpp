// The pieces the endings share among their own files: the credits roll
// with the epilogue that follows the true ending, and the tip unlocking's
// scan rule and text helpers, kept apart so that tests can reach them.
#pragma once

#include "cutscene/MyMovie.hpp"
#include "game/Game.hpp"

#include <cstdint>
#include <optional>

// The credits picture rolling up to its music, the skip prompt, then the epilogue paragraphs.
void runCreditsAndEpilogue(Game& g);

// Makes an ending's cut-scene player in `movie`: centred 8 % of the height
// above the window centre, paused, at the window scale, under the frame picture.
void openEndingMovie(std::optional<MyMovie>& movie, MainState& m, const s3d::String& folder, const s3d::String& prefix);

// The first tip (0..9) whose flag is 0 and whose condition on the days' choices holds; -1 when none.
int32_t findTipToUnlock(const IdList& tipFlags, const IdList& dayChoices);

// Announces tip `tip` with its title: 1.5 s of sleeps and about 2 x (title length + 31) + 240 frames.
void announceTip(Game& g, int32_t tip);

s3d::String makeSpaces(int32_t n);                  // n spaces; "" when n <= 0
bool containsQuoteMark(const s3d::String& text);    // true when text holds "\n„  "
