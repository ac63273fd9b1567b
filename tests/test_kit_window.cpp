// Starts the real windowed program under a virtual X server, checks that its
// window is first seen titled, sized by the game and centred, presses Escape
// and sees it end; without a sound device it says so in one line, and
// without a display it ends with a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool onPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// Runs in the virtual X server: once the server answers, starts the game ($1, its standard error to
// game-err.txt) where ALSA finds no device, watches every 10 ms for the first
// of its windows that can be seen and prints "first TITLE WxH at X,Y" for it,
// prints the geometry once the game has sized it, then presses Escape or
// (with $2 = close) asks the window to close as a window manager's close
// button does, and waits up to 60 s for the program to end. Prints
// "exit N", or "hung".
const char* const kSession = R"sh(
# A loaded machine may start the virtual server late: wait until it answers.
for i in $(seq 1 300); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done
SDL_AUDIODRIVER=alsa AUDIODEV=tolvane-no-such-device "$1" 2> game-err.txt & pid=$!
first=""
for i in $(seq 1 6000); do
  first=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -n 1)
  [ -n "$first" ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.01
done
if [ -n "$first" ]; then
  eval "$(xdotool getwindowgeometry --shell "$first")"
  echo "first $(xdotool getwindowname "$first") ${WIDTH}x${HEIGHT} at $X,$Y"
fi
win=$(timeout 60 xdotool search --sync --name '^Tolvane$' | head -n 1)
if [ -z "$win" ]; then echo "no window"; kill $pid; exit 0; fi
for i in $(seq 1 100); do
  geo=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
  [ "$geo" = "720x576" ] && break
  sleep 0.1
done
echo "geometry $geo"
if [ "$2" = close ]; then
  /usr/bin/python3 - "$win" <<'PY'
import sys
from Xlib import X, display, protocol
d = display.Display()
w = d.create_resource_object('window', int(sys.argv[1]))
ev = protocol.event.ClientMessage(window=w, client_type=d.intern_atom('WM_PROTOCOLS'),
                                  data=(32, [d.intern_atom('WM_DELETE_WINDOW'), X.CurrentTime, 0, 0, 0]))
w.send_event(ev, event_mask=0)
d.flush()
PY
else
  timeout 10 xdotool windowfocus --sync "$win"
  xdotool key Escape
fi
for i in $(seq 1 600); do
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
if kill -0 $pid 2>/dev/null; then echo "hung"; kill -9 $pid; exit 0; fi
wait $pid
echo "exit $?"
)sh";

// What one session (see kSession) printed, and what the game wrote to its standard error.
struct Session {
    std::string log;
    std::string gameErrors;
};

// One session with `action` "escape" or "close", on a 1280 x 1024 screen.
Session session(const std::string& action) {
    const fs::path dir = fs::temp_directory_path() / ("tolvane_window_" + action + "_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "session.sh", out = dir / "out.txt";
    std::ofstream(script) << kSession;
    // Tests may run in parallel: each searches a free display from its own start.
    const std::string display = std::to_string(100 + (::getpid() % 400) * 2);
    const std::string cmd = "cd '" + dir.string() + "' && timeout 200 xvfb-run -a -n " + display +
                            " -s '-screen 0 1280x1024x24' bash '" +
                            script.string() + "' '" TOLVANE_BUILD_DIR "/tolvane' " + action + " > '" + out.string() +
                            "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::stringstream text, errors;
    text << std::ifstream(out).rdbuf();
    errors << std::ifstream(dir / "game-err.txt").rdbuf();
    fs::remove_all(dir);
    return Session{text.str() + (WIFEXITED(rc) && WEXITSTATUS(rc) == 0 ? "" : "\nsession failed"), errors.str()};
}

}  // namespace

TEST(KitWindowProgram, OpensTitledSizedWindowAndEndsOnEscape) {
    if (!onPath("xvfb-run") || !onPath("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    const Session s = session("escape");
    const std::string& log = s.log;
    EXPECT_EQ(log.find("session failed"), std::string::npos) << log;
    // Never seen before the game has sized it: centred on the screen from the start.
    EXPECT_NE(log.find("first Tolvane 720x576 at 280,224\n"), std::string::npos) << log;
    EXPECT_NE(log.find("geometry 720x576"), std::string::npos) << log;
    EXPECT_NE(log.find("exit 0"), std::string::npos) << log;
    EXPECT_EQ(s.gameErrors, "tolvane: no sound device; running silent\n");
}

TEST(KitWindowProgram, EndsOnTheCloseButton) {
    if (!onPath("xvfb-run") || !onPath("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    if (std::system("/usr/bin/python3 -c 'import Xlib' > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3-xlib is not installed";
    const std::string log = session("close").log;
    EXPECT_EQ(log.find("session failed"), std::string::npos) << log;
    EXPECT_NE(log.find("exit 0"), std::string::npos) << log;
}

TEST(KitWindowProgram, WithoutADisplayEndsWithItsMessage) {
    // SDL would otherwise fall back to a window nobody sees and the game would run on unseen.
    const fs::path dir = fs::temp_directory_path() / ("tolvane_window_nodisplay_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string cmd = "cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 '" +
                            TOLVANE_BUILD_DIR "/tolvane' > /dev/null 2> err.txt";
    const int rc = std::system(cmd.c_str());
    std::stringstream errors;
    errors << std::ifstream(dir / "err.txt").rdbuf();
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 1) << errors.str();
    EXPECT_NE(errors.str().find("tolvane: no display to open the window on\n"), std::string::npos) << errors.str();
}
