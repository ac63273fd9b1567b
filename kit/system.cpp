// The kit's window state and its frame step, shared by the window and the
// headless driver: title, size, background, the kit clock, screen capture,
// the input of the current and the previous step, and the back-end seam.
// Everything that differs between the two lives behind detail::Backend.
#include "kit/internal.hpp"

#include <algorithm>
#include <cmath>

namespace s3d {

namespace {

constexpr int32_t kDefaultWidth = 640;       // window size until the game sets one, pixels
constexpr int32_t kDefaultHeight = 480;
constexpr int32_t kMaxWindowSide = 8192;     // largest framebuffer side, pixels (as Image)
constexpr uint64_t kDefaultSeed = 20161225;  // the random seed after a reset
// The clock counts 1/60000 s so that frame steps (1000 ticks) and
// milliseconds (60 ticks) add up exactly.
constexpr int64_t kTicksPerSecond = 60000;
constexpr int64_t kTicksPerStep = kTicksPerSecond / 60;
constexpr int64_t kTicksPerMs = kTicksPerSecond / 1000;

// The back end used when none is installed: no window, no input, no wait.
class NullBackend final : public detail::Backend {
public:
    void setTitle(const String&) override {}
    void setSize(int32_t, int32_t) override {}
    void present(const Image&, uint64_t) override {}
    void pace() override {}
    detail::InputState poll(const detail::InputState&, uint64_t) override { return {}; }
    void messageBox(const String&, const String&) override {}
    void sleepMs(int32_t) override {}
};

struct KitState {
    detail::Backend* backend = nullptr;     // installed back end; nullptr: the null one
    String title;                           // window title
    int32_t width = kDefaultWidth;          // window size, pixels
    int32_t height = kDefaultHeight;
    Color background{0, 0, 0, 255};         // every frame starts cleared to it
    uint64_t frames = 0;                    // frame steps made
    int64_t clockTicks = 0;                 // kit clock, 1/60000 s
    bool failed = false;                    // a step saw close or Escape: every later step fails
    bool captureRequested = false;          // the next step captures what it presents
    bool captureReady = false;              // `capture` waits to be taken
    Image capture;                          // the captured frame
    detail::InputState now{};               // input seen after the last step
    detail::InputState before{};            // input of the step before that
};

KitState& kit() {
    static KitState state;
    return state;
}

NullBackend& nullBackend() {
    static NullBackend b;
    return b;
}

bool validKey(Key key) {
    const int k = static_cast<int>(key);
    return k >= 0 && k < static_cast<int>(Key::Count);
}

// Lets time pass for the clock and, without a device pulling samples, for
// the sounds too.
void passTime(int64_t ticks) {
    kit().clockTicks += ticks;
    if (!detail::audioHasDevice()) detail::audioAdvance(double(ticks) / double(kTicksPerSecond));
}

}  // namespace

// ---------------------------------------------------------------- seams

namespace detail {

void setBackend(Backend* b) { kit().backend = b; }

Backend& backend() {
    Backend* b = kit().backend;
    return b ? *b : nullBackend();
}

const InputState& inputNow() { return kit().now; }
const InputState& inputBefore() { return kit().before; }

void advanceClock(double seconds) {
    if (!(seconds > 0.0)) return;  // also refuses NaN
    kit().clockTicks += int64_t(std::llround(seconds * double(kTicksPerSecond)));
}

void resetKit() {
    KitState& k = kit();
    Backend* installed = k.backend;
    k = KitState{};
    k.backend = installed;
    resetDrawState();
    resetAudio();
    resizeFramebuffer(k.width, k.height);
    framebuffer().fill(k.background);
    seedRandom(kDefaultSeed);
}

}  // namespace detail

// ---------------------------------------------------------------- frame step

// One frame step, in this order: count it, present the framebuffer, serve a
// requested capture, let 1/60 s pass, pace, poll the input, clear the
// framebuffer to the background. Returns false once close or Escape was seen.
bool frameStep() {
    KitState& k = kit();
    detail::Backend& b = detail::backend();
    const uint64_t step = ++k.frames;
    const Image& frame = detail::framebuffer();
    b.present(frame, step);
    if (k.captureRequested) {
        k.capture = frame;
        k.captureRequested = false;
        k.captureReady = true;
    }
    passTime(kTicksPerStep);
    b.pace();
    k.before = k.now;
    k.now = b.poll(k.before, step);
    detail::framebuffer().fill(k.background);
    if (k.now.quit || k.now.keys[size_t(Key::Escape)]) k.failed = true;
    return !k.failed;
}

// ---------------------------------------------------------------- window

void setWindowTitle(const String& title) {
    kit().title = title;
    detail::backend().setTitle(title);
}

String windowTitle() { return kit().title; }

// Sizes outside 1..8192 are ignored: no framebuffer could hold them.
void setWindowSize(int32_t w, int32_t h) {
    KitState& k = kit();
    if (w <= 0 || h <= 0 || w > kMaxWindowSide || h > kMaxWindowSide) return;
    if (w == k.width && h == k.height) return;
    k.width = w;
    k.height = h;
    detail::resizeFramebuffer(w, h);
    detail::framebuffer().fill(k.background);
    detail::backend().setSize(w, h);
}

int32_t windowWidth() { return kit().width; }
int32_t windowHeight() { return kit().height; }
Point windowCenter() { return Point{kit().width / 2, kit().height / 2}; }

void setBackground(Color color) { kit().background = color; }

void messageBox(const String& text) { detail::backend().messageBox(kit().title, text); }

void sleepMs(int32_t ms) {
    if (ms <= 0) return;
    passTime(int64_t(ms) * kTicksPerMs);
    detail::backend().sleepMs(ms);
}

// Each round sleeps 50 ms and then makes one frame step; the wait ends when
// that step fails or its input shows a key newly pressed.
void waitKey() {
    for (;;) {
        sleepMs(50);
        if (!frameStep()) return;
        if (anyKeyClicked()) return;
    }
}

uint64_t frameCount() { return kit().frames; }

double clockSeconds() { return double(kit().clockTicks) / double(kTicksPerSecond); }

// ---------------------------------------------------------------- capture

void requestCapture() { kit().captureRequested = true; }

bool captureReady() { return kit().captureReady; }

Image takeCapture() {
    KitState& k = kit();
    if (!k.captureReady) return Image();
    k.captureReady = false;
    Image taken = std::move(k.capture);
    k.capture = Image();
    return taken;
}

// ---------------------------------------------------------------- input

bool keyHeld(Key key) { return validKey(key) && kit().now.keys[size_t(key)]; }

bool keyClicked(Key key) {
    return validKey(key) && kit().now.keys[size_t(key)] && !kit().before.keys[size_t(key)];
}

bool anyKeyClicked() {
    for (int k = 0; k < int(Key::Count); ++k)
        if (keyClicked(Key(k))) return true;
    return false;
}

bool mouseLeftClicked() { return kit().now.left && !kit().before.left; }
bool mouseLeftHeld() { return kit().now.left; }
bool mouseRightClicked() { return kit().now.right && !kit().before.right; }
bool mouseRightHeld() { return kit().now.right; }
Point cursorPos() { return kit().now.cursor; }
int32_t mouseWheel() { return kit().now.wheel; }
bool mouseOver(const Rect& r) { return r.contains(kit().now.cursor); }
bool leftClicked(const Rect& r) { return mouseLeftClicked() && mouseOver(r); }

}  // namespace s3d
