"""The music of the text ending: dark and slow, D minor at 52 beats a minute.
A low drone and a muffled pad hold the ground, a distant piano plays a
sparse, falling line and a low bell tolls every four bars; twelve bars
that loop seamlessly."""

import numpy as np

import score
import synth

BPM = 52
BAR = 4
LOOP = True

CHORDS = score.chords(
    "d2 a2 d3 f3 a3 / d2 bb2 d3 f3 bb3 / d2 g2 d3 g3 bb3 / c#2 a2 c#3 e3 a3 /"
    "d2 a2 d3 f3 a3 / d2 bb2 eb3 g3 bb3 / g1 g2 d3 g3 bb3 / a1 a2 c#3 e3 a3 /"
    "d2 a2 d3 f3 a3 / bb1 bb2 d3 f3 a3 / eb2 bb2 eb3 g3 bb3 / a1 a2 c#3 e3 g3"
)

MELODY = (
    "r:2 a4:2 | bb4:3 a4:1 | g4:4 | e4:3 r:1 |"
    "d5:2 c5:1 a4:1 | bb4:2 g4:2 | g4:1.5 f4:0.5 d4:2 | e4:4 |"
    "r:1 f4:1 a4:1 d5:1 | d5:3 c5:1 | bb4:2 g4:2 | a4:4 |"
)


def render():
    beat = 60.0 / BPM
    bars = len(CHORDS)
    length = bars * BAR * beat
    mix = synth.Mix(length, LOOP, seed=37)
    mix.bus("piano", gain=0.55, rev=0.7, dly=0.2)
    mix.bus("chords", gain=0.35, rev=0.6)
    mix.bus("pad", gain=0.18, rev=0.5)
    mix.bus("drone", gain=0.22, rev=0.3)
    mix.bus("bell", gain=0.22, rev=0.8)
    r = mix.rng

    # the drone: d2 and a2 through the whole loop, breathing slowly; two
    # seconds longer than the loop, cross-fading into its own start
    overlap = 2 * synth.SR
    n = mix.n + overlap
    breath = 0.75 + 0.25 * np.sin(2 * np.pi * 3 * np.arange(n) / mix.n)
    for f, pan in ((synth.note_freq("d2"), -0.3), (synth.note_freq("a2"), 0.3)):
        tone = synth.pad_tone(f, n, r, cutoff=300.0, detune_cents=5.0, voices=2)
        mix.add("drone", 0.0, synth.loop_fades(tone * breath, overlap), pan=pan)

    for b, chord in enumerate(CHORDS):
        t0 = b * BAR * beat
        # a low, soft chord at the start of each bar, lightly rolled
        for i, f in enumerate(chord[:4]):
            mix.add("chords", t0 + 0.03 * i, synth.piano(f, BAR * beat * 0.9, 0.32), pan=-0.25 + 0.15 * i)
        m = int((BAR * beat + 2.5) * synth.SR)
        env = synth.ramp_env(m, 2.0, 2.5)
        for i, f in enumerate(chord[2:]):
            mix.add("pad", t0, synth.pad_tone(f, m, r, cutoff=500.0) * env, pan=(-0.6, 0.0, 0.6)[i])
        if b % 4 == 0:
            mix.add("bell", t0, synth.bell(synth.note_freq("d3"), 0, 0.7, length=5.0), pan=-0.1)

    for start, beats, freqs, vel in score.parse(MELODY, BAR, vel=0.45):
        for f in freqs:
            mix.add("piano", start * beat + r.uniform(0, 0.02), synth.piano(f, beats * beat, vel), pan=0.2)

    ir = synth.reverb_ir(4.0, 3.6, r, damp_hz=3000.0, predelay=0.04)
    out = mix.render(ir, echo_s=beat * 1.5, echo_fb=0.3, echo_repeats=3)
    return out
