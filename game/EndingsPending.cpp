// Stand-ins for the two endings until their own files are in the tree:
// each returns at once, so the week still ends and the title follows.
// A stand-in is left out as soon as the real file is there.
#include "game/Game.hpp"

#if !__has_include("game/TrueEnding.cpp")
void runTrueEnding(Game&) {}
#endif

#if !__has_include("game/BadEndings.cpp")
void runBadEnding(Game&) {}
#endif
