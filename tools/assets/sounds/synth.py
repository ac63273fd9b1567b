"""The small synthesiser behind every sound of the game: instruments, noise
shaping, reverb, delay and a mixer that renders either a plain piece or a
seamless loop. Everything is numpy arrays of floats at 44.1 kHz; a loop is
rendered circularly (note tails, echoes and reverb wrap round to the start),
so its end flows back into its beginning without a seam."""

import functools
import math

import numpy as np

SR = 44100            # sample rate, Hz
LOOP_TAIL = 441       # samples after a loop's period that repeat its start (0.01 s)

_NOTE_STEPS = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}


def note_freq(name):
    """Frequency in Hz of a note name such as "a4", "f#3" or "bb2" (a4 = 440 Hz)."""
    name = name.strip().lower()
    step = _NOTE_STEPS[name[0]]
    i = 1
    while i < len(name) and name[i] in "#b":
        step += 1 if name[i] == "#" else -1
        i += 1
    octave = int(name[i:])
    midi = 12 * (octave + 1) + step
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def seconds(n):
    """Time axis in seconds for n samples."""
    return np.arange(n) / SR


# ------------------------------------------------------------------ envelopes

def ramp_env(n, attack, release, hold=None):
    """Envelope of n samples: a raised-cosine attack (s), a hold of `hold` s
    (default: until the release) and a raised-cosine release (s) to 0."""
    env = np.ones(n)
    a = min(n, max(1, int(attack * SR)))
    env[:a] = 0.5 - 0.5 * np.cos(np.linspace(0, math.pi, a))
    r = min(n, max(1, int(release * SR)))
    start = n - r if hold is None else min(n - r, a + int(hold * SR))
    env[start:start + r] *= 0.5 + 0.5 * np.cos(np.linspace(0, math.pi, r))
    env[start + r:] = 0.0
    return env


def note_off(n, dur, release):
    """Gain of n samples that is 1 until `dur` s and then falls smoothly to 0
    over `release` s (a key let go)."""
    g = np.ones(n)
    s = min(n, int(dur * SR))
    r = max(1, int(release * SR))
    e = min(n, s + r)
    g[s:e] = 0.5 + 0.5 * np.cos(np.linspace(0, math.pi, r))[: e - s]
    g[e:] = 0.0
    return g


def loop_fades(x, overlap):
    """Equal-power fades over the first and last `overlap` samples of x, for a
    sound one overlap longer than a loop: added at the loop's start, its end
    wraps onto its beginning and the two cross-fade without a seam."""
    c = int(overlap)
    ramp = np.sin(np.linspace(0, math.pi / 2, c))
    x = x.copy()
    x[..., :c] *= ramp
    x[..., -c:] *= ramp[::-1]
    return x


# ------------------------------------------------------------------ noise and filters

def rng(seed):
    """A deterministic random generator for one sound."""
    return np.random.default_rng(seed)


def spectral_filter(x, gain_of_hz):
    """Filters x (1-D) circularly through the FFT with a gain per frequency;
    gain_of_hz maps an array of frequencies in Hz to gains."""
    spec = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1.0 / SR)
    return np.fft.irfft(spec * gain_of_hz(f), len(x))


def band(lo, hi, slope=2.0):
    """A soft band-pass gain curve from lo to hi Hz (slope: steepness in poles)."""
    def gain(f):
        f = np.maximum(f, 1e-3)
        g = np.ones_like(f)
        if lo > 0:
            g /= np.sqrt(1.0 + (lo / f) ** (2 * slope))
        if hi > 0:
            g /= np.sqrt(1.0 + (f / hi) ** (2 * slope))
        return g
    return gain


def peak_band(centre, q):
    """A resonant gain curve around `centre` Hz with quality q."""
    def gain(f):
        f = np.maximum(f, 1e-3)
        return 1.0 / np.sqrt(1.0 + (q * (f / centre - centre / f)) ** 2)
    return gain


def noise(n, r, lo=0.0, hi=0.0, slope=2.0):
    """n samples of noise, band-limited to lo..hi Hz (0: open), unit RMS."""
    x = r.standard_normal(n)
    if lo > 0 or hi > 0:
        x = spectral_filter(x, band(lo, hi, slope))
    return x / (np.sqrt(np.mean(x * x)) + 1e-12)


def smooth_random(n, r, rate_hz):
    """A smooth random curve of n samples varying at about rate_hz, mean 0, unit
    RMS; circular, so it loops over its own length."""
    x = r.standard_normal(n)
    x = spectral_filter(x, lambda f: np.exp(-(f / rate_hz) ** 2))
    return x / (np.sqrt(np.mean(x * x)) + 1e-12)


def lowpass(x, hz):
    """A gentle one-pole-like low-pass done through the FFT (zero-padded, so
    not circular)."""
    n = len(x)
    pad = np.concatenate([x, np.zeros(min(n, SR // 2))])
    y = spectral_filter(pad, lambda f: 1.0 / np.sqrt(1.0 + (f / hz) ** 2))
    return y[:n]


# ------------------------------------------------------------------ instruments
# Each instrument returns a mono note (1-D array) that starts at its onset and
# holds its own tail; `dur` is the held length in seconds, `vel` 0..1.

@functools.lru_cache(maxsize=512)
def _partials(freq, n, spec):
    """Sum of decaying sine partials: spec is a tuple of (ratio, amp, decay_s);
    each partial is computed only until it has died away (9 decay times)."""
    t = seconds(n)
    out = np.zeros(n)
    for ratio, amp, decay in spec:
        f = freq * ratio
        if f >= SR * 0.45:
            continue
        m = min(n, int(9.0 * decay * SR))
        tm = t[:m]
        out[:m] += amp * np.sin(2 * math.pi * f * tm + ratio) * np.exp(-tm / decay)
    return out


def piano(freq, dur, vel=0.7):
    """A soft felt piano: decaying harmonics, brighter when struck harder."""
    tail = 0.5
    n = int((min(dur, 4.0) + tail) * SR)
    low = (freq / 261.6) ** 0.35
    vel = round(vel * 40) / 40.0   # a little coarser, so repeated notes share their render
    bright = 0.35 + 0.65 * vel
    spec = []
    for k in range(1, 9):
        amp = bright ** (k - 1) / k ** 1.4
        decay = 2.6 / (low * (0.6 + 0.55 * k))
        spec.append((k * (1.0 + 0.0004 * k * k), amp, decay))
    x = _partials(round(freq, 3), n, tuple(spec)).copy()
    x *= ramp_env(n, 0.004, 0.02)
    x *= note_off(n, dur, 0.35)
    return vel * x


def music_box(freq, dur=0.0, vel=0.7):
    """A music-box tine: a clean fundamental, its octave, a bright inharmonic
    cantilever mode and a tiny pluck."""
    n = int(2.6 * SR)
    spec = ((1.0, 1.0, 1.1), (2.0, 0.18, 0.45), (6.27, 0.12, 0.05), (3.01, 0.05, 0.2))
    x = _partials(round(freq, 3), n, spec).copy()
    x *= ramp_env(n, 0.0015, 0.3)
    return vel * x


def bell(freq, dur=0.0, vel=0.7, length=3.5):
    """A small glass bell / celesta: soft inharmonic partials with long ring."""
    n = int(length * SR)
    spec = ((1.0, 1.0, 1.6), (2.0, 0.3, 0.7), (2.76, 0.1, 0.3), (5.4, 0.05, 0.1), (4.0, 0.06, 0.3))
    x = _partials(round(freq, 3), n, spec).copy()
    x *= ramp_env(n, 0.003, 0.4)
    return vel * x


def pluck(freq, dur, vel=0.7):
    """A nylon-string pluck: harmonics shaped by the plucking point, the high
    ones dying first."""
    tail = 0.3
    n = int((min(dur, 3.0) + tail) * SR)
    p = 0.18
    spec = []
    for k in range(1, 13):
        amp = abs(math.sin(math.pi * k * p)) / k ** 1.1
        decay = 1.8 / (0.5 + 0.45 * k) * (220.0 / freq) ** 0.25
        spec.append((float(k), amp, decay))
    x = _partials(round(freq, 3), n, tuple(spec)).copy()
    x *= ramp_env(n, 0.002, 0.02)
    x *= note_off(n, dur, 0.25)
    return vel * x


_TABLE_N = 4096


@functools.lru_cache(maxsize=None)
def _table(harmonics):
    """One cycle (+1 guard sample) of a wave made from (k, amp) harmonics."""
    ph = np.arange(_TABLE_N + 1) / _TABLE_N * 2 * math.pi
    return sum(a * np.sin(k * ph) for k, a in harmonics)


def _table_osc(table, phase):
    """Reads a wave table at phases in cycles, with linear interpolation."""
    p = (phase % 1.0) * _TABLE_N
    i = p.astype(np.int64)
    f = p - i
    return table[i] * (1.0 - f) + table[i + 1] * f


def resample_up(x, factor, n):
    """Band-limited upsampling of x by an integer factor to n samples (FFT)."""
    spec = np.fft.rfft(x)
    m = len(x) * factor
    full = np.zeros(m // 2 + 1, dtype=complex)
    full[: len(spec)] = spec
    return np.fft.irfft(full, m)[:n] * factor


def pad_tone(freq, n, r, cutoff=1200.0, detune_cents=7.0, voices=3, drift_hz=0.15):
    """A warm analogue-like pad voice of n samples: detuned band-limited saws
    through a soft low-pass, each with a slow pitch drift. Its highs stay under
    5 kHz, so it is rendered at a quarter of the rate and upsampled."""
    q = 4
    rate = SR / q
    harm = []
    for k in range(1, 24):
        if k * freq > min(cutoff * 5, 5000.0):
            break
        harm.append((k, (1.0 / k) / math.sqrt(1.0 + (k * freq / cutoff) ** 4)))
    table = _table(tuple(harm))
    nq = fast_len(n // q + 2)   # FFT-friendly, for the upsampling
    out = np.zeros(nq)
    t = np.arange(nq) / rate
    for v in range(voices):
        cents = detune_cents * (v - (voices - 1) / 2.0)
        f = freq * 2.0 ** (cents / 1200.0)
        drift = 0.0015 * np.sin(2 * math.pi * drift_hz * (1 + 0.3 * v) * t + r.uniform(0, 6.3))
        phase = r.uniform() + f * t + f * np.cumsum(drift) / rate
        out += _table_osc(table, phase)
    return resample_up(out / voices, q, n)


def soft_lead(freq, dur, vel=0.7):
    """A breathy flute-like lead: sine-rich tone, delayed vibrato, soft attack."""
    tail = 0.25
    n = int((dur + tail) * SR)
    t = seconds(n)
    vib = 0.004 * np.clip((t - 0.35) / 0.4, 0, 1) * np.sin(2 * math.pi * 5.0 * t)
    phase = freq * t + freq * np.cumsum(vib) / SR
    table = _table(((1, 1.0), (2, 0.22), (3, 0.08), (4, 0.03)))
    x = _table_osc(table, phase)
    r = rng(int(freq * 10) + int(dur * 100))
    breath = noise(n, r, freq * 0.8, freq * 4.0) * 0.03
    x = (x + breath) * ramp_env(n, 0.07, 0.02)
    x *= note_off(n, dur, 0.22)
    return vel * x


def bass(freq, dur, vel=0.7):
    """A round soft bass: sine with a little second harmonic."""
    tail = 0.3
    n = int((dur + tail) * SR)
    t = seconds(n)
    x = np.sin(2 * math.pi * freq * t) + 0.18 * np.sin(4 * math.pi * freq * t)
    x *= np.exp(-t / 3.0) * ramp_env(n, 0.02, 0.02)
    x *= note_off(n, dur, 0.25)
    return vel * x


# ------------------------------------------------------------------ space

def reverb_ir(length, rt60, r, damp_hz=5000.0, predelay=0.02, early=True):
    """A stereo impulse response (2 x n): decaying noise whose highs die
    sooner, a pre-delay and a few early reflections; its gain averages 1 from
    150 Hz to 3 kHz, so a send level is the wet level."""
    n = int(length * SR)
    t = seconds(n)
    ir = np.zeros((2, n))
    for c in range(2):
        lo = noise(n, r, 0, 1500.0) * np.exp(-6.9 * t / rt60)
        hi = noise(n, r, 1500.0, damp_hz) * np.exp(-6.9 * t / (rt60 * 0.55))
        x = lo + 0.6 * hi
        x *= ramp_env(n, 0.01, 0.05)
        d = int(predelay * SR)
        x = np.concatenate([np.zeros(d), x[: n - d]])
        if early:
            for _ in range(6):
                k = int(r.uniform(0.004, 0.045) * SR) + d // 2
                x[k] += r.uniform(-1, 1) * 4.0
        # unit gain, on average, across the band where the music lives
        h = np.abs(np.fft.rfft(x)) ** 2
        f = np.fft.rfftfreq(n, 1.0 / SR)
        ir[c] = x / np.sqrt(np.mean(h[(f > 150.0) & (f < 3000.0)]))
    return ir


def fast_len(n):
    """The smallest length >= n whose only prime factors are 2, 3 and 5."""
    best = 1 << (n - 1).bit_length()
    p5 = 1
    while p5 < best:
        p35 = p5
        while p35 < best:
            m = p35
            while m < n:
                m *= 2
            best = min(best, m)
            p35 *= 3
        p5 *= 5
    return best


def convolve(x, ir, circular):
    """Convolves the stereo signal x (2 x n) with the stereo ir, circularly
    over x's length (the tail folded back onto the start) or with the tail
    cut at x's end."""
    n = x.shape[1]
    m = ir.shape[1]
    size = fast_len(n + m)
    out = np.zeros_like(x)
    for c in range(2):
        y = np.fft.irfft(np.fft.rfft(x[c], size) * np.fft.rfft(ir[c], size), size)
        out[c] = y[:n]
        if circular:
            tail = y[n:n + m]
            while len(tail):
                k = min(n, len(tail))
                out[c, :k] += tail[:k]
                tail = tail[k:]
    return out


def echo(x, delay_s, feedback, repeats, circular, pingpong=True):
    """A feedback echo of the stereo signal x: `repeats` repeats `delay_s`
    apart, each `feedback` times the last, alternating sides when pingpong."""
    n = x.shape[1]
    d = int(delay_s * SR)
    out = np.zeros_like(x)
    src = x
    for k in range(1, repeats + 1):
        g = feedback ** k
        shifted = np.roll(src, d * k, axis=1)
        if not circular:
            shifted[:, : min(n, d * k)] = 0.0
        if pingpong and k % 2 == 1:
            shifted = shifted[::-1]
        out += g * shifted
    # the repeats lose their highs a little, like tape
    if n > 64:
        kernel = np.array([0.25, 0.5, 0.25])
        out = np.stack([np.convolve(out[c], kernel, mode="same") for c in range(2)])
    return out


def pan_gains(pan):
    """Constant-power left/right gains for pan -1 (left) .. 1 (right)."""
    a = (pan + 1.0) * math.pi / 4.0
    return math.cos(a), math.sin(a)


# ------------------------------------------------------------------ mixing

class Bus:
    """One instrument's channel: its notes summed in stereo before the gain,
    echo and reverb sends of the mix."""

    def __init__(self, n, gain, rev, dly):
        self.x = np.zeros((2, n))   # stereo sum of the notes
        self.gain = gain            # linear output gain
        self.rev = rev              # reverb send, linear
        self.dly = dly              # echo send, linear


class Mix:
    """Renders a piece of `length` seconds: `loop` wraps every tail round to
    the start (a seamless loop), otherwise tails past the end are dropped."""

    def __init__(self, length, loop, seed=1):
        self.n = int(round(length * SR))
        self.loop = loop
        self.rng = rng(seed)
        self.buses = {}

    def bus(self, name, gain=1.0, rev=0.2, dly=0.0):
        """Makes (or returns) the named bus with its gain and sends."""
        if name not in self.buses:
            self.buses[name] = Bus(self.n, gain, rev, dly)
        return self.buses[name]

    def add(self, name, t, sig, pan=0.0):
        """Adds the mono (n) or stereo (2 x n) `sig` to bus `name` at t seconds."""
        b = self.buses[name]
        if sig.ndim == 1:
            gl, gr = pan_gains(pan)
            sig = np.stack([sig * gl, sig * gr])
        start = int(round(t * SR))
        m = sig.shape[1]
        if self.loop:
            start %= self.n
            pos = 0
            while pos < m:
                s = (start + pos) % self.n
                k = min(m - pos, self.n - s)
                b.x[:, s:s + k] += sig[:, pos:pos + k]
                pos += k
        else:
            if start >= self.n:
                return
            k = min(m, self.n - start)
            b.x[:, start:start + k] += sig[:, :k]

    def render(self, ir, echo_s=0.375, echo_fb=0.35, echo_repeats=4):
        """Sums the buses with their echo and reverb; a loop gets its 0.01 s
        of repeated start appended. Returns a 2 x n float array."""
        dry = np.zeros((2, self.n))
        send_r = np.zeros((2, self.n))
        send_d = np.zeros((2, self.n))
        for b in self.buses.values():
            dry += b.gain * b.x
            send_r += b.gain * b.rev * b.x
            send_d += b.gain * b.dly * b.x
        out = dry
        if np.any(send_d):
            e = echo(send_d, echo_s, echo_fb, echo_repeats, self.loop)
            out = out + e
            send_r = send_r + 0.5 * e
        if np.any(send_r):
            out = out + convolve(send_r, ir, self.loop)
        if self.loop:
            out = np.concatenate([out, out[:, :LOOP_TAIL]], axis=1)
        return out


def normalise(x, peak=0.89):
    """Scales x so that its largest absolute sample is `peak` (below full scale)."""
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def fade_edges(x, fade_in=0.002, fade_out=0.01):
    """Short fades at both ends of a one-shot sound so it starts and ends at 0."""
    n = x.shape[-1]
    env = ramp_env(n, fade_in, fade_out)
    return x * env


def to_pcm16(x):
    """Interleaved little-endian 16-bit PCM bytes of the stereo float x."""
    y = np.clip(np.round(x.T * 32767.0), -32767, 32767).astype("<i2")
    return y.tobytes()
