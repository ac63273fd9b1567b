// The tips screen and its tip reader: the list of the ten tips with the
// message panel and the return button, and the reader that shows one
// unlocked tip's whole text with scrolling. Both work on one TipsScreen,
// which lives from entering the screen until it is left.
#pragma once

#include "game/Game.hpp"
#include "game/MainState.hpp"
#include "kit/s3d.hpp"

#include <cstdint>
#include <vector>

// What the list owns from entry until it leaves; the reader uses it too.
struct TipsScreen {
    DoubleFrame tipsMessagePanel;                        // the message's panel, window px
    DoubleFrame tipListPanel;                            // the list's panel, window px
    std::vector<s3d::Rect> tipRows = std::vector<s3d::Rect>(10);  // row i of tip i, window px
    s3d::Rect returnButton;                              // the return button's area, window px
    s3d::Texture returnButtonTexture;                    // "GerAssets/returnButton.png"
    s3d::Font tipTextFont;                               // "Gemelli" at (N H) / 480 px, N from the configuration
    int32_t tipWrapWidth = 0;                            // characters per line of a tip text
    int32_t selectedTip = -1;                            // -1, or the chosen tip 0..9
    int32_t tipsCounter = 60;                            // frames: the list's fade-in, or the reader's opening
};

// The entry: music, layout, message, configuration and the tip font; false when the configuration could not be loaded.
bool enterTipsScreen(MainState& m, TipsScreen& t);
// The panels, rows and return button rectangle for a window of W x H px.
void buildTipsLayout(TipsScreen& t, int32_t W, int32_t H);

// The locked row's text: the decimal index followed by " verschlossen".
s3d::String formatLockedTip(int32_t index);

// Draws the return button's picture, scaled by 1.2 W / 720 and centred on its area.
void drawReturnButton(const TipsScreen& t, int32_t W);

// The reader's own objects, made when it starts and released when it ends.
struct TipReader {
    s3d::String tipText;                      // the tip's text as shown (wrapped, dots spaced)
    s3d::Image tipImage;                      // W px wide, as tall as the wrapped text
    s3d::Texture tipTexture;                  // made from tipImage
    s3d::Rect scrollArrows[2];                // 0 up, 1 down, window px
    s3d::Rect scrollBar;                      // maps scroll position to the thumb, never drawn
    s3d::Rect scrollBarHitArea;               // a click in it starts dragging the thumb
    bool thumbDragged = false;                // the thumb follows the cursor
    s3d::Polygon upArrowShape;                // triangle pointing up, relative to its centre
    s3d::Polygon downArrowShape;              // triangle pointing down, relative to its centre
    s3d::DynamicTexture capturedScreen;       // the captured list at the start, the reader at the return
    int32_t scrollOffset = 0;                 // texture row shown at the top of the text area, px
    double titleY = 0.0;                      // the title's y in the current frame, px
    double visibleHeight = 0.0;               // V = 0.85 H, px
};

// Loads, lays out and renders the chosen tip and takes the captured frame; sets tipsCounter to 90.
void startTipReader(TipReader& r, MainState& m, TipsScreen& t);
// True when the text is taller than the visible area.
bool tipIsScrollable(const TipReader& r);
// One reader frame; true when the return was started (a captured frame is ready).
bool tipReaderFrame(TipReader& r, MainState& m, TipsScreen& t);
// The whole reader; false when a frame step failed before the return (the screen then ends too).
bool runTipReader(MainState& m, TipsScreen& t);
