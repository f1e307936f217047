"""Turns a raw rendering into a factory sample file, and measures one.

Every file leaves here the same way: DC removed, cut to start at its attack,
ended in silence (or kept whole when it is made to loop end-to-start),
peak-normalised, dithered to 16 bits, mono, 48 kHz. The pitch measurement is
the one the project's test repeats: the named note's partial in a long
Blackman-Harris spectrum, with nothing loud below it.
"""

import numpy as np
import scipy.io.wavfile
import scipy.signal

RATE = 48000
PEAK_DB = -1.0
NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12)


def note_of(name):
    """MIDI note of the note name that ends a file name such as 'Lyre Ab4'."""
    token = name.split()[-1]
    note = NOTE_NAMES[token[0]]
    rest = token[1:]
    if rest.startswith("b"):
        note -= 1
        rest = rest[1:]
    elif rest.startswith("#"):
        note += 1
        rest = rest[1:]
    return note + 12 * (int(rest) + 1)


def mono(x):
    x = np.asarray(x, dtype=np.float64)
    return x.mean(axis=1) if x.ndim == 2 else x


def remove_dc(x):
    sos = scipy.signal.butter(2, 12.0, "highpass", fs=RATE, output="sos")
    return scipy.signal.sosfilt(sos, x - np.mean(x[: min(len(x), 4800)]))


def fade(n, rising=True):
    ramp = 0.5 - 0.5 * np.cos(np.linspace(0, np.pi, n)) if n > 0 else np.zeros(0)
    return ramp if rising else ramp[::-1]


def envelope_db(x, hop=480):
    frames = len(x) // hop
    blocks = x[: frames * hop].reshape(frames, hop)
    return 10 * np.log10(np.mean(blocks**2, axis=1) + 1e-20), hop


def trim(x, floor_db=-62.0, max_seconds=None, tail_seconds=0.08, onset_db=-45.0):
    """Starts at the attack and ends where the sound has fallen into silence."""
    peak = np.max(np.abs(x))
    above = np.nonzero(np.abs(x) > peak * 10 ** (onset_db / 20))[0]
    lead = int(0.0005 * RATE)
    start = max(0, above[0] - lead)
    x = x[start:].copy()
    x[:lead] *= fade(min(lead, len(x)))
    env, hop = envelope_db(x)
    loud = np.max(env)
    alive = np.nonzero(env > loud + floor_db)[0]
    end = min(len(x), (alive[-1] + 1) * hop + int(tail_seconds * RATE))
    if max_seconds is not None:
        end = min(end, int(max_seconds * RATE))
    x = x[:end]
    n = min(len(x) // 4, int(tail_seconds * RATE))
    x[-n:] *= fade(n, rising=False)
    return x


def make_loop(x, crossfade_seconds=0.5):
    """Folds the end into the start so the file repeats without a seam."""
    n = int(crossfade_seconds * RATE)
    head, body, tail = x[:n], x[n:-n] if n else x, x[-n:]
    u = np.linspace(0, 1, n, endpoint=False)
    # Equal power: the two ends are uncorrelated noise.
    joined = tail * np.cos(0.5 * np.pi * u) + head * np.sin(0.5 * np.pi * u)
    return np.concatenate([joined, body[: len(body)]])


def write(path, x, seed=1):
    x = np.asarray(x, dtype=np.float64)
    x = x * (10 ** (PEAK_DB / 20) / np.max(np.abs(x)))
    rng = np.random.default_rng(seed)
    lsb = 1.0 / 32768
    dither = (rng.random(len(x)) - rng.random(len(x))) * lsb
    pcm = np.clip(np.round((x + dither) * 32767), -32768, 32767).astype(np.int16)
    scipy.io.wavfile.write(path, RATE, pcm)


def read(path):
    """Samples as floats in -1..1, and the rate, of a 16-bit, 32-bit or float WAV."""
    rate, raw = scipy.io.wavfile.read(path)
    if raw.dtype.kind == "f":
        return rate, raw.astype(np.float64)
    return rate, raw.astype(np.float64) / float(2 ** (8 * raw.dtype.itemsize - 1))


# --- the measurement the test repeats ------------------------------------------------


def loudest_window(x, size=4096):
    best, best_start = -1.0, 0
    for s in range(0, max(1, len(x) - size + 1), size // 2):
        e = float(np.sum(x[s : s + size] ** 2))
        if e > best:
            best, best_start = e, s
    return best_start


def power_spectrum(x, start):
    """Power of a Blackman-Harris window of up to 65536 samples from start, and its size."""
    n = 1 << int(np.floor(np.log2(min(65536, len(x) - start))))
    u = 2 * np.pi * np.arange(n) / n
    w = 0.35875 - 0.48829 * np.cos(u) + 0.14128 * np.cos(2 * u) - 0.01168 * np.cos(3 * u)
    return np.abs(np.fft.rfft(x[start : start + n] * w)) ** 2, n


def measure_pitch(x, expected_hz, harmonic=1, rate=RATE):
    """(Hz, strength dB, lower dB) of the fundamental near expected_hz.

    The partial within half a semitone of harmonic x expected_hz, found in a
    long spectrum of the loudest stretch and placed between bins, divided back
    by harmonic. Strength: that partial against the loudest one. Lower: the
    loudest partial below 0.9 of it against it; a sound pitched lower than
    its name carries its real fundamental there.
    """
    start = max(0, min(loudest_window(x), len(x) - 4096))
    p, n = power_spectrum(x, start)
    target = harmonic * expected_hz
    lo = int(np.floor(target * 2 ** (-50 / 1200) * n / rate))
    hi = int(np.ceil(target * 2 ** (50 / 1200) * n / rate))
    k = lo + int(np.argmax(p[lo : hi + 1]))
    a, b, c = (np.log(p[k + d] + 1e-30) for d in (-1, 0, 1))
    h = a - 2 * b + c
    off = 0.5 * (a - c) / h if abs(h) > 1e-12 else 0.0
    hz = (k + off) * rate / n / harmonic
    strength = 10 * np.log10(p[k] / np.max(p[1:]))
    floor = max(1, int(30.0 * n / rate))
    below = p[floor : int(0.9 * target * n / rate)]
    lower = 10 * np.log10(np.max(below) / p[k]) if len(below) else -200.0
    return hz, strength, lower


def cents(f, ref):
    return 1200 * np.log2(f / ref)
