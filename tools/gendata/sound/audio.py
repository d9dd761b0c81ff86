"""Sound effects and ambient loops, synthesised with numpy; WAV and Ogg Vorbis writers."""
import math
import subprocess
import wave

import numpy as np

RATE = 44100


def write_wav(path, samples, rate=RATE):
    """Mono (1-D) or stereo (N x 2) float samples in -1..1 as 16-bit PCM."""
    data = np.clip(samples, -1, 1)
    channels = 1 if data.ndim == 1 else data.shape[1]
    pcm = (data * 32767).astype("<i2").tobytes()
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm)


def encode_ogg(wav_path, ogg_path, serial, quality=3):
    subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", str(serial), "-o", ogg_path, wav_path],
                   check=True)


def t_axis(seconds, rate=RATE):
    return np.arange(int(seconds * rate), dtype=np.float64) / rate


def env(t, attack, decay):
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    return a * np.exp(-np.maximum(t - attack, 0) / decay)


def lowpass(x, cutoff, rate=RATE):
    spec = np.fft.rfft(x, axis=0)
    f = np.fft.rfftfreq(x.shape[0], 1 / rate)
    resp = 1 / np.sqrt(1 + (f / cutoff) ** 4)
    return np.fft.irfft(spec * (resp if x.ndim == 1 else resp[:, None]), n=x.shape[0], axis=0)


def bandpass(x, lo, hi, rate=RATE):
    spec = np.fft.rfft(x)
    f = np.fft.rfftfreq(x.shape[0], 1 / rate)
    resp = 1 / np.sqrt(1 + (f / hi) ** 4) * (1 - 1 / np.sqrt(1 + (f / lo) ** 4))
    return np.fft.irfft(spec * resp, n=x.shape[0])


def bell(freq, seconds, t0=0.0, decay=0.6, ratio=3.5, index=2.0, total=None, rate=RATE):
    """FM bell tone starting at t0 inside a buffer of total seconds."""
    total = total or seconds + t0
    out = np.zeros(int(total * rate))
    t = t_axis(seconds, rate)
    e = env(t, 0.003, decay)
    mod = index * e * np.sin(2 * math.pi * freq * ratio * t)
    tone = np.sin(2 * math.pi * freq * t + mod) * e
    i0 = int(t0 * rate)
    n = min(len(tone), len(out) - i0)
    out[i0:i0 + n] += tone[:n]
    return out


def pluck(freq, seconds, bright=0.5, decay=0.8, rate=RATE):
    t = t_axis(seconds, rate)
    out = np.zeros_like(t)
    for k in range(1, 9):
        out += (bright ** (k - 1)) / k * np.sin(2 * math.pi * freq * k * t + 0.3 * k) * np.exp(-t * k / decay * 0.7)
    return out * env(t, 0.004, decay)


def normalise(x, peak=0.8):
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def fade_edges(x, ms=6, rate=RATE):
    n = int(rate * ms / 1000)
    if len(x) > 2 * n:
        ramp = np.linspace(0, 1, n)
        x[:n] *= ramp
        x[-n:] *= ramp[::-1]
    return x


# --- effects ----------------------------------------------------------------

def effect(kind, rng):
    if kind == "tick":  # a soft wooden tick with a little ring
        t = t_axis(0.14)
        x = np.sin(2 * math.pi * 1320 * t) * env(t, 0.001, 0.025) * 0.6
        x += bandpass(rng.normal(0, 1, len(t)), 1500, 5000) * env(t, 0.0005, 0.008) * 0.5
        x += bell(2640, 0.14, decay=0.05) * 0.15
        return normalise(x, 0.5)
    if kind == "press":  # a knock and a warm chime
        t = t_axis(0.32)
        x = np.sin(2 * math.pi * (220 - 80 * t) * t) * env(t, 0.001, 0.04)
        x += bandpass(rng.normal(0, 1, len(t)), 300, 2500) * env(t, 0.0005, 0.012) * 0.6
        x += bell(880, 0.32, decay=0.12, index=1.2) * 0.35 + bell(1320, 0.32, decay=0.09, index=0.8) * 0.2
        return normalise(x, 0.7)
    if kind == "pause":  # ding-dong
        x = bell(784, 1.0, 0.0, decay=0.35, total=1.0) + bell(587, 0.8, 0.2, decay=0.4, total=1.0)
        return normalise(x, 0.6)
    if kind == "pick":  # rising sparkle
        x = np.zeros(int(0.5 * RATE))
        for i, f in enumerate((1046, 1318, 1568, 2093)):
            x += bell(f, 0.5 - i * 0.06, i * 0.06, decay=0.12, index=1.0, total=0.5) * (0.7 + 0.1 * i)
        return normalise(x, 0.6)
    if kind == "place_right":  # a major chord chime
        x = np.zeros(int(0.9 * RATE))
        for i, f in enumerate((523, 659, 784, 1046)):
            x += bell(f, 0.9 - i * 0.04, i * 0.04, decay=0.3, index=1.5, total=0.9)
        return normalise(x, 0.65)
    if kind == "place":  # a dull wooden thud
        t = t_axis(0.22)
        x = np.sin(2 * math.pi * (140 - 60 * t) * t) * env(t, 0.001, 0.05)
        x += lowpass(rng.normal(0, 1, len(t)), 900) * env(t, 0.0005, 0.02) * 0.8
        return normalise(x, 0.7)
    if kind == "whoosh":  # filtered noise sweeping up and down
        t = t_axis(0.45)
        n = rng.normal(0, 1, len(t))
        x = np.zeros_like(t)
        for lo in (300, 700, 1400, 2800):
            x += bandpass(n, lo, lo * 1.6) * np.exp(-((t - 0.1 - lo / 12000) / 0.09) ** 2)
        return normalise(fade_edges(x), 0.5)
    if kind == "gull":  # two falling cries
        x = np.zeros(int(1.1 * RATE))
        for start in (0.0, 0.45):
            t = t_axis(0.4)
            f = 1500 - 700 * t / 0.4 + 120 * np.sin(2 * math.pi * 9 * t)
            ph = 2 * math.pi * np.cumsum(f) / RATE
            cry = (np.sin(ph) + 0.4 * np.sin(2 * ph) + 0.2 * np.sin(3 * ph)) * env(t, 0.03, 0.15)
            i0 = int(start * RATE)
            x[i0:i0 + len(cry)] += cry
        return normalise(fade_edges(x), 0.45)
    if kind.startswith("tine"):  # a music box's tine: tine1 .. tine5 climb a pentatonic scale
        f = 1046.5 * 2 ** ((0, 2, 4, 7, 9)[int(kind[4:]) - 1] / 12)
        t = t_axis(2.2)
        x = np.sin(2 * math.pi * f * t) * np.exp(-t / 0.7) + 0.1 * np.sin(4 * math.pi * f * t) * np.exp(-t / 0.3)
        x += 0.25 * np.sin(2 * math.pi * f * 6.27 * t) * np.exp(-t / 0.08)
        return normalise(fade_edges(x), 0.6)
    if kind == "waves":  # a seamless loop of surf
        seconds = 8.0
        t = t_axis(seconds)
        n = lowpass(rng.normal(0, 1, len(t)), 1200)
        swell = 0.35 + 0.65 * (0.5 - 0.5 * np.cos(2 * math.pi * t / 4.0)) ** 2
        return normalise(n * swell, 0.5)
    raise ValueError("unknown effect kind " + kind)
