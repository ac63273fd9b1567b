// The typewriter text box: a text shown character by character (2 updates
// per character, a hold at each inner line break), completed by a left
// click, with a bobbing next-page marker once it is fully shown. Also the
// word wrap that breaks texts into lines.
#pragma once

#include "kit/s3d.hpp"

#include <cstdint>

// The text with line breaks put in place of the first space at or past `width` columns in each line.
s3d::String wrapText(const s3d::String& text, int32_t width);

struct TypewriterBox {
    s3d::String text;          // the wrapped text being typed
    int32_t shown = 0;         // typing progress in updates; visible characters = shown / speed
    int32_t speed = 2;         // updates per character
    int32_t blink = 0;         // phase of the marker's bob, 0..59
    s3d::Polygon marker;       // next-page marker, relative to where it is drawn
    int32_t pauseCounter = 0;  // updates spent in the current line-end hold
    int32_t pauseFrames = 12;  // length of one line-end hold, in updates

    TypewriterBox() = default;
    bool setText(const s3d::String& s);   // accepted only when the current text is fully shown
    void update(const s3d::Font& font, s3d::Point pos, s3d::Color color, bool centered);  // one update and draw
    void drawMarker(s3d::Point pos, s3d::Color color);  // the marker, once fully shown
    void clear();                         // empties the box
    s3d::Rect region(const s3d::Font& font, s3d::Point center) const;  // the whole text's rectangle centred on center
    s3d::String visibleText() const;      // the part already shown
    bool fullyShown() const;              // shown / speed >= length
};
