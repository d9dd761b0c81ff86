"""The music's instruments, each a note of samples: plucked, struck and blown sounds made of
decaying modes or held harmonics (harp, guitar, piano, music box, celesta, marimba, bell, bass, pizzicato,
flute, whistle, clarinet, accordion reeds, pads, strings) and the soft kit's drums."""
import math

import numpy as np

RATE = 44100


def hz(m):
    return 440.0 * 2 ** ((m - 69) / 12)


# --- instruments ----------------------------------------------------------------------------------------------------

def _t(n):
    return np.arange(n, dtype=np.float64) / RATE


def _attack(x, seconds):
    n = min(len(x), max(1, int(seconds * RATE)))
    x[:n] *= np.linspace(0.0, 1.0, n) ** 2
    return x


def _release(x, start, seconds):
    """Fades x out from sample start over seconds and cuts it there."""
    n = max(1, int(seconds * RATE))
    end = min(len(x), start + n)
    if start < len(x):
        x[start:end] *= np.cos(np.linspace(0, math.pi / 2, end - start)) ** 2
        x[end:] = 0
    return x[:end]


def fft_size(n):
    """The smallest product of 2, 3 and 5 not below n: a length the FFT takes quickly."""
    best = 1 << max(0, (n - 1).bit_length())
    f5 = 1
    while f5 < best:
        f3 = f5
        while f3 < best:
            f2 = f3
            while f2 < n:
                f2 *= 2
            best = min(best, f2)
            f3 *= 3
        f5 *= 5
    return best


def filtered(x, response, rate=RATE):
    """x (along its first axis) through a response given as a function of frequency."""
    size = fft_size(len(x))
    spec = np.fft.rfft(x, size, axis=0)
    resp = response(np.fft.rfftfreq(size, 1 / rate))
    return np.fft.irfft(spec * (resp if x.ndim == 1 else resp[:, None]), size, axis=0)[: len(x)]


def lowpass(x, cutoff, rate=RATE):
    return filtered(x, lambda f: 1 / np.sqrt(1 + (f / cutoff) ** 4), rate)


def _modes(freq, seconds, modes, attack=0.003):
    """Decaying sines: modes are (frequency ratio, amplitude, decay seconds)."""
    t = _t(int(seconds * RATE))
    x = np.zeros_like(t)
    for ratio, amp, decay in modes:
        f = freq * ratio
        if f < 16000:
            x += amp * np.sin(2 * math.pi * f * t) * np.exp(-t / decay)
    return _attack(x, attack)


def _sustained(freq, seconds, harmonics, attack, release, vibrato=0.0, vib_rate=5.0, vib_delay=0.3, detune=(0.0,)):
    """A held tone of harmonics (amplitudes) with vibrato, for seconds plus its release."""
    n = int((seconds + release) * RATE)
    t = _t(n)
    vib = 1 + vibrato * np.clip((t - vib_delay) / 0.4, 0, 1) * np.sin(2 * math.pi * vib_rate * t)
    x = np.zeros(n)
    for cents in detune:
        phase = 2 * math.pi * np.cumsum(freq * 2 ** (cents / 1200) * vib) / RATE
        for k, amp in enumerate(harmonics, 1):
            if amp and freq * k < 15000:
                x += amp * np.sin(k * phase + 0.7 * k)
    x /= len(detune)
    _attack(x, attack)
    return _release(x, int(seconds * RATE), release)


def harp(freq, seconds):
    ring = min(max(seconds, 0.5) + 1.8, 4.5)
    base = 2.4 * (220 / freq) ** 0.3
    return _modes(freq, ring, [(k, a, base / (1 + 0.7 * (k - 1)))
                               for k, a in enumerate((1, 0.45, 0.3, 0.16, 0.1, 0.06, 0.035), 1)])


def guitar(freq, seconds):
    ring = min(max(seconds, 0.3) + 0.8, 3.0)
    base = 1.5 * (220 / freq) ** 0.3
    x = _modes(freq, ring, [(k, a, base / (1 + 0.9 * (k - 1)))
                            for k, a in enumerate((1, 0.6, 0.42, 0.25, 0.18, 0.1, 0.06, 0.04), 1)], 0.002)
    return _release(x, int((seconds + 0.25) * RATE), 0.12)


def piano(freq, seconds):
    ring = min(max(seconds, 0.4) + 1.5, 5.0)
    base = 3.0 * (220 / freq) ** 0.5
    modes = [(k * math.sqrt(1 + 0.0004 * k * k), a, base / (1 + 0.5 * (k - 1)))
             for k, a in enumerate((1, 0.55, 0.3, 0.18, 0.1, 0.06), 1)]
    x = _modes(freq, ring, modes, 0.002)
    return _release(x, int((seconds + 0.3) * RATE), 0.25)


def music_box(freq, seconds):
    return _modes(freq, 2.2, [(1, 1.0, 1.3), (2, 0.08, 0.5), (6.27, 0.22, 0.12), (17.5, 0.05, 0.03)], 0.001)


def celesta(freq, seconds):
    return _modes(freq, 2.0, [(1, 1.0, 1.0), (2, 0.25, 0.5), (3, 0.06, 0.3), (4.07, 0.12, 0.12)], 0.002)


def marimba(freq, seconds):
    d = 0.9 * (440 / freq) ** 0.4
    return _modes(freq, min(2.5, d * 3), [(1, 1.0, d), (3.93, 0.3, d * 0.2), (9.8, 0.06, d * 0.06)], 0.002)


def bell(freq, seconds):
    """FM bell."""
    t = _t(int(3.5 * RATE))
    e = np.exp(-t / 1.1)
    x = np.sin(2 * math.pi * freq * t + 1.6 * e * np.sin(2 * math.pi * freq * 2.76 * t)) * e
    x += 0.25 * np.sin(2 * math.pi * freq * 4.2 * t) * np.exp(-t / 0.25)
    return _attack(x, 0.002)


def bass(freq, seconds):
    n = int((seconds + 0.12) * RATE)
    t = _t(n)
    x = np.sin(2 * math.pi * freq * t) + 0.3 * np.sin(4 * math.pi * freq * t) + 0.1 * np.sin(6 * math.pi * freq * t)
    x *= 0.55 + 0.45 * np.exp(-t / 0.35)
    _attack(x, 0.008)
    return _release(x, int(seconds * RATE), 0.12)


def pizzicato(freq, seconds):
    return _modes(freq, 0.9, [(1, 1.0, 0.35), (2, 0.4, 0.2), (3, 0.18, 0.12), (4, 0.08, 0.08)], 0.003)


def flute(freq, seconds):
    return _sustained(freq, seconds, (1, 0.22, 0.08, 0.03), 0.07, 0.16, vibrato=0.0035, vib_rate=5.2, vib_delay=0.25)


def whistle(freq, seconds):
    return _sustained(freq, seconds, (1, 0.1, 0.04), 0.04, 0.1, vibrato=0.005, vib_rate=6.0, vib_delay=0.15)


def clarinet(freq, seconds):
    return _sustained(freq, seconds, (1, 0.05, 0.45, 0.04, 0.22, 0.02, 0.1, 0.0, 0.05), 0.05, 0.12,
                      vibrato=0.002, vib_rate=4.8, vib_delay=0.4)


def reed(freq, seconds):
    """Accordion: two reeds a few cents apart."""
    amps = (1, 0.7, 0.55, 0.4, 0.3, 0.22, 0.16, 0.12, 0.08, 0.06)
    return _sustained(freq, seconds, amps, 0.03, 0.08, detune=(-7.0, 7.0))


def pad(freq, seconds, cutoff=1500.0):
    amps = tuple(1 / k for k in range(1, 8))
    x = _sustained(freq, seconds, amps, min(0.6, seconds * 0.4), 1.2, detune=(-6.0, 0.0, 6.0))
    return lowpass(x, cutoff)


def strings(freq, seconds):
    amps = tuple(1 / k for k in range(1, 9))
    x = _sustained(freq, seconds, amps, min(0.9, seconds * 0.5), 1.4, vibrato=0.003, vib_rate=5.0, vib_delay=0.3,
                   detune=(-5.0, 5.0))
    return lowpass(x, 2200.0)


INSTRUMENTS = {"harp": harp, "guitar": guitar, "piano": piano, "music_box": music_box, "celesta": celesta,
               "marimba": marimba, "bell": bell, "bass": bass, "pizzicato": pizzicato, "flute": flute,
               "whistle": whistle, "clarinet": clarinet, "reed": reed, "pad": pad, "dark_pad": lambda freq, seconds: pad(freq, seconds, 700.0),
               "strings": strings}


def _noise(seed, n):
    return np.random.default_rng(seed).normal(0, 1, n)


def _band(x, lo, hi):
    return filtered(x, lambda f: 1 / np.sqrt(1 + (f / hi) ** 4) * (1 - 1 / np.sqrt(1 + (f / lo) ** 4)))


def drum(kind):
    """One hit of a soft kit piece."""
    if kind == "kick":
        t = _t(int(0.35 * RATE))
        x = np.sin(2 * math.pi * (45 * t + 55 / 16 * (1 - np.exp(-t * 16)))) * np.exp(-t / 0.14)
        return _attack(x, 0.002)
    if kind == "frame":  # frame drum
        t = _t(int(0.4 * RATE))
        x = np.sin(2 * math.pi * (95 * t + 40 / 20 * (1 - np.exp(-t * 20)))) * np.exp(-t / 0.16)
        x += lowpass(_noise(11, len(t)), 900) * np.exp(-t / 0.03) * 0.4
        return _attack(x, 0.002)
    if kind == "shaker":
        t = _t(int(0.09 * RATE))
        return _band(_noise(12, len(t)), 4500, 11000) * np.clip(t / 0.012, 0, 1) * np.exp(-t / 0.03) * 0.6
    if kind == "tamb":
        t = _t(int(0.25 * RATE))
        x = _band(_noise(13, len(t)), 6000, 13000) * np.exp(-t / 0.07)
        for f in (5200, 7400, 9100):
            x += 0.15 * np.sin(2 * math.pi * f * t) * np.exp(-t / 0.1)
        return _attack(x * 0.5, 0.001)
    if kind in ("tick", "tock"):
        f = 2100 if kind == "tick" else 1500
        t = _t(int(0.08 * RATE))
        x = np.sin(2 * math.pi * f * t) * np.exp(-t / 0.012) + _band(_noise(14, len(t)), 2000, 8000) * np.exp(-t / 0.004)
        return _attack(x * 0.5, 0.0005)
    raise ValueError("unknown drum " + kind)
