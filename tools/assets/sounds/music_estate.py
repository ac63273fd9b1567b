"""The music of the tips screen: gentle and warm, G major at 84 beats a
minute. A nylon-string guitar picks the chords, a soft flute-like voice
sings over a warm pad and a round bass; sixteen bars that loop seamlessly,
the last chord leading back to the first."""

import score
import synth

BPM = 84
BAR = 4
LOOP = True

# two chords a bar where a bar has two (each then lasts two beats)
CHORDS = [score.chords(bar) for bar in (
    "g2 d3 f#3 b3 d4", "e2 b2 d3 g3 b3", "c2 g2 b2 e3 g3", "d2 a2 d3 g3 a3 / d2 a2 d3 f#3 a3",
    "g2 d3 f#3 b3 d4", "b1 f#2 a2 d3 f#3", "c2 g2 b2 e3 g3", "a1 e2 g2 c3 e3 / d2 a2 c3 f#3 a3",
    "e2 b2 d3 g3 b3", "b1 f#2 a2 d3 f#3", "c2 g2 b2 e3 g3", "b1 g2 b2 d3 g3",
    "a1 e2 g2 c3 e3", "d2 a2 d3 f#3 a3", "c2 g2 b2 e3 g3", "d2 a2 c3 g3 a3",
)]

MELODY = (
    "b4:1 d5:1 f#5:1.5 e5:0.5 | d5:2 b4:1 g4:1 | e5:1.5 d5:0.5 c5:1 b4:1 | a4:3 r:1 |"
    "b4:1 d5:1 g5:1.5 f#5:0.5 | f#5:2 d5:1 a4:1 | g5:1 e5:1 c5:1 e5:1 | d5:2 c5:1 a4:1 |"
    "g5:1.5 f#5:0.5 e5:1 b4:1 | d5:2 f#5:2 | e5:1 d5:1 c5:1 b4:1 | d5:3 r:1 |"
    "c5:1.5 b4:0.5 a4:1 c5:1 | f#5:2 e5:1 d5:1 | e5:1 g5:1 e5:1 d5:1 | c5:2 a4:2 |"
)

# guitar picking, one index into the chord per eighth note
PICK = [0, 2, 3, 4, 1, 3, 2, 4]


def render():
    beat = 60.0 / BPM
    bars = len(CHORDS)
    mix = synth.Mix(bars * BAR * beat, LOOP, seed=53)
    mix.bus("lead", gain=0.42, rev=0.35, dly=0.2)
    mix.bus("guitar", gain=0.50, rev=0.3)
    mix.bus("pad", gain=0.12, rev=0.45)
    mix.bus("bass", gain=0.30, rev=0.1)
    r = mix.rng

    for b, bar in enumerate(CHORDS):
        t0 = b * BAR * beat
        span = BAR / len(bar)
        for c, chord in enumerate(bar):
            tc = t0 + c * span * beat
            steps = int(span * 2)
            for i in range(steps):
                f = chord[PICK[(i + c * steps) % len(PICK)]]
                vel = 0.5 + 0.12 * (i % 2 == 0) + r.uniform(-0.05, 0.05)
                t = tc + i * beat / 2 + r.uniform(0, 0.015)
                mix.add("guitar", t, synth.pluck(f, beat * 1.2, vel), pan=-0.3 + 0.15 * (i % 4))
            mix.add("bass", tc, synth.bass(chord[0], span * beat * 0.9, 0.55))
            n = int((span * beat + 1.2) * synth.SR)
            env = synth.ramp_env(n, 0.6, 1.2)
            for i, f in enumerate(chord[2:]):
                mix.add("pad", tc, synth.pad_tone(f, n, r, cutoff=1000.0) * env, pan=(-0.5, 0.0, 0.5)[i])

    for start, beats, freqs, vel in score.parse(MELODY, BAR, vel=0.6):
        for f in freqs:
            mix.add("lead", start * beat, synth.soft_lead(f, beats * beat * 0.95, vel), pan=0.15)

    ir = synth.reverb_ir(2.4, 1.9, r, damp_hz=5500.0, predelay=0.02)
    return mix.render(ir, echo_s=beat * 0.75, echo_fb=0.3, echo_repeats=3)
