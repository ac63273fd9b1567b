// The audio device of the window build: an SDL output stream at 44100 Hz
// stereo float whose callback pulls samples from the kit's mixer. A machine
// without a device stays silent, says so in one line, and the kit's clock
// advances the sounds.
#include "kit/internal.hpp"

#include <SDL.h>

#include <cstdio>

#include <dlfcn.h>

namespace s3d::detail {

namespace {

SDL_AudioDeviceID device = 0;   // 0: none open
bool subsystemUp = false;       // SDL's audio subsystem was started by us

// Runs on SDL's audio thread; the mixer takes the kit's sound lock itself.
void pull(void*, Uint8* stream, int bytes) {
    audioMix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

// ALSA prints every step of a failed open to standard error by itself. Its
// error handler is set in the same library that SDL loads, so while the
// device is sought those lines are dropped; nullptr gives ALSA's own back.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
void alsaSilent(const char*, int, const char*, int, const char*, ...) {}
void setAlsaErrorHandler(AlsaErrorHandler handler) {
    static void* const alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);  // kept for the run
    if (alsa == nullptr) return;
    using Set = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<Set>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(handler);
}

// Starts SDL's audio and opens the device; false, with SDL's audio shut again, when there is none.
bool openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystemUp = true;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;        // frames per callback: about 23 ms
    want.callback = pull;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device != 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemUp = false;
    return false;
}

}  // namespace

void audioOpenDevice() {
    if (device != 0) return;
    setAlsaErrorHandler(alsaSilent);
    const bool open = openDevice();
    setAlsaErrorHandler(nullptr);
    if (!open) {
        std::fprintf(stderr, "tolvane: no sound device; running silent\n");
        return;
    }
    audioSetDeviceOpen(true);
    SDL_PauseAudioDevice(device, 0);
}

void audioCloseDevice() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);  // waits for a running callback to finish
        device = 0;
        audioSetDeviceOpen(false);
    }
    if (subsystemUp) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp = false;
    }
}

}  // namespace s3d::detail
