"""The game's music, composed and played by code.

A track is a form (a list of sections), each section a chord per bar; a
style gives the instruments their parts (broken chords, bass, drums, pads)
and the melody is made from the chords with a seeded generator, phrase by
phrase, unless the source writes it out. Every note of an instrument is
rendered once and reused; the reverb works at half the rate. A track starts
from silence and rings out to silence, so one track can follow another, or
itself, without a click.
"""
import math

import numpy as np

from .instruments import INSTRUMENTS, RATE, drum, fft_size, filtered, hz, lowpass

NOTE = {"C": 0, "C#": 1, "Db": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6, "Gb": 6, "G": 7, "G#": 8,
        "Ab": 8, "A": 9, "A#": 10, "Bb": 10, "B": 11}

QUALITY = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "maj7": (0, 4, 7, 11), "m7": (0, 3, 7, 10),
           "sus4": (0, 5, 7), "sus2": (0, 2, 7), "7sus4": (0, 5, 7, 10), "dim": (0, 3, 6), "m7b5": (0, 3, 6, 10),
           "6": (0, 4, 7, 9), "m6": (0, 3, 7, 9), "add9": (0, 4, 7, 14), "madd9": (0, 3, 7, 14), "aug": (0, 4, 8)}

SCALE = {"major": (0, 2, 4, 5, 7, 9, 11), "minor": (0, 2, 3, 5, 7, 8, 10), "dorian": (0, 2, 3, 5, 7, 9, 10),
         "mixolydian": (0, 2, 4, 5, 7, 9, 10), "harmonic": (0, 2, 3, 5, 7, 8, 11)}

# Strong beats of a bar, by beats to the bar.
STRONG = {2: (0,), 3: (0,), 4: (0, 2), 6: (0, 3)}

# Melody rhythms, one bar each, in beats (a negative length is a rest); the
# second list ends a phrase.
RHYTHMS = {
    4: ([[1, 1, 2], [1.5, 0.5, 1, 1], [0.5, 0.5, 1, 2], [2, 1, 1], [1, 0.5, 0.5, 2], [1, 1, 1, 1], [-1, 1, 1, 1],
         [3, 1], [-0.5, 0.5, 1, 2]],
        [[2, 2], [1, 3], [4], [1, 1, 2], [3, -1]]),
    3: ([[1, 1, 1], [2, 1], [1.5, 0.5, 1], [1, 2], [-1, 1, 1]], [[3], [2, 1], [1, 2]]),
    6: ([[2, 1, 2, 1], [3, 2, 1], [1, 1, 1, 3], [2, 1, 3], [-1, 1, 1, 2, 1]], [[6], [3, 3], [2, 1, 3]]),
}

ARPEGGIOS = {"up": (0, 1, 2, 3), "updown": (0, 1, 2, 3, 2, 1), "broken": (0, 2, 1, 3), "waltz": (0, 1, 2, 1, 2, 1),
             "rolling": (0, 2, 3, 1, 2, 4)}


def midi(name):
    """'A4' -> 69."""
    return 12 * (int(name[-1]) + 1) + NOTE[name[:-1]]


def chord(spec):
    """'F#m7' -> (root pitch class, intervals)."""
    root = spec[:2] if len(spec) > 1 and spec[1] in "#b" else spec[:1]
    return NOTE[root], QUALITY[spec[len(root):]]


def bars_of(chords):
    """A section's chords, one entry a bar; 'C|G' splits a bar in halves."""
    return [[chord(c) for c in entry.split("|")] for entry in chords]


# --- harmony and melody ---------------------------------------------------------------------------------------------

def allowed_pcs(key_pc, scale, root, intervals):
    """Pitch classes a melody may pass through over a chord: the scale, bent to the chord's own notes."""
    tones = {(root + i) % 12 for i in intervals}
    pcs = {(key_pc + s) % 12 for s in SCALE[scale]}
    for p in tones - pcs:
        pcs -= {(p + 1) % 12, (p - 1) % 12}
    return pcs | tones, tones


class Melody:
    """Phrases of four bars: a question, then an answer that starts with the question's shape."""

    def __init__(self, key_pc, scale, meter, low, high, rng):
        self.key_pc, self.scale, self.meter, self.low, self.high, self.rng = key_pc, scale, meter, low, high, rng
        self.last = (low + high) // 2
        self.repeated = False

    def _candidates(self, pcs):
        return [m for m in range(self.low, self.high + 1) if m % 12 in pcs]

    def _pick(self, pcs, towards=None, leap_back=0):
        cands = self._candidates(pcs)
        near = [m for m in cands if abs(m - self.last) <= 7]
        cands = near or cands
        weights = []
        for m in cands:
            d = m - self.last
            w = math.exp(-abs(d) / 3.0)
            if d == 0:
                w *= 0.02 if self.repeated else 0.15
            if leap_back and d * leap_back > 0:
                w *= 0.2
            if towards is not None:
                w *= math.exp(-abs(m - towards) / 9.0)
            weights.append(w)
        w = np.array(weights)
        return cands[int(self.rng.choice(len(cands), p=w / w.sum()))]

    def phrase(self, bars, answer_of=None, ending="open"):
        """bars: [(bar index, [(root, intervals), ...]), ...]; returns notes (beat in section, midi, beats)."""
        rhythms, endings = RHYTHMS[self.meter]
        strong = STRONG[self.meter]
        notes = []
        shape = []
        for i, (bar, parts) in enumerate(bars):
            last_bar = i == len(bars) - 1
            if answer_of is not None and i < 2:
                rhythm = answer_of["rhythms"][i]
            else:
                pool = endings if last_bar else rhythms
                rhythm = pool[int(self.rng.integers(len(pool)))]
            beat = 0.0
            prev_leap = 0
            for j, length in enumerate(rhythm):
                if length < 0:
                    beat += -length
                    continue
                half = len(parts) > 1 and beat >= self.meter / 2
                root, intervals = parts[1 if half else 0]
                pcs, tones = allowed_pcs(self.key_pc, self.scale, root, intervals)
                is_strong = beat in strong or length >= 2
                final = last_bar and j == len(rhythm) - 1
                if final:
                    if ending == "close":
                        want = {self.key_pc} if self.key_pc in tones else {root}
                    else:
                        want = {(root + iv) % 12 for iv in intervals[1:3]}
                    m = self._pick(want, towards=(self.low + self.high) // 2)
                elif answer_of is not None and i < 2 and len(shape) < len(answer_of["steps"]):
                    # The answer follows the question's steps, kept to the harmony.
                    target = self.last + answer_of["steps"][len(shape)]
                    m = min(self._candidates(tones if is_strong else pcs), key=lambda c: (abs(c - target), c))
                else:
                    m = self._pick(tones if is_strong else pcs, leap_back=prev_leap)
                prev_leap = (1 if m > self.last else -1) if abs(m - self.last) > 4 else 0
                self.repeated = m == self.last
                shape.append(m - self.last)
                self.last = m
                notes.append((bar * self.meter + beat, m, length))
                beat += length
        return notes, shape


def make_melody(bars, key_pc, scale, meter, low, high, rng):
    """A melody over a section: phrases of four bars (two when shorter), questions and answers."""
    mel = Melody(key_pc, scale, meter, low, high, rng)
    notes = []
    size = 4 if len(bars) >= 8 else 2
    question = None
    for p in range(0, len(bars), size):
        chunk = [(b, bars[b]) for b in range(p, min(p + size, len(bars)))]
        answer = (p // size) % 2 == 1
        got, steps = mel.phrase(chunk, question if answer else None, "close" if answer else "open")
        notes += got
        if not answer:
            # The rhythm and the steps of the question's first two bars.
            first = [n for n in got if n[0] < (p + 2) * meter]
            question = {"rhythms": [_rhythm_of([n for n in first if b * meter <= n[0] < (b + 1) * meter], b * meter,
                                               meter) for b in (p, p + 1)],
                        "steps": steps[:len(first)]}
    return notes


def _rhythm_of(notes, bar_start, meter):
    out, at = [], bar_start
    for beat, _, length in notes:
        if beat > at:
            out.append(-(beat - at))
        out.append(length)
        at = beat + length
    end = bar_start + meter
    if at < end:
        out.append(-(end - at))
    return out or [-meter]


# --- voicing ----------------------------------------------------------------------------------------------------------

def voicing(root, intervals, low, previous=None):
    """Chord notes from low upwards, the inversion nearest the previous voicing."""
    best = None
    for inv in range(len(intervals)):
        notes = []
        for i in intervals[inv:] + tuple(x + 12 for x in intervals[:inv]):
            m = root + i
            while m < low:
                m += 12
            if notes:
                while m <= notes[-1]:
                    m += 12
            notes.append(m)
        cost = 0 if previous is None else sum(abs(a - b) for a, b in zip(sorted(notes), sorted(previous)))
        if previous is None:
            cost = notes[-1] - notes[0]
        if best is None or cost < best[0]:
            best = (cost, notes)
    return best[1]


# --- rendering ----------------------------------------------------------------------------------------------------------

class Renderer:
    def __init__(self, seconds, tail):
        self.n = int((seconds + tail) * RATE)
        self.dry = np.zeros((self.n, 2), dtype=np.float32)
        self.send = np.zeros(self.n, dtype=np.float32)
        self.cache = {}

    def sound(self, instrument, m, seconds):
        key = (instrument, m, round(seconds * 8) / 8)
        sig = self.cache.get(key)
        if sig is None:
            make = INSTRUMENTS.get(instrument)
            sig = make(hz(m), key[2]) if make else drum(instrument)
            sig = sig.astype(np.float32)
            self.cache[key] = sig
        return sig

    def add(self, sig, at, gain, pan=0.0, send=0.2):
        i0 = int(at * RATE)
        if i0 >= self.n or i0 < 0:
            return
        sig = sig[: self.n - i0]
        left, right = math.cos((pan + 1) * math.pi / 4), math.sin((pan + 1) * math.pi / 4)
        self.dry[i0:i0 + len(sig), 0] += sig * (gain * left)
        self.dry[i0:i0 + len(sig), 1] += sig * (gain * right)
        if send:
            self.send[i0:i0 + len(sig)] += sig * (gain * send)

    def note(self, instrument, m, at, seconds, gain, pan=0.0, send=0.2):
        self.add(self.sound(instrument, m, seconds), at, gain, pan, send)


def impulse(seconds, seed, rate):
    """A stereo room: noise decaying faster in its higher bands, after a short gap."""
    n = int(seconds * rate)
    t = np.arange(n) / rate
    rng = np.random.default_rng(seed)
    out = []
    for _ in range(2):
        ir = np.zeros(n)
        for lo, hi, decay in ((20, 600, 1.0), (600, 3000, 0.7), (3000, 9000, 0.4)):
            band = filtered(rng.normal(0, 1, n), lambda f: ((f >= lo) & (f < hi)).astype(float), rate)
            ir += band * np.exp(-t * 6.9 / (seconds * decay))
        ir[: int(0.018 * rate)] = 0
        ir *= np.clip((t - 0.018) / 0.03, 0, 1)
        out.append(ir / np.sqrt(np.sum(ir ** 2)))
    return out


def reverb(send, seconds, seed):
    """The send through the room at half the rate; returns the stereo wet signal."""
    half = (send[0::2][: len(send) // 2] + send[1::2][: len(send) // 2]) * 0.5
    irs = impulse(seconds, seed, RATE // 2)
    size = fft_size(len(half) + len(irs[0]))
    spec = np.fft.rfft(half, size)
    wet = np.zeros((len(send), 2), dtype=np.float32)
    for c, ir in enumerate(irs):
        w = np.fft.irfft(spec * np.fft.rfft(ir, size), size)[: len(half)]
        up = np.empty(len(half) * 2)
        up[0::2] = w
        up[1::2] = np.append((w[1:] + w[:-1]) * 0.5, w[-1])
        wet[: len(up), c] = up
    return wet


def texture(kind, n, seed):
    """Distant water under the music, made at a quarter of the rate."""
    q = n // 4 + 2
    rng = np.random.default_rng(seed)
    cutoff, period, level = (700, 6.0, 0.05) if kind == "harbour" else (420, 9.0, 0.08)
    low = lowpass(rng.normal(0, 1, (q, 2)), cutoff, RATE / 4)
    t = np.arange(q) * 4 / RATE
    swell = (0.5 - 0.5 * np.cos(2 * math.pi * t / period)) ** 1.5
    low *= (swell * level)[:, None]
    x = np.arange(n) / 4
    return np.stack([np.interp(x, np.arange(q), low[:, c]) for c in range(2)], axis=1).astype(np.float32)


# --- arrangement ----------------------------------------------------------------------------------------------------

def render_track(spec):
    """spec: a [[track]] table of music.toml; returns stereo float samples in -1..1."""
    rng = np.random.default_rng(spec["serial"])
    meter = spec.get("meter", 4)
    beat = 60.0 / spec["bpm"]
    bar_len = meter * beat
    key_pc, scale = NOTE[spec["key"]], spec.get("scale", "major")
    sections = {name: bars_of(chords) for name, chords in spec["sections"].items()}
    form = spec["form"]
    total_bars = sum(len(sections[s.rstrip("*")]) for s in form) + 1  # the last chord rings one bar more
    tail = spec.get("reverb", 2.0) + 1.0
    r = Renderer(total_bars * bar_len, tail)
    low, high = midi(spec.get("lead_range", ["A4", "A5"])[0]), midi(spec.get("lead_range", ["A4", "A5"])[1])
    melodies = {}
    written = {k: [(b, midi(n), d) for b, n, d in v] for k, v in spec.get("melody", {}).items()}
    drums = spec.get("drums", "")
    swing = spec.get("swing", 0.0)
    human = spec.get("human", 0.006)
    glints = spec.get("glint", "")

    def when(beat_pos):
        frac = beat_pos % 1
        off = swing * beat if abs(frac - 0.5) < 1e-6 else 0.0
        return beat_pos * beat + off + float(rng.normal(0, human))

    bar0 = 0
    pad_prev = None
    for si, name in enumerate(form):
        base = name.rstrip("*")
        varied = name.endswith("*")
        bars = sections[base]
        kind = "intro" if base.startswith("intro") else "outro" if base.startswith("outro") else "body"
        last_section = si == len(form) - 1
        # Melody of the section, made once and played again where the section comes back.
        if kind == "body":
            if base not in melodies:
                melodies[base] = written.get(base) or make_melody(bars, key_pc, scale, meter, low, high, rng)
            lead = spec.get("lead2" if varied and "lead2" in spec else "lead", "flute")
            shift = spec.get("lead2_shift", 0) if varied else 0
            lead_gain = spec.get("lead_gain", 0.5)
            for at, m, length in melodies[base]:
                if varied and length <= 0.5 and rng.random() < 0.25:
                    continue
                t0 = bar0 * bar_len + at * beat
                r.note(lead, m + shift, t0 + float(rng.normal(0, human)), length * beat * 0.95,
                       lead_gain * (1.0 if at % meter == 0 else 0.85), spec.get("lead_pan", 0.1), 0.3)
        for b, parts in enumerate(bars):
            bar_start = (bar0 + b) * bar_len
            final_bar = last_section and b == len(bars) - 1
            for h, (root, intervals) in enumerate(parts):
                p_start = bar_start + h * bar_len / len(parts)
                p_len = bar_len / len(parts) * (2 if final_bar else 1)
                # Pad.
                if spec.get("pad"):
                    v = voicing(root, intervals[:4], midi(spec.get("pad_low", "F3")), pad_prev)
                    pad_prev = v
                    for m in v:
                        r.note(spec["pad"], m, p_start, p_len + 0.1, spec.get("pad_gain", 0.16), 0.0, 0.5)
                # Bass.
                pattern = spec.get("bass_pattern", "root")
                if spec.get("bass"):
                    rm = 36 + (root - 0) % 12
                    if rm > 45:
                        rm -= 12
                    fifth = rm + 7
                    bg = spec.get("bass_gain", 0.45)
                    steps = []
                    beats_here = meter / len(parts)
                    if pattern == "root" or final_bar:
                        steps = [(0, rm, beats_here)]
                    elif pattern == "root_fifth":
                        steps = [(0, rm, beats_here / 2), (beats_here / 2, fifth, beats_here / 2)]
                    elif pattern == "waltz":
                        steps = [(0, rm, 1)]
                    elif pattern == "shanty":
                        steps = [(0, rm, 2), (3, fifth - 12 if fifth > 43 else fifth, 2)]
                    elif pattern == "pulse":
                        steps = [(e * 0.5, rm, 0.45) for e in range(int(beats_here * 2))]
                    elif pattern == "walk":
                        third = rm + intervals[1]
                        steps = [(e, n, 0.9) for e, n in enumerate([rm, third, fifth, rm + 12][: int(beats_here)])]
                    elif pattern == "heart":
                        steps = [(0, rm, 0.5), (0.6, rm, 0.8)] + ([(2, rm, 0.5)] if beats_here >= 4 else [])
                    for at, m, length in steps:
                        if at < beats_here:
                            r.note(spec["bass"], m, p_start + at * beat, length * beat, bg, 0.0, 0.08)
                # Broken chords.
                if spec.get("arp") and not (kind == "outro" and final_bar):
                    seq = ARPEGGIOS[spec.get("arp_pattern", "updown")]
                    chord_notes = voicing(root, intervals[:4], midi(spec.get("arp_low", "C4")))
                    chord_notes = chord_notes + [x + 12 for x in chord_notes]
                    step = spec.get("arp_step", 0.5)
                    count = int(round(meter / len(parts) / step))
                    ag = spec.get("arp_gain", 0.22) * (0.7 if kind != "body" else 1.0)
                    for e in range(count):
                        at = h * meter / len(parts) + e * step
                        m = chord_notes[seq[e % len(seq)] % len(chord_notes)]
                        accent = 1.0 if at in STRONG[meter] else 0.8
                        r.note(spec["arp"], m, bar_start + when(at), step * beat * 2.5,
                               ag * accent, 0.3 * math.sin(e * 1.3), 0.3)
                # Strummed chords.
                if spec.get("strum") and kind == "body":
                    chord_notes = voicing(root, intervals[:4], midi("E3"))
                    for at in spec.get("strum_beats", [0, 2]):
                        if h * meter / len(parts) <= at < (h + 1) * meter / len(parts):
                            for k, m in enumerate(chord_notes):
                                r.note(spec["strum"], m, bar_start + at * beat + k * 0.012, beat,
                                       spec.get("strum_gain", 0.12), -0.3, 0.2)
            # Drums.
            if drums and kind == "body":
                dg = spec.get("drum_gain", 0.35)
                for piece, beats in DRUMS[drums][meter].items():
                    pan = {"shaker": 0.35, "tamb": -0.35, "tick": 0.25, "tock": -0.25}.get(piece, 0.0)
                    for at, vel in beats:
                        r.note(piece, 0, bar_start + when(at), 0.5, dg * vel, pan, 0.12)
            # High glints over the search music.
            if glints and kind == "body" and rng.random() < 0.6:
                root, intervals = parts[0]
                m = 84 + (root + intervals[int(rng.integers(len(intervals)))]) % 12
                r.note(glints, m, bar_start + float(rng.integers(meter * 2)) * beat / 2, beat, 0.09,
                       float(rng.uniform(-0.7, 0.7)), 0.7)
            # A buoy's bell far away, every other bar.
            if spec.get("buoy") and (bar0 + b) % 4 == 1:
                r.note("bell", 48 + key_pc + 12, bar_start + beat, 2.0, spec["buoy"], -0.5, 0.9)
        bar0 += len(bars)

    wet = reverb(r.send, spec.get("reverb", 2.0), spec["serial"])
    mix = r.dry + wet * spec.get("wet", 0.35) * 3.0
    if spec.get("texture"):
        mix += texture(spec["texture"], len(mix), spec["serial"] + 7)
    return master(mix)


DRUMS = {
    "shanty": {6: {"kick": [(0, 1.0)], "frame": [(3, 0.7)], "shaker": [(i, 0.5 if i % 3 else 0.8) for i in range(6)],
                   "tamb": [(3, 0.5)]},
               4: {"kick": [(0, 1.0), (2, 0.8)], "frame": [(1, 0.5), (3, 0.6)],
                   "shaker": [(i * 0.5, 0.5 if i % 2 else 0.8) for i in range(8)]}},
    "market": {4: {"kick": [(0, 1.0), (2.5, 0.6)], "frame": [(1, 0.6), (3, 0.7)], "tamb": [(1, 0.4), (3, 0.5)],
                   "shaker": [(i * 0.5, 0.4 if i % 2 else 0.7) for i in range(8)]}},
    "clock": {4: {"tick": [(0, 0.6), (2, 0.6)], "tock": [(1, 0.5), (3, 0.5)], "kick": [(0, 0.5)]},
              3: {"tick": [(0, 0.6)], "tock": [(1, 0.4), (2, 0.4)]}},
    "brush": {3: {"kick": [(0, 0.6)], "shaker": [(1, 0.5), (2, 0.5)]},
              4: {"kick": [(0, 0.6)], "shaker": [(1, 0.4), (3, 0.5)]}},
    "heart": {4: {"frame": [(0, 0.45), (0.35, 0.3)]}, 6: {"frame": [(0, 0.45), (0.5, 0.3)]},
              3: {"frame": [(0, 0.45), (0.35, 0.3)]}},
    "sway": {6: {"frame": [(0, 0.35)], "shaker": [(3, 0.3)]}},
}


def master(mix, target_rms=0.141, ceiling=0.89):
    """Level the track: a common loudness, peaks kept under the ceiling, a click-free start and end."""
    mix = mix.astype(np.float64)
    mix -= mix.mean(axis=0)
    rms = math.sqrt(float(np.mean(mix ** 2)))
    mix *= target_rms / max(rms, 1e-9)
    knee = 0.72
    over = np.abs(mix) > knee
    if over.any():
        a = np.abs(mix[over])
        mix[over] = np.sign(mix[over]) * (knee + (1 - knee) * np.tanh((a - knee) / (1 - knee)))
    peak = float(np.max(np.abs(mix)))
    if peak > ceiling:
        mix *= ceiling / peak
    n_in = int(0.02 * RATE)
    mix[:n_in] *= np.linspace(0, 1, n_in)[:, None]
    n_out = int(2.0 * RATE)
    mix[-n_out:] *= (np.cos(np.linspace(0, math.pi / 2, n_out)) ** 2)[:, None]
    mix[-1] = 0
    return mix
