// Word wrap and the typewriter box. The centred box is anchored on the
// whole text's rectangle, so the text does not move while it types.
#include "text/Typewriter.hpp"

#include <cstdlib>

// Wraps a text at spaces and then reveals it through one counter, shown, whose quotient by speed
// is the number of visible characters. setText wraps at 80 columns and starts the counter again,
// but refuses while typing is under way. Each update advances, applies line-end holds, draws, and
// then handles a click. The marker waits for the same fully-shown test that setText uses.
s3d::String wrapText(const s3d::String& text, int32_t width) {
    if (width < 1 || text.empty()) return u"";
    s3d::String result;
    size_t start = 0;
    size_t n = 1;
    const size_t len = text.size();
    if (len >= 2) {
        do {
            if (n > 0 && text[start + n - 1] == u'\n') {
                result.append(text, start, n);
                start += n;
                n = 0;
            }
            if (n >= size_t(width) && n > 0 && text[start + n - 1] == u' ') {
                result.append(text, start, n - 1);
                result += u'\n';
                start += n;
                n = 0;
            }
            n += 1;
        } while (start + n < len);
    }
    result.append(text, start, s3d::String::npos);
    return result;
}

bool TypewriterBox::fullyShown() const {
    return size_t(shown / speed) >= text.size();
}

bool TypewriterBox::setText(const s3d::String& s) {
    if (!fullyShown()) return false;
    text = wrapText(s, 80);
    shown = 0;
    return true;
}

void TypewriterBox::update(const s3d::Font& font, s3d::Point pos, s3d::Color color, bool centered) {
    const int32_t length = int32_t(text.size());
    if (shown / speed < length) shown += 1;
    const s3d::String visible = text.substr(0, size_t(shown / speed));
    if (!visible.empty() && visible.back() == u'\n' && visible.size() < text.size()) {
        if (pauseCounter < pauseFrames) {
            // Undoes this update's step, so the same break is met again next time until the
            // counter reaches pauseFrames.
            shown -= 1;
            pauseCounter += 1;
        } else {
            pauseCounter = 0;
        }
    }
    if (centered) {
        const s3d::Rect r = region(font, pos);
        font.draw(visible, s3d::Vec2{double(r.x), double(r.y)}, color, 1.3);
    } else {
        font.draw(visible, s3d::Vec2{double(pos.x), double(pos.y)}, color, 1.3);
    }
    // Stops one step short, so the next update completes the text; inner holds are jumped over.
    if (length > 0 && shown < speed * length - 1 && s3d::mouseLeftClicked()) shown = speed * length - 1;
}

void TypewriterBox::drawMarker(s3d::Point pos, s3d::Color color) {
    if (!fullyShown()) return;
    // The offset falls from 3 to 0 pixels and rises again over 60 draws.
    marker.draw(s3d::Vec2{double(pos.x), double(pos.y + std::abs(blink - 30) / 10)}, color);
    blink = (blink + 1) % 60;
}

void TypewriterBox::clear() {
    text.clear();
    shown = 0;
}

s3d::Rect TypewriterBox::region(const s3d::Font& font, s3d::Point center) const {
    const s3d::RectF r = font.region(text, 1.0);
    return s3d::Rect{int32_t(center.x - r.w / 2), int32_t(center.y - r.h / 2), int32_t(r.w), int32_t(r.h)};
}

s3d::String TypewriterBox::visibleText() const {
    return text.substr(0, size_t(shown / speed));
}
