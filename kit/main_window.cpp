// The `tolvane` program: starts SDL, opens the window and the audio device,
// runs the game's Main on this thread and cleans up when it returns.
#include "kit/sdl_window.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "tolvane: SDL could not start: %s\n", SDL_GetError());
        return 1;
    }
    // Without a display SDL falls back to a window nobody can see, and the
    // game would run on unseen: end with a message instead, unless such a
    // driver was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        std::fprintf(stderr, "tolvane: no display to open the window on\n");
        SDL_Quit();
        return 1;
    }
    std::unique_ptr<s3d::detail::Backend> window = s3d::detail::makeWindowBackend();
    if (!window) {
        SDL_Quit();
        return 1;
    }
    s3d::detail::resetKit();
    s3d::detail::setBackend(window.get());
    s3d::detail::audioOpenDevice();  // silent when there is no device

    Main();

    s3d::detail::audioCloseDevice();
    s3d::detail::setBackend(nullptr);
    window.reset();
    SDL_Quit();
    return 0;
}
