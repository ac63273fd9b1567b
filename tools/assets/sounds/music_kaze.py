"""The music under both cut-scene endings: a cold wind with a soft pad. The
wind is noise shaped into a low rumble, a few whistling resonances and a
thin hiss, each swelling in its own gusts; under it four slow chords. It
is built as one 30-second circle, so the loop has no seam."""

import numpy as np

import score
import synth

LOOP = True
LENGTH = 30.0      # seconds of the loop

CHORDS = score.chords("d3 a3 e4 f4 / bb2 f3 a3 d4 / g2 d3 a3 bb3 / a2 e3 a3 d4")


def gusts(n, r, rate, depth):
    """A positive, slowly swelling gain curve (circular over n samples)."""
    return np.exp(depth * synth.smooth_random(n, r, rate))


def wind(n, r):
    """Stereo wind of n samples that loops over its own length."""
    out = np.zeros((2, n))
    common = gusts(n, r, 0.08, 0.55)
    for c in range(2):
        x = r.standard_normal(n)
        # low rumble
        rumble = synth.spectral_filter(x, synth.band(70.0, 420.0, 2.0))
        out[c] += 1.0 * rumble * common * gusts(n, r, 0.12, 0.35)
        # whistles that take turns, so the howl seems to rise and fall
        for centre in (300.0, 370.0, 450.0, 540.0, 650.0, 780.0, 940.0):
            y = synth.spectral_filter(r.standard_normal(n), synth.peak_band(centre * (1 + 0.02 * c), 12.0))
            g = gusts(n, r, 0.14, 1.0) * common
            out[c] += 0.8 * y * g
        # thin hiss in the strongest gusts
        hiss = synth.spectral_filter(r.standard_normal(n), synth.band(2200.0, 7000.0, 1.5))
        out[c] += 0.08 * hiss * common ** 2
        # the resonances' skirts would leave a bright wash on top: keep it soft
        out[c] = synth.spectral_filter(out[c], synth.band(0.0, 2800.0, 2.0))
    # gusts make rare, tall swells; a slow compressor evens them out (no
    # clipping, so no harsh overtones), keeping the wind's body
    power = synth.spectral_filter((out * out).sum(axis=0), lambda f: np.exp(-(f / 3.0) ** 2))
    env = np.sqrt(np.maximum(power, 1e-12))
    ref = np.median(env)
    gain = np.minimum(1.0, (ref / env) ** 0.6)
    out = out * gain
    return out / np.max(np.abs(out))


def render():
    mix = synth.Mix(LENGTH, LOOP, seed=41)
    n = mix.n
    r = mix.rng
    mix.bus("wind", gain=1.0, rev=0.08)
    mix.bus("pad", gain=0.13, rev=0.5)
    mix.add("wind", 0.0, wind(n, r))

    span = LENGTH / len(CHORDS)
    for k, chord in enumerate(CHORDS):
        m = int((span + 3.0) * synth.SR)
        env = synth.ramp_env(m, 2.6, 3.0)
        for i, f in enumerate(chord):
            tone = synth.pad_tone(f, m, r, cutoff=650.0, detune_cents=9.0)
            mix.add("pad", k * span, tone * env, pan=(-0.7, -0.2, 0.3, 0.7)[i])
    ir = synth.reverb_ir(3.5, 3.0, r, damp_hz=4000.0, predelay=0.03)
    return mix.render(ir)
