// The headless driver's programming interface: runs the game (or any one
// scene) without a window on a virtual clock, frame step by frame step.
// A hook sees every presented frame and the sound states and sets the
// input that the game's code sees after that step returns.
#pragma once

#include "s3d.hpp"
#include "internal.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace s3d::headless {

using detail::InputState;
using detail::SoundState;

// One scripted input event; `frame` is the step after which it applies.
struct InputEvent {
    enum class Type { Move, Click, Press, Release, KeyDown, KeyHold, Wheel, Close };
    uint64_t frame = 0;
    Type type = Type::Move;
    int32_t x = 0, y = 0;       // Move, Click, Press
    bool right = false;         // Press, Release: right button
    Key key = Key::A;           // KeyDown, KeyHold
    int32_t amount = 0;         // KeyHold: steps held; Wheel: amount
};

// Parses an input script ("FRAME EVENT ARGS" lines, # comments) and appends
// its events to `out`; false with "line N: why" and nothing appended on a bad line.
bool parseInputScript(const std::string& text, std::vector<InputEvent>& out, std::string& error);
// A..Z, F1..F12, Escape, Space, Enter (any letter case) to the kit key.
bool keyFromName(const std::string& name, Key& key);

// What the hook may change for the steps that follow. `step` is the frame
// step that just returned; changes to `state` are what the game sees now.
struct InputControl {
    void moveTo(int32_t x, int32_t y);   // cursor, window pixels
    void setLeft(bool down);             // left button held from now on
    void setRight(bool down);            // right button held from now on
    void setKey(Key key, bool down);     // key held from now on
    void wheel(int32_t amount);          // this step only; positive towards the user
    void click(int32_t x, int32_t y);    // down now, up after the next step
    void pressKey(Key key);              // down now, up after the next step
    void close();                        // this and every later step fail
    InputState state{};                  // input seen after the current step
    struct Pending { uint64_t frame = 0; std::function<void(InputState&)> apply; };
    std::vector<Pending> later;          // queued changes for later steps
    bool closed = false;                 // this and every later step fail
    uint64_t step = 0;                   // the step whose input is being set
};

// What the hook sees after each step has presented.
struct FrameView {
    uint64_t step = 0;                   // the frame step that just presented (from 1)
    const Image& frame;                  // what it presented
    std::vector<SoundState> sounds;      // sound states after it
    InputControl& input;
};

using FrameHook = std::function<void(FrameView&)>;

// How a run is set up; the driver's options map onto these.
struct Options {
    std::optional<std::string> archiveFile;       // archive in place of the embedded one
    bool noArchive = false;                       // as if the resource were missing
    std::string dir;                              // working directory, made when missing ("" keeps it)
    std::vector<InputEvent> script;               // scripted input
    std::vector<std::pair<uint64_t, std::string>> shots;  // step -> PNG file
    uint64_t closeAtFrame = 0;                    // 0: never; else that step and later fail
    uint64_t seed = 20161225;                     // random seed
    std::string soundLogFile;                     // "" for none
    bool printMessages = true;                    // "message: TEXT" on stdout
};

// What a run made.
struct Result {
    bool ran = false;                     // false: the entry was not called (see error)
    std::string error;                    // why it was not
    uint64_t frames = 0;                  // frame steps made
    std::vector<String> messages;         // message boxes shown
    std::vector<std::string> soundLog;    // sound log lines
};

// Runs `entry` (normally Main) under the headless back end: resets the kit,
// applies the options, calls the entry and puts the kit's globals back
// (back end, embedded archive, working directory, sound log file).
Result run(const Options& options, const std::function<void()>& entry, const FrameHook& hook = nullptr);

}  // namespace s3d::headless
