// The kit's sound: decoding WAV (our own reader) and MP3 (libmpg123) into
// 44100 Hz 16-bit stereo in memory, the Sound handles, the named sound
// assets, and the small mixer that every sound plays through, on the audio
// device's thread or, without a device, on the kit's clock. A sound decodes
// on a thread of its own, started when it is made; whatever first needs its
// samples or its length waits for that sound alone.
#include "kit/internal.hpp"

#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace s3d {

namespace {

constexpr int kRate = 44100;                          // mixing rate, frames per second
constexpr size_t kMaxFrames = size_t(kRate) * 60 * 30;  // longest sound kept: 30 minutes
constexpr int kMinSourceRate = 1000;                  // Hz; slower files are refused
constexpr int kMaxSourceRate = 768000;                // Hz; faster files are refused

// Seconds to a whole number of mixing frames; negative or NaN gives 0.
size_t secondsToFrames(double seconds) {
    if (!(seconds > 0.0)) return 0;
    return size_t(std::llround(std::min(seconds, 1.0e6) * kRate));
}

std::string fmt(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

int16_t toPcm16(float v) {
    if (!(v == v)) return 0;  // NaN
    const float s = std::round(v * 32768.0f);
    return int16_t(std::clamp(s, -32768.0f, 32767.0f));
}

// A decoded sound at its own rate: frame i's two channels, each -1..1.
struct Source {
    size_t frames = 0;
    int rate = 0;
    std::function<void(size_t, float&, float&)> frame;
};

// Converts a source to the mixing rate by linear interpolation; an exact
// copy when the rates agree. Empty when it would be too long.
std::vector<int16_t> toMixRate(const Source& src) {
    std::vector<int16_t> out;
    if (src.frames == 0 || src.rate <= 0) return out;
    const double ratio = double(src.rate) / kRate;  // source frames per output frame
    const size_t n = src.rate == kRate ? src.frames
                                       : size_t(std::llround(double(src.frames) / ratio));
    if (n == 0 || n > kMaxFrames) return out;
    out.resize(n * 2);
    for (size_t j = 0; j < n; ++j) {
        float l = 0, r = 0;
        if (src.rate == kRate) {
            src.frame(j, l, r);
        } else {
            const double p = double(j) * ratio;
            const size_t i = std::min(size_t(p), src.frames - 1);
            const float f = float(p - double(i));
            src.frame(i, l, r);
            if (f > 0.0f && i + 1 < src.frames) {
                float l2 = 0, r2 = 0;
                src.frame(i + 1, l2, r2);
                l += (l2 - l) * f;
                r += (r2 - r) * f;
            }
        }
        out[2 * j] = toPcm16(l);
        out[2 * j + 1] = toPcm16(r);
    }
    return out;
}

uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

// RIFF WAVE: PCM 8 (unsigned), 16, 24, 32 bit or 32-bit float, one or two
// channels. Chunk sizes are trusted only as far as the bytes reach.
std::vector<int16_t> decodeWav(const uint8_t* d, size_t n) {
    uint32_t tag = 0, channels = 0, rate = 0, bits = 0;
    bool haveFmt = false;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t at = 12;
    while (at + 8 <= n) {
        const uint8_t* id = d + at;
        const size_t declared = le32(d + at + 4);
        const size_t size = std::min(declared, n - at - 8);
        const uint8_t* body = d + at + 8;
        if (std::memcmp(id, "fmt ", 4) == 0 && size >= 16) {
            tag = le16(body);
            channels = le16(body + 2);
            rate = le32(body + 4);
            bits = le16(body + 14);
            if (tag == 0xFFFE && size >= 26) tag = le16(body + 24);  // extensible: the sub-format
            haveFmt = true;
        } else if (std::memcmp(id, "data", 4) == 0 && !data) {
            data = body;
            dataSize = size;
        }
        at += 8 + declared + (declared & 1);
    }
    if (!haveFmt || !data || channels < 1 || channels > 2) return {};
    if (rate < uint32_t(kMinSourceRate) || rate > uint32_t(kMaxSourceRate)) return {};
    const bool pcm = tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = tag == 3 && bits == 32;
    if (!pcm && !flt) return {};
    const size_t bytes = bits / 8;
    const size_t frameSize = bytes * channels;
    Source src;
    src.frames = dataSize / frameSize;
    src.rate = int(rate);
    if (double(src.frames) * kRate / rate > double(kMaxFrames)) return {};
    if (pcm && bits == 16 && rate == uint32_t(kRate)) {
        // Already at the mixing rate and width: the samples as they are.
        if (src.frames == 0) return {};
        std::vector<int16_t> out(src.frames * 2);
        for (size_t i = 0; i < src.frames; ++i) {
            const uint8_t* p = data + i * frameSize;
            out[2 * i] = int16_t(le16(p));
            out[2 * i + 1] = int16_t(le16(channels == 2 ? p + 2 : p));
        }
        return out;
    }
    auto sample = [=](const uint8_t* p) -> float {
        if (flt) {
            uint32_t u = le32(p);
            float f;
            std::memcpy(&f, &u, 4);
            return f;
        }
        switch (bytes) {
        case 1: return (float(p[0]) - 128.0f) / 128.0f;
        case 2: return float(int16_t(le16(p))) / 32768.0f;
        case 3: return float(int32_t((le16(p) | uint32_t(p[2]) << 16) << 8) >> 8) / 8388608.0f;
        default: return float(double(int32_t(le32(p))) / 2147483648.0);
        }
    };
    src.frame = [=](size_t i, float& l, float& r) {
        const uint8_t* p = data + i * frameSize;
        l = sample(p);
        r = channels == 2 ? sample(p + bytes) : l;
    };
    return toMixRate(src);
}

// mpg123 reads the file from memory through these.
struct MemoryFile {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

ssize_t memRead(void* handle, void* buf, size_t count) {
    auto* m = static_cast<MemoryFile*>(handle);
    const size_t k = std::min(count, m->size - m->pos);
    std::memcpy(buf, m->data + m->pos, k);
    m->pos += k;
    return ssize_t(k);
}

off_t memSeek(void* handle, off_t offset, int whence) {
    auto* m = static_cast<MemoryFile*>(handle);
    off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(m->pos) : off_t(m->size);
    const off_t to = base + offset;
    if (to < 0 || to > off_t(m->size)) return -1;
    m->pos = size_t(to);
    return to;
}

std::vector<int16_t> decodeMp3(const uint8_t* d, size_t n) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return {};
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO, 0.0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) mpg123_format(mh, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    MemoryFile file{d, n, 0};
    std::vector<int16_t> pcm;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_replace_reader_handle(mh, memRead, memSeek, nullptr) == MPG123_OK &&
        mpg123_open_handle(mh, &file) == MPG123_OK &&
        mpg123_getformat(mh, &rate, &channels, &encoding) == MPG123_OK && channels == 2) {
        const long firstRate = rate;
        unsigned char buf[32768];
        const size_t maxSamples = 2 * size_t(double(kMaxFrames) * double(rate) / kRate + 1.0);
        // The stream's own idea of its length, when it has one, saves regrowing.
        const off_t expected = mpg123_length(mh);
        if (expected > 0 && 2 * size_t(expected) <= maxSamples) pcm.reserve(2 * size_t(expected) + sizeof buf / 2);
        for (;;) {
            size_t done = 0;
            const int r = mpg123_read(mh, buf, sizeof buf, &done);
            const size_t old = pcm.size();
            pcm.resize(old + done / 2);
            std::memcpy(pcm.data() + old, buf, (done / 2) * 2);
            if (pcm.size() > maxSamples) { pcm.clear(); break; }
            if (r == MPG123_NEW_FORMAT) {
                // A change of rate or channels in mid-stream ends the sound there.
                if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK ||
                    rate != firstRate || channels != 2)
                    break;
                continue;
            }
            if (r != MPG123_OK) break;  // the end, or damage past which nothing decodes
        }
        rate = firstRate;
    }
    mpg123_close(mh);
    mpg123_delete(mh);
    if (pcm.size() < 2) return {};
    if (rate == kRate) return pcm;
    Source src;
    src.frames = pcm.size() / 2;
    src.rate = int(rate);
    src.frame = [&pcm](size_t i, float& l, float& r) {
        l = float(pcm[2 * i]) / 32768.0f;
        r = float(pcm[2 * i + 1]) / 32768.0f;
    };
    return toMixRate(src);
}

// Picks the decoder by the file's first bytes.
std::vector<int16_t> decode(const uint8_t* d, size_t n) {
    if (!d || n < 4) return {};
    if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WAVE", 4) == 0) return decodeWav(d, n);
    const bool id3 = std::memcmp(d, "ID3", 3) == 0;
    const bool sync = d[0] == 0xFF && (d[1] & 0xE0) == 0xE0;
    if (id3 || sync) return decodeMp3(d, n);
    return {};
}

}  // namespace

namespace {

// A place in the sound log kept for a line whose values come later.
struct LogTicket {
    uint64_t generation = 0;   // the log's clear count when it was taken
    size_t line = SIZE_MAX;    // SIZE_MAX: no line
};

// One sound's decoding on its worker thread: the samples wait here until
// the sound takes them.
struct Decoding {
    std::mutex mutex;
    std::condition_variable finished;
    bool ready = false;            // the worker is done with pcm
    std::vector<int16_t> pcm;      // interleaved L R at 44100 Hz
};

}  // namespace

struct Sound::Impl {
    // One extra playing copy started by playMulti.
    struct Voice {
        double pos = 0.0;    // frames into the sound
        double speed = 1.0;  // frames advanced per output frame
        double gain = 1.0;   // the voice's own volume
    };
    // A loop range asked for by its distance from the end before the length was known.
    struct LoopToEnd {
        double beginSec = 0.0;
        double beforeEndSec = 0.0;
        LogTicket line;            // its "loop" line
    };

    ~Impl();

    String name;                   // archive path or asset name
    std::vector<int16_t> pcm;      // interleaved L R at 44100 Hz
    size_t frames = 0;             // length in frames
    double maxSpeed = 2.0;         // highest voice speed
    double volume = 1.0;           // the sound's own volume
    bool playing = false;          // the main voice sounds
    size_t pos = 0;                // main voice position in frames
    bool loop = false;
    size_t loopBegin = 0, loopEnd = 0;  // frames; the main voice jumps from end to begin
    double gain = 1.0;             // current fade factor
    double fadeFrom = 1.0, fadeTo = 1.0;
    size_t fadeLen = 0, fadePos = 0;    // frames of the running fade (0: none)
    bool stopping = false;         // the running fade ends in a stop
    std::vector<Voice> voices;
    // Until the decoded samples are taken (the fields above describe an
    // empty sound meanwhile, and nothing can play it):
    std::shared_ptr<Decoding> decoding;  // nullptr once taken
    std::thread worker;                  // the decoding thread; joined when the sound goes
    bool loopAtLoad = false;             // loop whole, as asked at construction
    LogTicket loadLine;                  // the "load" line, completed with the length
    std::vector<LoopToEnd> loopsToEnd;   // in the order asked

    bool sounding() const { return playing || !voices.empty(); }
    void startFade(double to, size_t len) {
        fadeFrom = gain;
        fadeTo = to;
        fadeLen = len;
        fadePos = 0;
        if (len == 0) gain = to;
    }
    void halt() {  // stops every voice and rewinds
        playing = false;
        pos = 0;
        voices.clear();
        gain = 1.0;
        fadeLen = 0;
        stopping = false;
    }
};

namespace {

// Everything the device thread and the game thread share, behind one mutex.
struct AudioState {
    std::mutex mutex;
    std::vector<std::weak_ptr<Sound::Impl>> sounds;  // every live sound, oldest first
    double level = 1.0;                              // global level
    double carry = 0.0;                              // frames owed by audioAdvance
};

AudioState& audio() {
    static AudioState s;
    return s;
}

// The sound log, behind its own mutex (taken after the audio one, never
// before). A line kept for values that come later holds back the file
// from that line on, so the file's order is the log's.
struct SoundLogState {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::set<size_t> waiting;    // lines whose values are still to come
    size_t written = 0;          // lines written to the file so far
    uint64_t generation = 0;     // counts clears; a ticket of an older one finds no line
    FILE* file = nullptr;
};

SoundLogState& soundLogState() {
    static SoundLogState s;
    return s;
}

std::string logPrefix(const String& name, const std::string& op) {
    return std::to_string(frameCount()) + " " + toUtf8(name) + " " + op;
}

// Writes the lines that are complete and not yet written (the log's mutex held).
void writeReadyLines(SoundLogState& g) {
    while (g.written < g.lines.size() && g.waiting.count(g.written) == 0) {
        if (g.file) std::fprintf(g.file, "%s\n", g.lines[g.written].c_str());
        ++g.written;
    }
    if (g.file) std::fflush(g.file);
}

// Keeps the next line of the log for `name`'s `op`; its values follow with completeLog.
LogTicket reserveLog(const String& name, const std::string& op) {
    std::string line = logPrefix(name, op);
    SoundLogState& g = soundLogState();
    std::lock_guard lock(g.mutex);
    g.waiting.insert(g.lines.size());
    g.lines.push_back(std::move(line));
    return LogTicket{g.generation, g.lines.size() - 1};
}

void completeLog(LogTicket& ticket, const std::string& values) {
    if (ticket.line == SIZE_MAX) return;
    SoundLogState& g = soundLogState();
    std::lock_guard lock(g.mutex);
    if (ticket.generation == g.generation && g.waiting.erase(ticket.line) > 0) {
        g.lines[ticket.line] += " " + values;
        writeReadyLines(g);
    }
    ticket = LogTicket{};
}

std::atomic<bool> deviceOpen{false};

const String& emptyName() {
    static const String s;
    return s;
}

std::shared_ptr<Sound::Impl> makeImpl(String name) {
    auto impl = std::make_shared<Sound::Impl>();
    impl->name = std::move(name);
    AudioState& a = audio();
    std::lock_guard lock(a.mutex);
    a.sounds.push_back(impl);
    return impl;
}

// Mixes one sound into out (adding), advancing it by `frames`.
void mixSound(Sound::Impl& s, float* out, int frames, double level) {
    const float k = 1.0f / 32768.0f;
    for (int i = 0; i < frames && s.sounding(); ++i) {
        if (s.playing) {
            const float g = float(level * s.volume * s.gain) * k;
            out[2 * i] += float(s.pcm[2 * s.pos]) * g;
            out[2 * i + 1] += float(s.pcm[2 * s.pos + 1]) * g;
            ++s.pos;
            if (s.loop && s.pos >= s.loopEnd) {
                s.pos = s.loopBegin;
            } else if (s.pos >= s.frames) {
                s.playing = false;
                s.pos = 0;
                if (!s.stopping) {
                    s.gain = 1.0;
                    s.fadeLen = 0;
                }
            }
        }
        if (!s.voices.empty()) {
            const double fade = s.stopping ? s.gain : 1.0;
            bool ended = false;
            for (Sound::Impl::Voice& v : s.voices) {
                if (v.pos >= double(s.frames)) continue;
                const size_t j = size_t(v.pos);
                const float f = float(v.pos - double(j));
                float l = s.pcm[2 * j], r = s.pcm[2 * j + 1];
                if (f > 0.0f && j + 1 < s.frames) {
                    l += (float(s.pcm[2 * j + 2]) - l) * f;
                    r += (float(s.pcm[2 * j + 3]) - r) * f;
                }
                const float g = float(level * s.volume * v.gain * fade) * k;
                out[2 * i] += l * g;
                out[2 * i + 1] += r * g;
                v.pos += v.speed;
                if (v.pos >= double(s.frames)) ended = true;
            }
            if (ended)
                std::erase_if(s.voices, [&](const Sound::Impl::Voice& v) { return v.pos >= double(s.frames); });
        }
        if (s.fadeLen > 0) {
            ++s.fadePos;
            s.gain = s.fadePos >= s.fadeLen
                         ? s.fadeTo
                         : s.fadeFrom + (s.fadeTo - s.fadeFrom) * double(s.fadePos) / double(s.fadeLen);
            if (s.fadePos >= s.fadeLen) {
                s.fadeLen = 0;
                if (s.stopping) s.halt();
            }
        }
    }
}

std::string loadValues(size_t frames) {
    return frames == 0 ? std::string("empty") : fmt(double(frames) / kRate);
}

// A loop range in seconds, cut to the sound's length; one that is then
// empty is refused and the loop stays as it was.
void applyLoopRange(Sound::Impl& s, double beginSec, double endSec) {
    const size_t b = std::min(secondsToFrames(beginSec), s.frames);
    const size_t e = std::min(secondsToFrames(endSec), s.frames);
    if (e <= b) return;
    s.loop = true;
    s.loopBegin = b;
    s.loopEnd = e;
}

// Puts the decoded samples into the sound (the audio mutex held) and does
// what waited for its length, completing those log lines.
void install(Sound::Impl& s, std::vector<int16_t> pcm) {
    s.frames = pcm.size() / 2;
    s.pcm = std::move(pcm);
    s.loop = s.loopAtLoad && s.frames > 0;
    s.loopBegin = 0;
    s.loopEnd = s.frames;
    completeLog(s.loadLine, loadValues(s.frames));
    const double length = double(s.frames) / kRate;
    for (Sound::Impl::LoopToEnd& l : s.loopsToEnd) {
        const double end = length - l.beforeEndSec;
        applyLoopRange(s, l.beginSec, end);
        completeLog(l.line, fmt(l.beginSec) + " " + fmt(end));
    }
    s.loopsToEnd.clear();
}

// Makes sure the sound holds its decoded samples, waiting for its worker
// if it is not done. Never waits with the audio mutex held, so the mixer
// goes on meanwhile.
void settle(Sound::Impl& s) {
    std::shared_ptr<Decoding> d;
    {
        std::lock_guard lock(audio().mutex);
        d = s.decoding;
    }
    if (!d) return;
    {
        std::unique_lock lock(d->mutex);
        d->finished.wait(lock, [&] { return d->ready; });
    }
    std::lock_guard lock(audio().mutex);
    if (s.decoding != d) return;  // another thread took them meanwhile
    install(s, std::move(d->pcm));
    s.decoding.reset();
}

// Every live sound, settled.
void settleAll() {
    std::vector<std::shared_ptr<Sound::Impl>> live;
    {
        std::lock_guard lock(audio().mutex);
        for (const auto& w : audio().sounds)
            if (auto impl = w.lock()) live.push_back(std::move(impl));
    }
    for (const auto& impl : live) settle(*impl);
}

// While set, sounds made on this thread decode on it (a preload wants its
// sound at once, and a worker would only be waited for).
thread_local bool decodeInPlace = false;

// Runs `change` on the sound under the lock, then logs the operation.
template <class F>
void operate(const std::shared_ptr<Sound::Impl>& impl, const char* op, const std::string& values, F change) {
    if (!impl) return;
    {
        std::lock_guard lock(audio().mutex);
        change(*impl);
    }
    detail::soundLog(impl->name, op, values);
}

// The asset registry lives on the game's thread only.
std::map<String, std::shared_ptr<SoundAssetData>>& assets() {
    static std::map<String, std::shared_ptr<SoundAssetData>> m;
    return m;
}

}  // namespace

// ---------------------------------------------------------------- Sound

// The "load" line keeps its place in the log and gets the length (or
// "empty") once the worker is done.
Sound::Sound(const ArchivedFileReader& file, bool loop, int sampleFormat, double maxSpeed) {
    // Every sample format is kept as 16-bit stereo at the mixing rate.
    (void)sampleFormat;
    impl_ = makeImpl(file.path());
    auto d = std::make_shared<Decoding>();
    {
        std::lock_guard lock(audio().mutex);
        impl_->maxSpeed = maxSpeed > 0.0 ? maxSpeed : 2.0;
        impl_->loopAtLoad = loop;
        impl_->loadLine = reserveLog(impl_->name, "load");
        impl_->decoding = d;
    }
    bool started = false;
    if (file.isOpen() && !decodeInPlace) {
        try {
            // The reader's copy keeps the bytes alive for the worker.
            impl_->worker = std::thread([d, file] {
                std::vector<int16_t> pcm = decode(file.data(), file.size());
                std::lock_guard lock(d->mutex);
                d->pcm = std::move(pcm);
                d->ready = true;
                d->finished.notify_all();
            });
            started = true;
        } catch (const std::system_error&) {
            // No thread to be had: decoded here instead.
        }
    }
    if (!started) {
        {
            std::lock_guard lock(d->mutex);
            if (file.isOpen()) d->pcm = decode(file.data(), file.size());
            d->ready = true;
        }
        settle(*impl_);
    }
}

// A sound that goes before its samples were taken still completes its log
// lines. Nothing else can reach it now, so no lock is needed.
Sound::Impl::~Impl() {
    if (worker.joinable()) worker.join();
    if (decoding) install(*this, std::move(decoding->pcm));
}

bool Sound::isEmpty() const {
    if (!impl_) return true;
    settle(*impl_);
    return impl_->frames == 0;
}

void Sound::play(double fadeSeconds) {
    const size_t n = secondsToFrames(fadeSeconds);
    if (impl_) settle(*impl_);
    operate(impl_, "play", fmt(fadeSeconds), [n](Impl& s) {
        if (s.frames == 0) return;
        if (s.playing && !s.stopping) return;  // keeps going, any fade-in runs on
        if (!s.playing) {
            s.playing = true;
            s.pos = 0;
            s.gain = n > 0 ? 0.0 : 1.0;
        }
        s.stopping = false;
        s.startFade(1.0, n);
    });
}

void Sound::stop(double fadeSeconds) {
    const size_t n = secondsToFrames(fadeSeconds);
    operate(impl_, "stop", fmt(fadeSeconds), [n](Impl& s) {
        if (!s.sounding()) return;
        if (n == 0) {
            s.halt();
            return;
        }
        s.stopping = true;
        s.startFade(0.0, n);
    });
}

bool Sound::isPlaying() const {
    if (!impl_) return false;
    std::lock_guard lock(audio().mutex);
    return impl_->sounding();
}

void Sound::setVolume(double volume) {
    const double v = volume > 0.0 ? volume : 0.0;  // negative and NaN give silence
    operate(impl_, "volume", fmt(v), [v](Impl& s) { s.volume = v; });
}

double Sound::volume() const {
    if (!impl_) return 0.0;
    std::lock_guard lock(audio().mutex);
    return impl_->volume;
}

double Sound::lengthSec() const {
    if (!impl_) return 0.0;
    settle(*impl_);
    return double(impl_->frames) / kRate;
}

void Sound::setLoop(bool loop) {
    if (impl_) settle(*impl_);
    operate(impl_, "loop", loop ? "0 " + fmt(lengthSec()) : std::string("off"), [loop](Impl& s) {
        s.loop = loop && s.frames > 0;
        s.loopBegin = 0;
        s.loopEnd = s.frames;
    });
}

// A range that is empty once cut to the sound's length is refused: the
// loop stays as it was.
void Sound::setLoopRange(double beginSec, double endSec) {
    if (impl_) settle(*impl_);
    operate(impl_, "loop", fmt(beginSec) + " " + fmt(endSec),
            [=](Impl& s) { applyLoopRange(s, beginSec, endSec); });
}

// As setLoopRange(beginSec, lengthSec() - beforeEndSec), but a sound still
// decoding takes it, and writes its log line, once its length is known,
// so that the caller does not wait for it.
void Sound::setLoopRangeToEnd(double beginSec, double beforeEndSec) {
    if (!impl_) return;
    {
        std::lock_guard lock(audio().mutex);
        if (impl_->decoding) {
            impl_->loopsToEnd.push_back(Impl::LoopToEnd{beginSec, beforeEndSec, reserveLog(impl_->name, "loop")});
            return;
        }
    }
    setLoopRange(beginSec, lengthSec() - beforeEndSec);
}

// The voice plays once from the start at gain volume x the sound's volume;
// its speed is cut to the sound's highest speed, and one that is not
// positive starts no voice.
void Sound::playMulti(double volume, double speed) {
    if (impl_) settle(*impl_);
    operate(impl_, "voice", fmt(volume) + " " + fmt(speed), [=](Impl& s) {
        if (s.frames == 0 || !(speed > 0.0)) return;
        s.voices.push_back(Impl::Voice{0.0, std::min(speed, s.maxSpeed), volume > 0.0 ? volume : 0.0});
    });
}

const String& Sound::name() const { return impl_ ? impl_->name : emptyName(); }

void Sound::setName(const String& name) {
    if (!impl_) return;
    std::lock_guard lock(audio().mutex);
    impl_->name = name;
}

// ---------------------------------------------------------------- global level

void setGlobalAudioLevel(double level) {
    if (level != level) return;  // NaN
    const double v = std::clamp(level, 0.0, 1.0);
    {
        std::lock_guard lock(audio().mutex);
        audio().level = v;
    }
    detail::soundLog(u"global", "level", fmt(v));
}

double globalAudioLevel() {
    std::lock_guard lock(audio().mutex);
    return audio().level;
}

// ---------------------------------------------------------------- assets

// An unknown name, or a record whose callback left no sound at all, gives an
// empty sound of that name, so that what the game does with it is logged.
SoundAsset::SoundAsset(const String& name) {
    auto it = assets().find(name);
    if (it == assets().end()) {
        static_cast<Sound&>(*this) = Sound(ArchivedFileReader(name, nullptr));
        return;
    }
    std::shared_ptr<SoundAssetData> record = it->second;  // survives an unregistering callback
    if (record->sound.isEmpty() && record->onPreload) {
        const bool outer = decodeInPlace;
        decodeInPlace = true;
        const bool ok = record->onPreload(*record);
        decodeInPlace = outer;
        if (ok && !record->sound.isEmpty()) record->sound.setName(name);
    }
    if (record->sound.name().empty() && record->sound.isEmpty())
        record->sound = Sound(ArchivedFileReader(name, nullptr));
    static_cast<Sound&>(*this) = record->sound;
}

bool SoundAsset::Register(const String& name, const SoundAssetData& data) {
    if (assets().count(name)) return false;
    auto record = std::make_shared<SoundAssetData>(data);
    assets()[name] = record;
    if (record->loadImmediately) (void)SoundAsset(name);
    return true;
}

bool SoundAsset::IsRegistered(const String& name) { return assets().count(name) > 0; }

void SoundAsset::UnregisterAll() {
    auto old = std::move(assets());
    assets().clear();
}

// ---------------------------------------------------------------- seams

namespace detail {

void audioMix(float* out, int frames) {
    if (!out || frames <= 0) return;
    std::fill(out, out + size_t(frames) * 2, 0.0f);
    AudioState& a = audio();
    std::lock_guard lock(a.mutex);
    bool expired = false;
    for (const auto& w : a.sounds) {
        if (auto s = w.lock()) {
            mixSound(*s, out, frames, a.level);
        } else {
            expired = true;
        }
    }
    if (expired) std::erase_if(a.sounds, [](const auto& w) { return w.expired(); });
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void audioAdvance(double seconds) {
    if (!(seconds > 0.0) || deviceOpen.load()) return;
    size_t n = 0;
    {
        std::lock_guard lock(audio().mutex);
        const double want = audio().carry + std::min(seconds, 1.0e6) * kRate;
        n = size_t(std::llround(want));
        audio().carry = want - double(n);
    }
    static thread_local std::vector<float> scratch(2 * 4096);
    while (n > 0) {
        const int k = int(std::min<size_t>(n, 4096));
        audioMix(scratch.data(), k);
        n -= size_t(k);
    }
}

bool audioHasDevice() { return deviceOpen.load(); }

void audioSetDeviceOpen(bool open) { deviceOpen.store(open); }

std::vector<SoundState> soundStates() {
    settleAll();
    std::vector<SoundState> states;
    AudioState& a = audio();
    std::lock_guard lock(a.mutex);
    for (const auto& w : a.sounds) {
        auto s = w.lock();
        if (!s) continue;
        SoundState st;
        st.name = s->name;
        st.playing = s->sounding();
        st.volume = s->volume;
        st.fadeGain = s->gain;
        st.positionSec = double(s->pos) / kRate;
        st.lengthSec = double(s->frames) / kRate;
        st.loop = s->loop;
        st.loopBeginSec = double(s->loopBegin) / kRate;
        st.loopEndSec = double(s->loopEnd) / kRate;
        st.voices = int(s->voices.size());
        states.push_back(std::move(st));
    }
    return states;
}

void resetAudio() {
    {
        AudioState& a = audio();
        std::lock_guard lock(a.mutex);
        for (const auto& w : a.sounds)
            if (auto s = w.lock()) s->halt();
        a.sounds.clear();
        a.level = 1.0;
        a.carry = 0.0;
    }
    clearSoundLog();
    SoundAsset::UnregisterAll();
}

void soundLog(const String& name, const std::string& op, const std::string& values) {
    std::string line = logPrefix(name, op) + " " + values;
    SoundLogState& g = soundLogState();
    std::lock_guard lock(g.mutex);
    g.lines.push_back(std::move(line));
    writeReadyLines(g);
}

// Closing writes what is left, lines still waiting as they stand; a new
// file takes the lines that come after it was opened.
void setSoundLogFile(const std::string& path) {
    SoundLogState& g = soundLogState();
    std::lock_guard lock(g.mutex);
    if (g.file) {
        for (; g.written < g.lines.size(); ++g.written) std::fprintf(g.file, "%s\n", g.lines[g.written].c_str());
        std::fclose(g.file);
    }
    g.file = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
    g.written = g.lines.size();
}

const std::vector<std::string>& soundLogLines() {
    settleAll();
    return soundLogState().lines;
}

void clearSoundLog() {
    SoundLogState& g = soundLogState();
    std::lock_guard lock(g.mutex);
    g.lines.clear();
    g.waiting.clear();
    g.written = 0;
    ++g.generation;
}

}  // namespace detail

}  // namespace s3d
