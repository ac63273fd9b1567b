// Inner seams of the kit, shared by its source files and never included by
// the game: the framebuffer, the input state, the back end (window or
// headless), the audio mixer's clock and the sound log.
#pragma once

#include "s3d.hpp"

#include <array>
#include <string>

namespace s3d::detail {

// ------------------------------------------------------------ framebuffer

Image& framebuffer();                 // the frame being drawn (window size)
void resizeFramebuffer(int32_t w, int32_t h);

// ------------------------------------------------------------ input

struct InputState {
    std::array<bool, size_t(Key::Count)> keys{};  // held this step
    bool left = false;                            // left button held
    bool right = false;
    Point cursor{};
    int32_t wheel = 0;                            // this step only
    bool quit = false;                            // close button (or Escape) seen
};

const InputState& inputNow();
const InputState& inputBefore();

// ------------------------------------------------------------ back end

// What differs between the real window and the headless driver.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void setTitle(const String& title) = 0;
    virtual void setSize(int32_t w, int32_t h) = 0;           // called only when the size changes
    virtual void present(const Image& frame, uint64_t step) = 0;  // shows frame `step` (from 1)
    virtual void pace() = 0;                                  // waits for the next 1/60 s slot
    virtual InputState poll(const InputState& before, uint64_t step) = 0;  // input after step returned
    virtual void messageBox(const String& title, const String& text) = 0;
    virtual void sleepMs(int32_t ms) = 0;                     // the real wait (headless: none)
};

void setBackend(Backend* backend);    // not owned; nullptr: a silent null back end
Backend& backend();

// Resets the kit's global state between runs in one process: window size
// (640 x 480 until the game sets one), title, background, input, clock,
// frame count, capture, sampler, sounds, sound assets, audio level, seed.
void resetKit();

// Per-part resets that resetKit calls.
void resetDrawState();   // sampler back to Linear, framebuffer kept
void resetAudio();       // stops and forgets every sound, unregisters assets, level 1, log cleared

// ------------------------------------------------------------ embedded archive

// Bytes that "/1010" opens; nullptr means the resource is missing. Either
// call makes the next open verify the bytes afresh.
void setEmbeddedArchive(std::shared_ptr<const std::vector<uint8_t>> bytes);
void restoreEmbeddedArchive();   // back to the bytes linked into the program

// The archive format: "S3AF", version, entry table, data, checksum.
struct ArchiveEntry { std::string path; std::vector<uint8_t> bytes; };
std::vector<uint8_t> packArchive(const std::vector<ArchiveEntry>& entries);
// Parses and verifies; false with a reason when damaged.
struct ArchiveIndexEntry { std::string path; size_t offset = 0; size_t size = 0; };
bool parseArchive(const uint8_t* data, size_t size, std::vector<ArchiveIndexEntry>& out, std::string& error);

// ------------------------------------------------------------ plain files

// Writes all n bytes to the descriptor fd, through short writes and
// interruptions; false when the write fails.
bool writeAll(int fd, const uint8_t* p, size_t n);

// ------------------------------------------------------------ audio

// Advances every playing sound by `seconds` of audio when no device pulls
// samples (headless); with a device the callback advances them instead.
void audioAdvance(double seconds);
bool audioHasDevice();
void audioSetDeviceOpen(bool open);   // the device back end: its callback pulls the samples
void audioOpenDevice();     // window build only; silent when no device
void audioCloseDevice();
// Mixes `frames` stereo frames into out (interleaved L R), advancing all sounds.
void audioMix(float* out, int frames);

struct SoundState {
    String name;
    bool playing = false;
    double volume = 0.0;        // the sound's own volume
    double fadeGain = 1.0;      // current fade factor
    double positionSec = 0.0;
    double lengthSec = 0.0;
    bool loop = false;
    double loopBeginSec = 0.0, loopEndSec = 0.0;
    int voices = 0;             // playing extra voices
};
std::vector<SoundState> soundStates();

// One line per sound operation: "STEP NAME OP VALUES".
void soundLog(const String& name, const std::string& op, const std::string& values);
void setSoundLogFile(const std::string& path);     // "" closes
const std::vector<std::string>& soundLogLines();
void clearSoundLog();

// ------------------------------------------------------------ fonts

uint64_t fontRasterCount();   // glyphs rasterised so far (each face, size and glyph once)

// ------------------------------------------------------------ clock

void advanceClock(double seconds);

}  // namespace s3d::detail
