// Tolvane's own 2D kit: the one header the game includes.
// It gives the window and its frame step, input, drawing into one RGBA
// framebuffer, images and textures, fonts, sounds, effect groups, the
// embedded asset archive, plain files and random numbers. The libraries
// behind it (SDL2, FreeType, libpng, mpg123) stay inside kit/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace s3d {

// ---------------------------------------------------------------- strings

// Text is UTF-16: one char16_t per code unit.
using String = std::u16string;

String fromUtf8(std::string_view utf8);      // decodes UTF-8 (bad bytes become U+FFFD)
std::string toUtf8(const String& text);      // encodes as UTF-8
String toString(long long value);            // decimal digits, '-' when negative

// ---------------------------------------------------------------- basic types

struct Color {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color() = default;
    constexpr Color(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
};

struct Point {
    int32_t x = 0, y = 0;  // pixels
    constexpr bool operator==(const Point&) const = default;
};

struct Vec2 {
    double x = 0.0, y = 0.0;  // pixels
    constexpr bool operator==(const Vec2&) const = default;
};

// Integer rectangle in window pixels: top-left and size.
struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const Rect&) const = default;
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    Point center() const { return Point{x + w / 2, y + h / 2}; }  // integer halves
};

// Rectangle with double coordinates (text bounds).
struct RectF {
    double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
};

// Base of classes that must not be copied.
class Uncopyable {
protected:
    Uncopyable() = default;
    ~Uncopyable() = default;
public:
    Uncopyable(const Uncopyable&) = delete;
    Uncopyable& operator=(const Uncopyable&) = delete;
};

// ---------------------------------------------------------------- files

// One file taken out of an archive (or off the disk): its bytes and its path.
class ArchivedFileReader {
public:
    ArchivedFileReader() = default;
    ArchivedFileReader(String path, std::shared_ptr<const std::vector<uint8_t>> bytes);
    // size bytes at data, read in place; owner keeps them alive (nullptr: not open)
    ArchivedFileReader(String path, std::shared_ptr<const void> owner, const uint8_t* data, size_t size);
    bool isOpen() const { return owner_ != nullptr; }
    size_t size() const { return size_; }                                 // bytes
    const uint8_t* data() const { return data_; }
    const String& path() const { return path_; }                          // path inside the archive
private:
    String path_;
    std::shared_ptr<const void> owner_;   // keeps the bytes alive
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// The asset archive ("S3AF" format). "/1010" opens the archive embedded in
// the program; any other path opens an archive file on disk. A damaged
// archive is reported as not open. Handles on "/1010" share one index,
// verified at the first open; readers read the bytes in place.
class FileArchive {
public:
    FileArchive() = default;
    explicit FileArchive(const String& path);
    bool isOpen() const { return index_ != nullptr; }
    bool contains(const String& path) const;
    ArchivedFileReader load(const String& path) const;   // not open when missing
    std::vector<String> paths() const;                   // every entry, in archive order
    struct Index;
private:
    std::shared_ptr<const Index> index_;   // nullptr: not open
};

// Reads text from a reader: UTF-8 with or without BOM, UTF-16 LE/BE with
// BOM. Carriage returns are dropped.
class TextReader {
public:
    TextReader() = default;
    explicit TextReader(const ArchivedFileReader& reader);
    bool isOpen() const { return open_; }
    bool readLine(String& line);   // next line without its break; false at the end (line untouched)
    String readAll();              // the rest of the text; "" when not open
private:
    bool open_ = false;
    String text_;
    size_t pos_ = 0;
};

// Plain binary file on disk, read from the start. Only a regular file opens:
// a link, a FIFO, a folder or a device counts as missing.
class BinaryReader {
public:
    explicit BinaryReader(const String& path);
    ~BinaryReader();
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;
    bool isOpen() const { return file_ != nullptr; }
    size_t read(void* dst, size_t n);   // bytes read (0 when not open or at the end)
    void close();
private:
    void* file_ = nullptr;
};

// Plain binary file on disk. Mode 0 creates missing folders and empties the file.
class BinaryWriter {
public:
    explicit BinaryWriter(const String& path, int mode = 0);
    ~BinaryWriter();
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;
    bool isOpen() const { return file_ != nullptr; }
    size_t write(const void* src, size_t n);   // bytes written (0 when not open)
    bool close();                              // flushes to the disk; false when any write failed
private:
    void* file_ = nullptr;
    bool failed_ = false;
};

bool pathExists(const String& path);                     // file or folder on disk
bool replaceFile(const String& from, const String& to);  // atomic rename over `to`
bool removeFile(const String& path);
// Makes the plain file `path` hold exactly these n bytes, crash-safe: a fresh
// temporary beside it is synced and renamed over it (keeping its mode), or,
// where its folder refuses a new file, the file is emptied and written in place.
// False, writing nothing, when `path` exists as anything but a regular file
// this user may write.
bool writeWholeFile(const String& path, const void* data, size_t n);

// ---------------------------------------------------------------- random

void seedRandom(uint64_t seed);                 // reseeds this thread's default generator
int32_t randomInt(int32_t a, int32_t b);        // uniform in [a, b]
double randomDouble(double a, double b);        // a + (b - a) * u, u in [0, 1)

// ---------------------------------------------------------------- window, frame step, time

bool frameStep();                       // presents the frame, refreshes input; false from close/Escape on
void setWindowTitle(const String& title);
String windowTitle();
void setWindowSize(int32_t w, int32_t h);   // client area in pixels; centred when it changes
int32_t windowWidth();
int32_t windowHeight();
Point windowCenter();                   // (W / 2, H / 2)
void setBackground(Color color);        // every frame starts cleared to it
void messageBox(const String& text);    // modal, OK button, caption = window title
void sleepMs(int32_t ms);               // blocks; no frame is presented
void waitKey();                         // frame steps every 50 ms until a key is newly pressed or a step fails
uint64_t frameCount();                  // frame steps made so far
double clockSeconds();                  // the kit's clock: 1/60 s per frame step plus every sleep

// Screen capture of the last presented frame.
void requestCapture();                  // the next frame step captures what it presents
bool captureReady();                    // a captured frame waits to be taken
class Image;
Image takeCapture();                    // takes it (empty image when none is ready)

// ---------------------------------------------------------------- input

enum class Key : int {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Escape, Space, Enter,
    Count
};

bool keyClicked(Key key);        // down now, up in the frame step before
bool keyHeld(Key key);
bool anyKeyClicked();
bool mouseLeftClicked();
bool mouseLeftHeld();
bool mouseRightClicked();
bool mouseRightHeld();
Point cursorPos();               // window pixels
int32_t mouseWheel();            // wheel amount of this frame; positive is towards the user
bool mouseOver(const Rect& r);
bool leftClicked(const Rect& r); // left clicked with the cursor over r

// ---------------------------------------------------------------- drawing

// Every drawing goes into the framebuffer (window size, RGBA) with
// source-over blending:  out = (src * a + dst * (255 - a) + 127) / 255
// per colour channel, a being the source alpha after tinting; the
// framebuffer stays opaque.

enum class Sampler { Linear, Point };   // filtering of scaled textures
Sampler getSampler();
void setSampler(Sampler s);

void fillRect(const Rect& r, Color c);
void frameRect(const Rect& r, double innerThickness, double outerThickness, Color c);  // border inside / outside the edge
void drawLine(Vec2 from, Vec2 to, double thickness, Color c);
// Soft shadow of the circle (center, radius): moved by offset, grown by
// spread, and blurred over blur pixels (a Gaussian falloff).
void drawCircleShadow(Vec2 center, double radius, Vec2 offset, double blur, double spread, Color c);

// A filled polygon; copies share one immutable point list.
class Polygon {
public:
    Polygon() = default;
    Polygon(std::initializer_list<Vec2> pts);
    explicit Polygon(std::vector<Vec2> pts);
    const std::vector<Vec2>& points() const;
    bool isEmpty() const { return !pts_ || pts_->empty(); }
    void draw(Vec2 offset, Color c) const;     // filled, shifted by offset
    bool contains(Vec2 p) const;
    bool mouseOver() const;
    bool leftClicked() const;
private:
    std::shared_ptr<const std::vector<Vec2>> pts_;
};

// ---------------------------------------------------------------- images and textures

// CPU picture of RGBA pixels. Larger than 8192 on a side gives an empty image.
class Image {
public:
    Image() = default;
    Image(int32_t w, int32_t h, Color fill = Color(0, 0, 0, 0));
    explicit Image(const ArchivedFileReader& png);     // decodes a PNG; empty on failure
    int32_t width() const { return w_; }
    int32_t height() const { return h_; }
    bool isEmpty() const { return w_ == 0 || h_ == 0; }
    Color* data() { return px_.data(); }
    const Color* data() const { return px_.data(); }
    Color& at(int32_t x, int32_t y) { return px_[size_t(y) * size_t(w_) + size_t(x)]; }
    const Color& at(int32_t x, int32_t y) const { return px_[size_t(y) * size_t(w_) + size_t(x)]; }
    void fill(Color c);
    void paint(Image& dst, int32_t x, int32_t y, Color tint = Color()) const;  // blends this onto dst, tinted
    Image rotated90() const;                          // clockwise
    Image scaled(int32_t w, int32_t h) const;         // nearest sampling
    bool savePng(const std::string& file) const;
private:
    int32_t w_ = 0, h_ = 0;
    std::vector<Color> px_;
};

class Texture;

// A part of a texture, optionally scaled, ready to draw.
struct TextureRegion {
    std::shared_ptr<const Image> image;   // the texture's pixels
    double x = 0.0, y = 0.0, w = 0.0, h = 0.0;  // source rectangle in texture pixels
    double sx = 1.0, sy = 1.0;                  // drawing scale
    TextureRegion scaled(double fx, double fy) const;
    void draw(Vec2 topLeft, Color tint = Color()) const;
    void drawAt(Vec2 center, Color tint = Color()) const;
};

// GPU-side picture in the original kit; here a shared handle to pixels.
// A missing or undecodable picture gives an empty texture that draws nothing.
class Texture {
public:
    Texture() = default;
    explicit Texture(const ArchivedFileReader& png);
    explicit Texture(const Image& image);
    int32_t width() const { return img_ ? img_->width() : 0; }
    int32_t height() const { return img_ ? img_->height() : 0; }
    bool isEmpty() const { return !img_ || img_->isEmpty(); }
    TextureRegion region(double x, double y, double w, double h) const;
    TextureRegion whole() const;
    TextureRegion scaled(double fx, double fy) const { return whole().scaled(fx, fy); }
    void draw(Vec2 topLeft, Color tint = Color()) const { whole().draw(topLeft, tint); }
    void drawAt(Vec2 center, Color tint = Color()) const { whole().drawAt(center, tint); }
protected:
    std::shared_ptr<Image> img_;
};

// A texture whose pixels can be replaced. The first fill gives its size;
// later fills must have that size (false otherwise, nothing changes).
class DynamicTexture : public Texture {
public:
    DynamicTexture() = default;
    bool fill(const Image& image);
};

// ---------------------------------------------------------------- fonts

// Registers a TrueType/OpenType file from archive memory; its family names
// (every name-table entry, any language) become usable by Font.
bool registerFont(const ArchivedFileReader& file);

// A font of one pixel size and family. Lines are split at "\n"; line k
// (from 0) has its top at k * height() * lineSpacing.
class Font {
public:
    Font() = default;
    Font(int32_t pixelSize, const String& family);
    bool isEmpty() const { return !impl_; }
    int32_t size() const { return size_; }
    int32_t height() const;                                       // line height in pixels
    RectF region(const String& text, double lineSpacing = 1.0) const;  // bounds at (0, 0)
    void draw(const String& text, Vec2 topLeft, Color c, double lineSpacing = 1.0) const;
    void drawCentered(const String& text, Vec2 center, Color c, double lineSpacing = 1.0) const;
    void drawToImage(Image& dst, const String& text, Vec2 topLeft, Color c, double lineSpacing = 1.0) const;
    struct Impl;
private:
    int32_t size_ = 0;
    std::shared_ptr<Impl> impl_;
};

// ---------------------------------------------------------------- sound

// A decoded sound (WAV or MP3). Copies are handles to the same sound.
// An empty sound can be played, stopped and set without effect. It decodes
// on a thread of its own; what needs its samples or length waits for it.
class Sound {
public:
    Sound() = default;
    // loop: loops whole; sampleFormat 0: 16-bit stereo; maxSpeed: highest rate ratio
    explicit Sound(const ArchivedFileReader& file, bool loop = false, int sampleFormat = 0, double maxSpeed = 2.0);
    bool isEmpty() const;
    void play(double fadeSeconds = 0.0);          // from the start, or on from where it plays
    void stop(double fadeSeconds = 0.0);          // fades out, then rewinds
    bool isPlaying() const;
    void setVolume(double volume);                // 0..1 (larger values allowed)
    double volume() const;
    double lengthSec() const;
    void setLoop(bool loop);                      // loop whole length
    void setLoopRange(double beginSec, double endSec);
    // loop from beginSec to beforeEndSec seconds before the end; no wait for the length
    void setLoopRangeToEnd(double beginSec, double beforeEndSec);
    void playMulti(double volume, double speed);  // an extra, overlapping voice
    const String& name() const;                   // archive path or asset name (for the sound log)
    void setName(const String& name);
    struct Impl;
private:
    std::shared_ptr<Impl> impl_;
};

void setGlobalAudioLevel(double level);   // the audio back end's master level, 0..1
double globalAudioLevel();

// The record of a named sound asset.
struct SoundAssetData {
    std::function<bool(SoundAssetData&)> onPreload;   // makes `sound`; run at a lookup while sound is empty
    std::vector<String> tags;
    bool loadImmediately = false;                     // preload at registration
    Sound sound;
};

// A named sound asset: constructing one looks the name up (running the
// preload callback when the record holds no sound) and gives its sound.
class SoundAsset : public Sound {
public:
    explicit SoundAsset(const String& name);
    static bool Register(const String& name, const SoundAssetData& data);
    static bool IsRegistered(const String& name);
    static void UnregisterAll();
};

// ---------------------------------------------------------------- effects

class IEffect : public Uncopyable {
public:
    virtual ~IEffect() = default;
    virtual bool update(double t) = 0;   // t: seconds since added; false ends the effect
};

// Owns added effects and updates them once per call of update().
// t does not advance while paused; an effect older than 10 s is destroyed
// without a call; a paused group destroys a new effect at once.
class Effect {
public:
    Effect() = default;
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;
    void add(IEffect* effect);           // takes ownership
    void update();
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    void clear();
    size_t count() const { return items_.size(); }
private:
    struct Item { std::unique_ptr<IEffect> effect; double age = 0.0; double lastClock = 0.0; };
    std::vector<Item> items_;
    bool paused_ = false;
};

}  // namespace s3d

// The game's entry routine; the kit calls it once after making the window.
void Main();
