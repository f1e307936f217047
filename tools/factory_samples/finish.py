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


def ring_out(x, start_seconds, end_seconds, power=2, floor_db=-62.0, onset_db=-45.0):
    """Lets a note that would ring on at a steady level die as a string does.

    An extra fall in dB that grows with the time from start_seconds (after
    the onset) to the given power: squared, it bends the note's own decay
    without a corner; linear from the onset, it is a more damped body's
    steady exponential decay. It is deep enough that the note reaches
    floor_db against its loudest 10 ms at end_seconds.
    """
    peak = np.max(np.abs(x))
    onset = int(np.nonzero(np.abs(x) > peak * 10 ** (onset_db / 20))[0][0])
    a, b = onset + int(start_seconds * RATE), onset + int(end_seconds * RATE)
    env, _ = envelope_db(x)
    window = int(0.1 * RATE)
    level_db = 10 * np.log10(np.mean(x[b - window : b] ** 2) + 1e-30) - np.max(env)
    depth = max(0.0, level_db - floor_db)
    u = np.clip((np.arange(len(x)) - a) / (b - a), 0, None)
    return x * 10 ** (-depth * u**power / 20)


CLICK_LIMIT = 12.0  # a step this many times its neighbourhood's is heard as a tick


def declick(x, rate=RATE):
    """Softens lone ticks past the attack: each step that stands CLICK_LIMIT
    times over its neighbourhood gets a 4 ms dip that brings it to half that."""
    x = x.copy()
    attack = int(0.05 * rate)
    own = int(CLICK_OWN * rate)
    for _ in range(50):
        r = click_ratios(x, rate)
        r[:attack] = 0
        i = int(np.argmax(r))
        if r[i] < CLICK_LIMIT:
            break
        lo, hi = max(0, i - 2 * own), min(len(x), i + 2 * own + 2)
        dip = np.hanning(hi - lo + 2)[1:-1]
        x[lo:hi] *= 1 - (1 - 0.5 * CLICK_LIMIT / r[i]) * dip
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


# --- the measurements the test repeats ----------------------------------------------


def power_spectrum(x, start, n):
    """Power of a Blackman-Harris window of n samples from start."""
    u = 2 * np.pi * np.arange(n) / n
    w = 0.35875 - 0.48829 * np.cos(u) + 0.14128 * np.cos(2 * u) - 0.01168 * np.cos(3 * u)
    return np.abs(np.fft.rfft(x[start : start + n] * w)) ** 2


SETTLE_SECONDS = 0.1  # a bow's bite, a pick's snap or a slide into the note
SUSTAIN_FROM_DB = -6.0
SUSTAIN_TO_DB = -30.0


def sustain(x, rate=RATE):
    """(start, end) of the stretch a listener hears the pitch in.

    From a tenth of a second after the sound first comes within 6 dB of its
    loudest (past the attack, where strings are pulled sharp and bows bite)
    to where it has fallen 30 dB, in 10 ms steps.
    """
    hop = rate // 100
    env, _ = envelope_db(x, hop)
    loud = np.max(env)
    start = int(np.nonzero(env >= loud + SUSTAIN_FROM_DB)[0][0]) * hop + int(SETTLE_SECONDS * rate)
    end = (int(np.nonzero(env >= loud + SUSTAIN_TO_DB)[0][-1]) + 1) * hop
    return start, end


def sustain_spectrum(x, rate=RATE):
    """Power spectrum summed over the sustain, and its size.

    Windows of 32768 samples (16384 in a file too short for that) a quarter
    apart; at least one window even when the sustain is shorter.
    """
    start, end = sustain(x, rate)
    n = 32768 if len(x) - start >= 32768 else 16384
    start = max(0, min(start, len(x) - n))
    end = min(len(x), max(end, start + n))
    p = 0
    for s in range(start, end - n + 1, n // 4):
        p = p + power_spectrum(x, s, n)
    return p, n


PARTIAL_CENTS = 60.0  # either side of a partial's peak: its vibrato and sidebands
PARTIAL_BINS = 6  # and never less than the window's own main lobe


def measure_pitch(x, expected_hz, harmonic=1, rate=RATE):
    """(Hz, strength dB, lower dB) of the fundamental near expected_hz, over the sustain.

    The partial within half a semitone of harmonic x expected_hz in the
    spectrum summed over the sustain, its mean frequency taken over its
    peak and sidebands, divided back by harmonic: for a harmonic tone the
    fundamental's frequency is the inverse of its mean period; a bell or
    gong has no common period, and its named partial is what is tuned. Strength: that partial against the
    loudest one. Lower: the loudest partial below 0.9 of it against it; a
    sound pitched lower than its name carries its real fundamental there.
    """
    p, n = sustain_spectrum(x, rate)
    target = harmonic * expected_hz
    lo = int(np.floor(target * 2 ** (-50 / 1200) * n / rate))
    hi = int(np.ceil(target * 2 ** (50 / 1200) * n / rate))
    k = lo + int(np.argmax(p[lo : hi + 1]))
    # The power-weighted mean frequency around the peak: vibrato spreads a
    # partial into sidebands, and the strongest of them may lie a sideband
    # away from the centre the note swings about.
    reach = max(PARTIAL_BINS, int(np.ceil(k * (2 ** (PARTIAL_CENTS / 1200) - 1))))
    bins = np.arange(max(1, k - reach), min(len(p), k + reach + 1))
    hz = float(np.sum(bins * p[bins]) / np.sum(p[bins])) * rate / n / harmonic
    strength = 10 * np.log10(p[k] / np.max(p[1:]))
    floor = max(1, int(30.0 * n / rate))
    below = p[floor : int(0.9 * target * n / rate)]
    lower = 10 * np.log10(np.max(below) / p[k]) if len(below) else -200.0
    return hz, strength, lower


def cents(f, ref):
    return 1200 * np.log2(f / ref)


CLICK_NEIGHBOURHOOD = 0.02  # seconds either side
CLICK_OWN = 0.001  # seconds either side that belong to the step itself


def click_ratios(x, rate=RATE):
    """Each sample step against the RMS step of the 20 ms around it.

    The millisecond around the step is left out of its neighbourhood, so a
    lone tick in a quiet tail stands far above it, while noise, however
    loud, stays within a few times its own RMS.
    """
    d2 = np.diff(x) ** 2
    c = np.concatenate([[0.0], np.cumsum(d2)])
    n = len(d2)
    i = np.arange(n)
    wide, own = int(CLICK_NEIGHBOURHOOD * rate), int(CLICK_OWN * rate)
    lo, hi = np.clip(i - wide, 0, n), np.clip(i + wide + 1, 0, n)
    olo, ohi = np.clip(i - own, 0, n), np.clip(i + own + 1, 0, n)
    energy = (c[hi] - c[lo]) - (c[ohi] - c[olo])
    count = (hi - lo) - (ohi - olo)
    local = np.sqrt(np.maximum(energy, 0) / np.maximum(count, 1))
    return np.sqrt(d2) / (local + 1e-5)


def end_db(x, rate=RATE):
    """The loudest 10 ms of the file's last quarter second (its last quarter
    when shorter) against its loudest 10 ms: how far a one-shot has died
    away before the file ends."""
    hop = rate // 100
    env, _ = envelope_db(x, hop)
    last = max(1, min(25, len(env) // 4))
    return float(np.max(env[-last:]) - np.max(env))
