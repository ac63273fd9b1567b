"""The room music: a lullaby in F major, in three-four time at 72 beats a
minute. A music box sings the tune over a soft harp-like waltz (low note on
the first beat, a quiet chord on the other two) and a pale pad; twenty-four
bars that loop seamlessly, the last bar leaning back into the first."""

import score
import synth

BPM = 72
BAR = 3
LOOP = True

# bass note, then the chord for beats two and three, per bar
CHORDS = score.chords(
    "f2 c4 f4 a4 / d2 d4 f4 a4 / bb1 d4 f4 bb4 / c2 c4 e4 g4 /"
    "f2 c4 f4 a4 / a1 c4 e4 a4 / bb1 d4 f4 bb4 / c2 c4 e4 g4 /"
    "d2 d4 f4 a4 / a1 c4 e4 a4 / bb1 d4 f4 bb4 / f2 c4 f4 a4 /"
    "g2 d4 g4 bb4 / c2 c4 e4 g4 / f2 c4 f4 a4 / c2 c4 e4 bb4 /"
    "f2 c4 f4 a4 / d2 d4 f4 a4 / bb1 d4 f4 bb4 / c2 c4 e4 g4 /"
    "f2 c4 f4 a4 / d2 d4 f4 a4 / g2 d4 g4 bb4 / c2 c4 e4 bb4"
)

MELODY = (
    "a4:1 c5:2 | a4:1 d5:2 | d5:1 c5:1 bb4:1 | g4:3 |"
    "a4:1 c5:2 | e5:1.5 d5:0.5 c5:1 | d5:1 c5:1 g4:1 | c5:3 |"
    "f5:2 e5:1 | e5:1 d5:1 c5:1 | d5:2 bb4:1 | c5:2 a4:1 |"
    "bb4:1 a4:1 g4:1 | a4:1 bb4:1 c5:1 | a4:3 | g4:2 r:1 |"
    "c5:1 f5:2 | e5:1 d5:2 | d5:1 c5:1 bb4:1 | c5:1 bb4:1 g4:1 |"
    "a4:2 c5:1 | f4:1 a4:1 d5:1 | c5:1.5 bb4:0.5 g4:1 | e4:2 r:1 |"
)


def render():
    beat = 60.0 / BPM
    bars = len(CHORDS)
    mix = synth.Mix(bars * BAR * beat, LOOP, seed=23)
    mix.bus("box", gain=0.50, rev=0.50, dly=0.25)
    mix.bus("harp", gain=0.40, rev=0.40)
    mix.bus("pad", gain=0.10, rev=0.55)
    r = mix.rng

    for b, chord in enumerate(CHORDS):
        t0 = b * BAR * beat
        low, upper = chord[0], chord[1:]
        mix.add("harp", t0 + r.uniform(0, 0.01), synth.pluck(low, beat * 2.6, 0.75), pan=-0.2)
        for k in (1, 2):
            for i, f in enumerate(upper):
                t = t0 + k * beat + i * 0.018 + r.uniform(0, 0.008)   # a gently rolled chord
                mix.add("harp", t, synth.pluck(f, beat * 0.9, 0.32 + r.uniform(-0.03, 0.03)),
                        pan=-0.3 + 0.3 * i)
        n = int((BAR * beat + 1.6) * synth.SR)
        env = synth.ramp_env(n, 1.0, 1.6)
        for i, f in enumerate(upper):
            mix.add("pad", t0, synth.pad_tone(f / 2, n, r, cutoff=700.0) * env, pan=(-0.5, 0.1, 0.5)[i])

    for start, beats, freqs, vel in score.parse(MELODY, BAR):
        for f in freqs:
            v = vel + r.uniform(-0.05, 0.05)
            mix.add("box", start * beat + r.uniform(0, 0.01), synth.music_box(f, beats * beat, v), pan=0.25)
            # the box's comb sounds the octave above, very faintly
            mix.add("box", start * beat + 0.004, synth.music_box(2 * f, beats * beat, 0.12 * v), pan=0.35)

    ir = synth.reverb_ir(2.6, 2.2, r, damp_hz=5000.0, predelay=0.025)
    return mix.render(ir, echo_s=beat, echo_fb=0.3, echo_repeats=4)
