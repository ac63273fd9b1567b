"""The title music: a calm, moonlit piece in A minor at 68 beats a minute.
A celesta carries the tune over slow piano arpeggios, a soft pad and a
round bass, all in a wide hall; sixteen bars that loop seamlessly."""

import score
import synth

BPM = 68
BAR = 4
LOOP = True

# One voicing per bar (low to high).
CHORDS = score.chords(
    "f2 c3 g3 a3 e4 / e2 b2 d3 g3 b3 / d2 a2 c3 f3 a3 / a1 e2 c3 e3 b3 /"
    "f2 c3 g3 a3 e4 / g2 d3 e3 b3 d4 / e2 b2 d3 a3 b3 / a1 e2 a2 c3 e3 /"
    "d2 a2 f3 c4 e4 / g2 d3 g3 b3 d4 / c2 g2 b2 e3 g3 / a1 e2 g2 c3 e3 /"
    "f2 c3 e3 a3 c4 / e2 b2 d3 g3 b3 / d2 a2 c3 f3 a3 / e2 b2 d3 g#3 b3"
)

MELODY = (
    "e5:1.5 g5:0.5 a5:2 | g5:1 e5:1 d5:2 | c5:1.5 d5:0.5 e5:1 a4:1 | b4:3 r:1 |"
    "e5:1.5 g5:0.5 a5:1 c6:1 | b5:2 g5:1 e5:1 | a5:1.5 b5:0.5 a5:2 | e5:4 |"
    "f5:1.5 e5:0.5 d5:1 e5:1 | d5:2 b4:2 | c5:1 e5:1 g5:1.5 b5:0.5 | a5:3 r:1 |"
    "a5:1.5 g5:0.5 e5:1 c5:1 | d5:1.5 e5:0.5 g5:2 | f5:1 e5:1 d5:1 c5:1 | b4:2 r:2 |"
)

# Arpeggio: indices into the bar's voicing, one per eighth note.
ARPEGGIO = [0, 1, 2, 3, 4, 3, 2, 1]


def render():
    beat = 60.0 / BPM
    bars = len(CHORDS)
    mix = synth.Mix(bars * BAR * beat, LOOP, seed=11)
    mix.bus("bell", gain=0.55, rev=0.55, dly=0.35)
    mix.bus("piano", gain=0.34, rev=0.45)
    mix.bus("pad", gain=0.16, rev=0.5)
    mix.bus("bass", gain=0.30, rev=0.15)
    r = mix.rng

    for b, chord in enumerate(CHORDS):
        t0 = b * BAR * beat
        # slow broken chord, lightly humanised
        for i, idx in enumerate(ARPEGGIO):
            f = chord[idx]
            if i == 0:
                f = chord[1]          # the root is left to the bass
            vel = 0.45 + 0.12 * (i % 4 == 0) + r.uniform(-0.04, 0.04)
            t = t0 + i * beat / 2 + r.uniform(0, 0.012)
            mix.add("piano", t, synth.piano(f, beat * 1.6, vel), pan=-0.35 + 0.1 * (i % 3))
        # pad on the upper voices
        n = int((BAR * beat + 1.8) * synth.SR)
        env = synth.ramp_env(n, 1.2, 1.8)
        for k, f in enumerate(chord[2:]):
            tone = synth.pad_tone(f, n, r, cutoff=900.0) * env
            mix.add("pad", t0, tone, pan=(-0.6, 0.0, 0.6)[k % 3])
        mix.add("bass", t0, synth.bass(chord[0], BAR * beat * 0.95, 0.7))

    for start, beats, freqs, vel in score.parse(MELODY, BAR):
        for f in freqs:
            mix.add("bell", start * beat, synth.bell(f, beats * beat, vel), pan=0.2)

    ir = synth.reverb_ir(3.2, 2.8, r, damp_hz=4500.0, predelay=0.03)
    return mix.render(ir, echo_s=beat * 0.75, echo_fb=0.38, echo_repeats=5)
