// The real window on SDL2: shows the kit's framebuffer 1:1 (or by a whole
// factor on a high-DPI drawable, nearest sampling), paces frame steps to
// exactly 60 per second by a high-resolution clock, and samples the mouse
// and the keys, matched by keycode so that letters follow the layout. The
// window stays hidden until the game sizes it or presents its first frame.
#include "kit/sdl_window.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace s3d::detail {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kStepsPerSecond = 60;
// Behind the schedule by more than this, the pacing starts afresh instead
// of rushing through the missed steps.
constexpr auto kStall = std::chrono::milliseconds(100);

// The kit key for an SDL keycode; Key::Count when the game knows no such key.
Key keyFor(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z) return Key(int(Key::A) + int(code - SDLK_a));
    if (code >= SDLK_F1 && code <= SDLK_F12) return Key(int(Key::F1) + int(code - SDLK_F1));
    switch (code) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    default: return Key::Count;
    }
}

class WindowBackend final : public Backend {
public:
    WindowBackend(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}

    ~WindowBackend() override {
        if (texture_) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
    }

    void setTitle(const String& title) override { SDL_SetWindowTitle(window_, toUtf8(title).c_str()); }

    void setSize(int32_t w, int32_t h) override {
        SDL_SetWindowSize(window_, w, h);
        centre();
        show();
    }

    void present(const Image& frame, uint64_t) override {
        const int w = frame.width(), h = frame.height();
        if (w <= 0 || h <= 0) return;
        if (!shown_) {
            centre();
            show();
        }
        if (!texture_ || w != texW_ || h != texH_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
            if (!texture_) return;
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
            texW_ = w;
            texH_ = h;
        }
        SDL_UpdateTexture(texture_, nullptr, frame.data(), w * int(sizeof(Color)));
        int dw = w, dh = h;
        SDL_GetRendererOutputSize(renderer_, &dw, &dh);
        scale_ = std::max(1, std::min(dw / w, dh / h));
        dest_ = SDL_Rect{(dw - w * scale_) / 2, (dh - h * scale_) / 2, w * scale_, h * scale_};
        drawableW_ = dw;
        drawableH_ = dh;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &dest_);
        SDL_RenderPresent(renderer_);
    }

    // Waits for the next 1/60 s deadline counted from the last fresh start,
    // so that rounding never drifts.
    void pace() override {
        const auto now = Clock::now();
        if (!started_) {
            restart(now);
            return;
        }
        ++paced_;
        const auto deadline = base_ + std::chrono::nanoseconds(paced_ * 1'000'000'000 / kStepsPerSecond);
        if (now > deadline + kStall) {
            restart(now);
            return;
        }
        if (now < deadline) std::this_thread::sleep_until(deadline);
    }

    InputState poll(const InputState&, uint64_t) override {
        std::array<bool, size_t(Key::Count)> pressed{};
        bool leftPressed = false, rightPressed = false;
        if (!cursorKnown_) {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            held_.cursor = toFramebuffer(x, y);
            cursorKnown_ = true;
        }
        held_.wheel = 0;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: held_.quit = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) held_.quit = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {  // no key stays stuck
                    held_.keys.fill(false);
                    held_.left = held_.right = false;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                const Key k = keyFor(e.key.keysym.sym);
                if (k == Key::Count) break;
                const bool down = e.type == SDL_KEYDOWN;
                held_.keys[size_t(k)] = down;
                if (down) pressed[size_t(k)] = true;
                break;
            }
            case SDL_MOUSEMOTION: held_.cursor = toFramebuffer(e.motion.x, e.motion.y); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                held_.cursor = toFramebuffer(e.button.x, e.button.y);
                if (e.button.button == SDL_BUTTON_LEFT) {
                    held_.left = down;
                    leftPressed |= down;
                } else if (e.button.button == SDL_BUTTON_RIGHT) {
                    held_.right = down;
                    rightPressed |= down;
                }
                break;
            }
            case SDL_MOUSEWHEEL: {
                // SDL counts away from the user as positive; the kit the other way.
                const int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                held_.wheel -= y;
                break;
            }
            default: break;
            }
        }
        // A press released before this step still counts as down for it,
        // so a quick tap is never lost between two samples.
        InputState seen = held_;
        for (size_t i = 0; i < seen.keys.size(); ++i) seen.keys[i] = seen.keys[i] || pressed[i];
        seen.left = seen.left || leftPressed;
        seen.right = seen.right || rightPressed;
        return seen;
    }

    void messageBox(const String& title, const String& text) override {
        // A window not yet shown is no parent: the box stands on its own.
        SDL_Window* parent = shown_ ? window_ : nullptr;
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, toUtf8(title).c_str(), toUtf8(text).c_str(), parent) != 0)
            std::fprintf(stderr, "%s: %s (no dialog: %s)\n", toUtf8(title).c_str(), toUtf8(text).c_str(), SDL_GetError());
        started_ = false;  // the time spent in the dialog is no frame
    }

    void sleepMs(int32_t ms) override {
        SDL_Delay(Uint32(ms));
        started_ = false;  // a sleep is no frame: pace from now on
    }

private:
    void centre() {
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    }

    void show() {
        if (shown_) return;
        SDL_ShowWindow(window_);
        shown_ = true;
    }

    void restart(Clock::time_point now) {
        base_ = now;
        paced_ = 0;
        started_ = true;
    }

    // Window points to framebuffer pixels, through the drawable's scale.
    Point toFramebuffer(int x, int y) const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        const int dw = drawableW_ > 0 ? drawableW_ : ww;
        const int dh = drawableH_ > 0 ? drawableH_ : wh;
        const double px = ww > 0 ? double(x) * dw / ww : x;
        const double py = wh > 0 ? double(y) * dh / wh : y;
        return Point{int32_t(std::floor((px - dest_.x) / scale_)), int32_t(std::floor((py - dest_.y) / scale_))};
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;   // the framebuffer's copy on the renderer
    int texW_ = 0, texH_ = 0;          // its size, pixels
    int scale_ = 1;                    // whole enlargement of the framebuffer
    SDL_Rect dest_{0, 0, 0, 0};        // where it is shown in the drawable, pixels
    int drawableW_ = 0;                // drawable size at the last present, pixels
    int drawableH_ = 0;
    bool started_ = false;             // pacing has a base
    Clock::time_point base_{};         // the pacing's fresh start
    int64_t paced_ = 0;                // steps paced since then
    InputState held_{};                // what is held between polls
    bool cursorKnown_ = false;         // the cursor was read once
    bool shown_ = false;               // the window was shown (it starts hidden)
};

}  // namespace

std::unique_ptr<Backend> makeWindowBackend() {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "tolvane: no window: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::fprintf(stderr, "tolvane: no renderer: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    return std::make_unique<WindowBackend>(window, renderer);
}

}  // namespace s3d::detail
