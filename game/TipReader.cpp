// The tip reader: the captured list fades away while the chosen tip's
// title stays in place, then glides to the top; an underline grows under it
// and the tip's text, rendered once into a texture, fades in. A tall text
// scrolls by wheel, arrows and a draggable thumb; the return button fades
// the reader out and gives the list back.
#include "game/Helpers.hpp"
#include "game/TipsScreen.hpp"

#include <algorithm>

namespace {

const char16_t* const kMusicNoteText = u"\u266A";              // the note of tip 2, in the accent font
const char16_t* const kPaddedMusicNoteText = u"   \u266A";     // the note over the gap in tip 2's title
const s3d::Color kHighlightColor(70, 120, 130, 255);           // hovered arrow, dragged thumb

// Clamping before the cast keeps an out-of-range alpha at its end; 260 would otherwise wrap to 4.
s3d::Color withAlpha(s3d::Color c, int32_t a) {
    c.a = uint8_t(std::clamp(a, 0, 255));
    return c;
}

s3d::Vec2 centreOf(const s3d::Rect& r) {
    const s3d::Point p = r.center();
    return s3d::Vec2{double(p.x), double(p.y)};
}

// One pass of the scroll control for arrow i, direction d (-1 up, +1 down).
void scrollPass(TipReader& r, MainState& m, int32_t i, int32_t d, int32_t c) {
    // The caller must have checked tipIsScrollable, because texH - V is a divisor below. Both
    // passes run in each frame: only the held arrow depends on i, while the wheel, the drag and
    // the drawing are handled in each pass.
    const int32_t W = s3d::windowWidth(), H = s3d::windowHeight();
    const double V = r.visibleHeight;
    const double texH = double(r.tipTexture.height());
    if (s3d::mouseLeftHeld() && s3d::mouseOver(r.scrollArrows[i])) r.scrollOffset += 5 * int32_t(signOf(d));
    // In 64 bits: any wheel amount or cursor height that int32 allows still only reaches an end.
    int64_t next = int64_t(r.scrollOffset) + int64_t(s3d::mouseWheel()) * m.windowScale * 10;
    // The drag is latched, so it goes on when the cursor leaves the hit area and ends only once
    // the button is up.
    if (s3d::leftClicked(r.scrollBarHitArea)) r.thumbDragged = true;
    if (r.thumbDragged) {
        // The cursor's place on the bar replaces the arrow and wheel result. With a bar of 343 px
        // and 400 px of hidden text, its top gives 0 and its bottom 400.
        if (s3d::mouseLeftHeld())
            next = int64_t((double(s3d::cursorPos().y) - r.scrollBar.y) * (texH - V) / r.scrollBar.h);
        else
            r.thumbDragged = false;
    }
    // Keeps the offset within 0 and texH - V, so the visible window never leaves the texture and
    // the cast back to 32 bits fits.
    if (next <= 0) r.scrollOffset = 0;
    else if (double(next) + V >= texH) r.scrollOffset = int32_t(texH - V);
    else r.scrollOffset = int32_t(next);

    // The control fades in with the text: alpha 15 at c = 11, 125 at c = 0.
    const s3d::Color faded = withAlpha(m.textColor, 125 - 10 * c);
    r.upArrowShape.draw(centreOf(r.scrollArrows[0]),
                        s3d::mouseOver(r.scrollArrows[0]) ? kHighlightColor : faded);
    r.downArrowShape.draw(centreOf(r.scrollArrows[1]),
                          s3d::mouseOver(r.scrollArrows[1]) ? kHighlightColor : faded);

    // The inverse of the drag mapping: offset 200 of 400 on a 343 px bar puts the thumb 171 px
    // down.
    const int32_t o = int32_t(r.scrollBar.h * r.scrollOffset / (texH - V));
    // The bar is narrower than W / 15, so `left` is `right` plus a negative width, hence the min
    // and abs below. At W = 640 the thumb spans 599 to 609, about the middle of the bar.
    const int32_t left = r.scrollBar.x + W / 30 + (r.scrollBar.w - W / 15);
    const int32_t right = r.scrollBar.x + W / 30;
    s3d::fillRect(s3d::Rect{std::min(left, right), r.scrollBar.y - H / 30 + o, std::abs(right - left), H / 15},
                  r.thumbDragged ? kHighlightColor : faded);
}

}  // namespace

// The strict comparison keeps texH - V above zero for scrollPass.
bool tipIsScrollable(const TipReader& r) { return r.tipTexture.height() > r.visibleHeight; }

// Needs a valid selectedTip and a finished screen capture, which is taken near the end.
void startTipReader(TipReader& r, MainState& m, TipsScreen& t) {
    const int32_t W = s3d::windowWidth(), H = s3d::windowHeight();
    r.visibleHeight = 0.85 * H;
    r.scrollOffset = 0;
    s3d::TextReader reader(m.assetArchive.load(u"GerAssets/Tips/" + s3d::toString(t.selectedTip) + u".txt"));
    s3d::String tipText = reader.readAll();

    // The image needs its height before anything can be drawn, so the text is first wrapped and
    // measured with the same 1.3 that the drawing uses.
    const s3d::String measured = wrapText(tipText, t.tipWrapWidth);
    const int32_t imageHeight = int32_t(t.tipTextFont.region(measured, 1.3).h);
    r.tipImage = s3d::Image(W, imageHeight, s3d::Color(0, 0, 0, 0));

    // The three leading spaces leave a gap for the note, which is drawn at the same origin in
    // another font.
    if (t.selectedTip == 2) {
        tipText = u"   " + tipText;
        m.accentFont.drawToImage(r.tipImage, kMusicNoteText, s3d::Vec2{0, 0}, m.textColor, 1.3);
    }
    // Wrapped again from the unwrapped text, because tip 2's added spaces can move its line
    // breaks.
    r.tipText = spaceDots(wrapText(tipText, t.tipWrapWidth));
    t.tipTextFont.drawToImage(r.tipImage, r.tipText, s3d::Vec2{0, 0}, m.textColor, 1.3);
    // Made after both drawings so that it holds the note and the text.
    r.tipTexture = s3d::Texture(r.tipImage);

    for (int32_t i = 0; i < 2; ++i)
        r.scrollArrows[i] = s3d::Rect{int32_t(0.92 * W), int32_t((0.08 + 0.8 * i) * H), int32_t(0.05 * W),
                                      int32_t(0.05 * H)};
    r.scrollBar = s3d::Rect{int32_t(0.92 * W), int32_t(0.146 * H), int32_t(0.05 * W), int32_t(0.715 * H)};
    // Reaches 0.03 H past the bar at both ends, because the thumb is centred on its position and
    // overhangs the bar there.
    r.scrollBarHitArea = s3d::Rect{int32_t(0.92 * W), int32_t(0.116 * H), int32_t(0.05 * W), int32_t(0.775 * H)};
    r.thumbDragged = false;
    // The division is in integers: H = 700 gives 8. Both triangles lie around the origin, so they
    // can be drawn at an arrow's centre.
    const double s = double((6 * H) / 480);
    r.upArrowShape = s3d::Polygon({{-s, s - 1}, {s, s - 1}, {0, -s}});
    r.downArrowShape = s3d::Polygon({{-s, 1 - s}, {s, 1 - s}, {0, s}});

    r.capturedScreen.fill(s3d::takeCapture());
    t.tipsCounter = 90;
}

// tipsCounter is the timeline, running from 89 down to 0: the list fades above 60, the title
// glides below 40, and the underline and text appear below 12. True means that a capture is ready
// for the closing fade.
bool tipReaderFrame(TipReader& r, MainState& m, TipsScreen& t) {
    const int32_t W = s3d::windowWidth();
    if (t.tipsCounter > 0) t.tipsCounter -= 1;
    const int32_t c = t.tipsCounter;
    const s3d::Rect& row = t.tipRows[size_t(t.selectedTip)];
    const s3d::Rect& row0 = t.tipRows[0];

    // Alpha falls from 232 at c = 89 to 8 at c = 61.
    if (c > 60) r.capturedScreen.draw(s3d::Vec2{0, 0}, s3d::Color(255, 255, 255, uint8_t(8 * c - 480)));

    const int32_t h = m.textFont.height();
    const double a = double(row.y - h / 3 + 2);
    // The squared weight falls from about 0.95 at c = 39 to 0, changing ever more slowly, so the
    // glide eases out.
    r.titleY = c >= 40 ? a : fracMix(a, 0.33 * (row0.y + 2), c * c / 1600.0);
    const s3d::Vec2 titlePos{double(row.x + 2), double(int32_t(r.titleY))};
    m.textFont.draw(s3d::toString(t.selectedTip) + u" " + m.tipTitles[size_t(t.selectedTip)], titlePos, m.textColor,
                    1.0);
    if (t.selectedTip == 2) m.accentFont.draw(kPaddedMusicNoteText, titlePos, m.textColor, 1.0);

    if (c < 12) {
        // Placed by the first row, where the title ends up. The line starts at about 15% of the
        // row's width at c = 11 and is full at c = 0.
        const double U = double(int32_t((row0.y + 2) * 1.3));
        s3d::drawLine(s3d::Vec2{double(row.x + 2), U}, s3d::Vec2{double(int32_t(row.x + row.w * (1 - c / 13.0))), U},
                      1.5, m.textColor);
        const double texH = double(r.tipTexture.height());
        r.tipTexture.region(0, r.scrollOffset, W, std::min(r.visibleHeight, texH))
            .draw(s3d::Vec2{double(row.x + 2), double(int32_t((row0.y + 2) * 1.45))},
                  s3d::Color(255, 255, 255, uint8_t(255 - 20 * c)));
        // Runs after the text is drawn, so a new offset moves the text on the next frame.
        if (tipIsScrollable(r)) {
            scrollPass(r, m, 0, -1, c);
            scrollPass(r, m, 1, +1, c);
        }
    }

    drawReturnButton(t, W);
    if (s3d::mouseOver(t.returnButton)) {
        s3d::frameRect(t.returnButton, 1, 0, m.textColor);
        // The click only requests the capture. It may be ready in a later frame, and the reader
        // closes once it is, provided the cursor is over the button.
        if (s3d::mouseLeftClicked() && !s3d::captureReady()) s3d::requestCapture();
        if (s3d::captureReady()) return true;
    }
    return false;
}

bool runTipReader(MainState& m, TipsScreen& t) {
    TipReader r;
    startTipReader(r, m, t);
    bool returning = false;
    while (s3d::frameStep()) {
        if (tipReaderFrame(r, m, t)) {
            returning = true;
            break;
        }
    }
    // False tells the tips screen that the frame loop has ended, so it leaves as well.
    if (!returning) return false;

    // The picture now shows the reader instead of the list; it fades over 29 draws, from alpha 232
    // to 8.
    r.capturedScreen.fill(s3d::takeCapture());
    int32_t k = 30;
    if (s3d::frameStep()) {
        for (;;) {
            k -= 1;
            if (k == 0) break;
            r.capturedScreen.draw(s3d::Vec2{0, 0}, s3d::Color(255, 255, 255, uint8_t(8 * k)));
            if (!s3d::frameStep()) break;
        }
    }
    // At 60 the list starts fully covered (4 * 60 + 15 = 255) and fades in again. Clearing
    // selectedTip keeps it from reopening the tip at once.
    t.tipsCounter = 60;
    t.selectedTip = -1;
    return true;
}
