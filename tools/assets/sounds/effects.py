"""The game's ten sound effects, each built from shaped noise, decaying
resonances and a small room: a diary page, two soft menu clicks, the trash
can, the heavy shelf, the radio's crash and clunk, the closet's sliding
door, the chime of a new tip and the low, wrong sound of the neighbour.
Every function returns stereo samples (2 x n) at 44.1 kHz."""

import math

import numpy as np

import synth

SR = synth.SR


def _n(sec):
    """Samples in `sec` seconds."""
    return int(sec * SR)


def decay_env(n, start, decay, attack=0.001):
    """0 before `start` s, then a short attack and an exponential decay (s)."""
    t = synth.seconds(n) - start
    env = np.where(t >= 0, np.exp(-np.maximum(t, 0) / decay), 0.0)
    return env * np.clip(t / attack, 0, 1)


def bump(n, centre, width):
    """A smooth bell-shaped swell centred at `centre` s, `width` s wide."""
    t = synth.seconds(n)
    return np.exp(-((t - centre) / width) ** 2)


def sine_drop(n, start, f0, f1, fall, decay):
    """A sine whose pitch falls from f0 to f1 Hz (time constant `fall` s),
    starting at `start` s and dying with `decay` s: a thump."""
    t = np.maximum(synth.seconds(n) - start, 0)
    f = f1 + (f0 - f1) * np.exp(-t / fall)
    phase = 2 * math.pi * np.cumsum(f) / SR
    return np.sin(phase) * decay_env(n, start, decay, 0.002)


def ring(n, start, freq, decay, amp=1.0):
    """A decaying resonance at `freq` Hz struck at `start` s."""
    t = np.maximum(synth.seconds(n) - start, 0)
    return amp * np.sin(2 * math.pi * freq * t) * decay_env(n, start, decay, 0.0005)


def grains(n, r, rate, start, end, lo, hi, fade=None):
    """Sparse random clicks (about `rate` a second) between `start` and `end`
    s, band-limited to lo..hi Hz: crinkling, rustling, debris."""
    x = np.zeros(n)
    t = start
    while t < end:
        t += r.exponential(1.0 / rate)
        i = int(t * SR)
        if i < n:
            amp = r.uniform(0.2, 1.0)
            if fade:
                amp *= math.exp(-(t - start) / fade)
            x[i] += amp * r.choice([-1.0, 1.0])
    y = synth.spectral_filter(np.concatenate([x, np.zeros(_n(0.05))]), synth.band(lo, hi, 2.0))
    return y[:n] / (np.max(np.abs(y)) + 1e-12)


def stereo(x, pan=0.0):
    """A mono signal placed at a fixed pan."""
    gl, gr = synth.pan_gains(pan)
    return np.stack([x * gl, x * gr])


def moving(x, pan0, pan1):
    """A mono signal that moves from pan0 to pan1 over its length."""
    a = (np.linspace(pan0, pan1, len(x)) + 1.0) * math.pi / 4.0
    return np.stack([x * np.cos(a), x * np.sin(a)])


def room(x, r, size=0.4, wet=0.18):
    """Puts a stereo sound into a small room (reverb time `size` s)."""
    ir = synth.reverb_ir(size * 1.3, size, r, damp_hz=6000.0, predelay=0.008)
    return x + wet * synth.convolve(x, ir, circular=False)


def limit(x, threshold_db, amount=0.7):
    """A look-ahead peak limiter for a stereo sound: above `threshold_db`
    (relative to its own peak) the level is pulled down by `amount` (0: none,
    1: flat), so a short, peaky sound carries further at the same peak."""
    n = x.shape[1]
    block = 64
    m = -(-n // block) * block
    a = np.zeros(m)
    a[:n] = np.max(np.abs(x), axis=0)
    peaks = a.reshape(-1, block).max(axis=1)
    # each block sees its neighbours' peaks, so the gain falls before a hit
    peaks = np.maximum(peaks, np.maximum(np.roll(peaks, 1), np.roll(peaks, -1)))
    env = np.repeat(peaks, block)[:n]
    k = 3 * block
    env = np.convolve(env, np.ones(k) / k, mode="same")
    thr = np.max(env) * 10 ** (threshold_db / 20.0)
    gain = np.where(env > thr, (thr / np.maximum(env, 1e-12)) ** amount, 1.0)
    return x * gain


def saturate(x, drive, split_hz=300.0):
    """Rounds off the tops of a noisy sound above `split_hz` (tanh at `drive`
    times that part's peak), leaving the low thump clean: a denser, louder
    crash without a louder peak and without a buzzing bass."""
    low = np.stack([synth.lowpass(c, split_hz) for c in x])
    high = x - low
    ph = np.max(np.abs(high)) + 1e-12
    return low + np.tanh(drive * high / ph) * ph / math.tanh(drive)


def finish(x, fade_out=0.02):
    """Clean edges: the sound starts and ends at silence. A few milliseconds
    of silence lead in, so that an MP3's coding cannot smear the attack back
    onto the very first samples."""
    x = synth.fade_edges(x, 0.001, fade_out)
    return np.concatenate([np.zeros((2, _n(0.004))), x], axis=1)


# ------------------------------------------------------------------ the effects

def paper():
    """A diary page turned over: a fluttering swish, crinkles, and the page
    settling with a soft flap."""
    r = synth.rng(101)
    n = _n(0.75)
    swish = synth.noise(n, r, 1200.0, 9000.0)
    flutter = 1.0 + 0.45 * synth.smooth_random(n, r, 28.0)
    env = 0.8 * bump(n, 0.2, 0.09) + 0.35 * bump(n, 0.34, 0.06)
    x = 0.45 * swish * np.clip(flutter, 0.2, None) * env
    x += 0.35 * grains(n, r, 160.0, 0.06, 0.4, 2500.0, 10000.0) * bump(n, 0.22, 0.12)
    flap = synth.noise(n, r, 180.0, 1400.0) * decay_env(n, 0.43, 0.025, 0.004)
    x += 0.5 * flap
    out = moving(x, -0.35, 0.3)
    return finish(room(out, r, 0.3, 0.12))


def _woody(freq, n, r, decay, brightness):
    """A soft wooden knock: a marimba-like bar with a tiny attack click."""
    t = synth.seconds(n)
    bend = 1.0 + 0.025 * np.exp(-t / 0.008)
    phase = 2 * math.pi * freq * np.cumsum(bend) / SR
    x = np.sin(phase) * np.exp(-t / decay)
    x += brightness * np.sin(3.93 * phase) * np.exp(-t / (decay * 0.22))
    click = synth.noise(n, r, 1500.0, 7000.0) * np.exp(-t / 0.0025)
    x += 0.12 * brightness * click
    return x * synth.ramp_env(n, 0.0015, 0.03)


def button_menu():
    """The menu's choice: a soft, round wooden tock with a faint answer a
    fifth above."""
    r = synth.rng(102)
    n = _n(0.4)
    x = _woody(587.3, n, r, 0.06, 0.35)
    later = _woody(880.0, n, r, 0.045, 0.25)
    d = _n(0.055)
    x[d:] += 0.35 * later[: n - d]
    return finish(room(stereo(x, 0.0), r, 0.25, 0.12))


def button_tip():
    """A tip chosen: a lighter, higher tick."""
    r = synth.rng(103)
    n = _n(0.3)
    x = _woody(987.8, n, r, 0.038, 0.3)
    return finish(limit(room(stereo(x, 0.05), r, 0.22, 0.1), -8.0, 0.5))


def trash_can():
    """The trash can tipping over: a hollow plastic knock, plastic bags
    rustling and a soft puff as it lands."""
    r = synth.rng(104)
    n = _n(0.95)
    body = synth.spectral_filter(np.concatenate([np.eye(1, n, _n(0.02))[0], np.zeros(_n(0.2))]),
                                 synth.peak_band(260.0, 5.0))[:n]
    body /= np.max(np.abs(body))
    knock = 0.7 * body + 0.5 * sine_drop(n, 0.02, 170.0, 95.0, 0.03, 0.07)
    rustle_env = decay_env(n, 0.03, 0.28, 0.02) * np.clip(1.0 + 0.6 * synth.smooth_random(n, r, 14.0), 0.1, None)
    rustle = grains(n, r, 420.0, 0.03, 0.8, 1500.0, 9000.0) * rustle_env
    bag = synth.noise(n, r, 500.0, 3500.0) * rustle_env * 0.25
    puff = synth.noise(n, r, 150.0, 1100.0) * bump(n, 0.2, 0.07) * 0.35
    thud = sine_drop(n, 0.16, 120.0, 70.0, 0.04, 0.09) * 0.5
    x = knock + 0.55 * rustle + bag + puff + thud
    out = stereo(x, 0.1) + 0.25 * moving(rustle, -0.6, 0.6)
    return finish(limit(room(out, r, 0.35, 0.15), -12.0), 0.08)


def shelf_drag():
    """A heavy wooden shelf dragged a little way over the floor: about a
    second of stick-slip scraping with a low groan and rumble."""
    r = synth.rng(105)
    n = _n(1.05)
    # irregular stick-slip pulses, about 25 a second
    slip = np.zeros(n)
    t = 0.0
    pulse_n = _n(0.05)
    pt = synth.seconds(pulse_n)
    pulse = (1 - np.exp(-pt / 0.003)) * np.exp(-pt / 0.018)
    while t < 1.05:
        i = int(t * SR)
        k = min(pulse_n, n - i)
        slip[i:i + k] += r.uniform(0.5, 1.0) * pulse[:k]
        t += r.uniform(0.028, 0.052)
    slip /= np.max(slip)
    scrape = synth.noise(n, r, 140.0, 1600.0) * (0.3 + slip)
    grit = grains(n, r, 220.0, 0.02, 1.0, 2000.0, 7000.0) * 0.25
    groan_f = 96.0 * (1.0 + 0.03 * synth.smooth_random(n, r, 3.0))
    groan = np.zeros(n)
    phase = np.cumsum(groan_f) / SR
    for k in range(1, 9):
        groan += np.sin(2 * math.pi * k * phase) / k ** 1.3
    groan = synth.lowpass(groan, 600.0) * (0.2 + slip) * 0.5
    rumble = synth.noise(n, r, 35.0, 140.0) * 0.4
    env = synth.ramp_env(n, 0.06, 0.22)
    x = (scrape + grit + groan + rumble) * env
    return finish(room(stereo(x, -0.1), r, 0.4, 0.2), 0.05)


def radio_crash():
    """The radio hitting the floor: a dull impact, its plastic case
    cracking, a bounce and small parts skittering away."""
    r = synth.rng(106)
    n = _n(1.4)
    impact = 0.45 * sine_drop(n, 0.0, 95.0, 52.0, 0.05, 0.12)
    burst = synth.noise(n, r, 200.0, 9000.0) * decay_env(n, 0.0, 0.07, 0.001)
    crack = grains(n, r, 900.0, 0.0, 0.14, 1200.0, 9000.0, fade=0.05)
    case = sum(ring(n, 0.0, f, d, a) for f, d, a in
               ((520.0, 0.07, 0.5), (1150.0, 0.05, 0.4), (1930.0, 0.035, 0.3), (3120.0, 0.025, 0.25)))
    bounce = np.zeros(n)
    for at, a in ((0.19, 0.45), (0.31, 0.25), (0.39, 0.12)):
        bounce += a * (sine_drop(n, at, 110.0, 70.0, 0.03, 0.05)
                       + 0.8 * synth.noise(n, r, 300.0, 6000.0) * decay_env(n, at, 0.025))
        bounce += a * sum(ring(n, at, f * r.uniform(0.97, 1.03), 0.03, 0.4) for f in (520.0, 1150.0))
    # small parts skittering: short plastic ticks, each a tiny noisy ring
    debris = np.zeros(n)
    t = 0.03
    while t < 1.0:
        amp = 0.45 * math.exp(-(t - 0.03) / 0.3)
        debris += amp * ring(n, t, r.uniform(1800.0, 5500.0), r.uniform(0.004, 0.012))
        debris += 0.5 * amp * synth.noise(n, r, 2000.0, 9000.0) * decay_env(n, t, 0.004)
        t += r.exponential(0.04)
    rattle = grains(n, r, 150.0, 0.05, 0.7, 1000.0, 6000.0, fade=0.2) * 0.4
    x = impact + burst + 0.8 * crack + case + bounce + debris + rattle
    out = stereo(x, 0.0) + 0.3 * moving(debris + rattle, -0.2, 0.7)
    return finish(saturate(limit(room(out, r, 0.45, 0.22), -20.0, 0.9), 2.5), 0.1)


def radio_clunk():
    """A heavy clunk: a knock, then a short metallic clank."""
    r = synth.rng(107)
    n = _n(0.6)
    knock = 0.6 * sine_drop(n, 0.0, 140.0, 85.0, 0.02, 0.05)
    knock += 0.6 * synth.noise(n, r, 400.0, 5000.0) * decay_env(n, 0.0, 0.012)
    at = 0.07
    clank = sum(ring(n, at, 620.0 * ratio, d, a) for ratio, d, a in
                ((1.0, 0.08, 0.55), (2.32, 0.055, 0.45), (4.25, 0.035, 0.3), (6.63, 0.025, 0.2)))
    clank += 0.6 * synth.noise(n, r, 800.0, 9000.0) * decay_env(n, at, 0.015)
    rattle = grains(n, r, 120.0, at, 0.35, 1500.0, 7000.0, fade=0.08) * 0.25
    x = knock + 0.8 * clank + rattle
    return finish(saturate(limit(room(stereo(x, 0.05), r, 0.35, 0.18), -14.0, 0.7), 1.5), 0.05)


def closet_slide():
    """A closet's sliding door running along its rail, slow at either end,
    and the soft bump of its stop."""
    r = synth.rng(108)
    n = _n(1.3)
    t = synth.seconds(n)
    travel = 1.05
    speed = np.where(t < travel, np.sin(math.pi * np.clip(t / travel, 0, 1)) ** 0.7, 0.0)
    # the rollers: bumps at a rate that follows the speed
    wheel_phase = np.cumsum(4.0 + 10.0 * speed) / SR
    wheel = 0.6 + 0.4 * np.sin(2 * math.pi * wheel_phase) ** 2
    wheel *= 1.0 + 0.3 * synth.smooth_random(n, r, 20.0)
    roll = synth.noise(n, r, 60.0, 520.0) * wheel * speed
    hiss = synth.noise(n, r, 1500.0, 5000.0) * speed ** 2 * 0.12
    rail = synth.noise(n, r, 600.0, 1800.0) * speed * 0.18
    stop_at = travel + 0.02
    thud = sine_drop(n, stop_at, 130.0, 80.0, 0.02, 0.06)
    thud += 0.4 * synth.noise(n, r, 200.0, 1800.0) * decay_env(n, stop_at, 0.02)
    x = roll + hiss + rail + 0.7 * thud
    return finish(limit(room(moving(x, -0.4, 0.3), r, 0.4, 0.18), -12.0), 0.05)


def tip_chime():
    """A new tip: four bright bell notes rising, then a soft shimmer."""
    r = synth.rng(109)
    n = _n(2.0)
    out = np.zeros((2, n))
    for k, (name, at) in enumerate((("g5", 0.0), ("c6", 0.08), ("e6", 0.16), ("g6", 0.26))):
        b = synth.bell(synth.note_freq(name), 0, 0.8 - 0.08 * k, length=1.6)
        m = min(len(b), n - _n(at))
        out[:, _n(at):_n(at) + m] += stereo(b[:m], -0.45 + 0.3 * k)
    ir = synth.reverb_ir(1.6, 1.3, r, damp_hz=7000.0, predelay=0.02)
    out = out + 0.35 * synth.convolve(out, ir, circular=False)
    return finish(out, 0.4)


def neighbour():
    """The neighbour appearing: two low tones a tritone apart that beat
    against each other and sag downwards, with a thin, sour glassy whine
    above them; it swells in and sinks away."""
    r = synth.rng(110)
    n = _n(2.4)
    t = synth.seconds(n)
    sag = 2.0 ** (-1.6 * np.clip(t / 2.4, 0, 1) / 12.0)
    wobble = 1.0 + 0.006 * np.sin(2 * math.pi * 3.7 * t) * np.clip(t / 0.8, 0, 1)
    low = np.zeros(n)
    for f0 in (65.41, 92.5):
        for det in (-0.7, 0.7):
            phase = np.cumsum((f0 + det) * sag * wobble) / SR
            for k in range(1, 10):
                low += np.sin(2 * math.pi * k * phase + k) / k ** 1.1
    low = synth.lowpass(low, 380.0)
    low = np.tanh(1.6 * low / np.max(np.abs(low)))
    whine = (np.sin(2 * math.pi * 1244.5 * sag * t) + np.sin(2 * math.pi * 1318.5 * sag * t)) * 0.06
    whine *= np.clip((t - 0.3) / 0.9, 0, 1)
    breath = synth.noise(n, r, 80.0, 600.0) * 0.12
    env = np.clip(t / 0.55, 0, 1) ** 1.5 * np.exp(-np.maximum(t - 0.6, 0) / 0.9)
    x = (low + whine + breath) * env
    out = np.stack([x, np.roll(x, _n(0.012))])   # a little width from a tiny offset
    return finish(room(out, r, 0.9, 0.3), 0.3)
