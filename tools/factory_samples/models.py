"""Physical models and shaped noise for the factory samples no sound font holds.

Each maker returns mono float samples at 48 kHz, deterministic for its seed.
Struck and rubbed bodies are sums of their modes (a mode: a damped sine at
its ratio of the fundamental); strings are additive or Karplus-Strong;
textures shape noise in the short-time spectrum, so a band can wander and
swell as slowly as the real sound does.
"""

import numpy as np
import scipy.signal

from finish import RATE

TAU = 2 * np.pi


def seconds(n):
    return np.arange(int(n * RATE)) / RATE


def rng(seed):
    return np.random.default_rng(seed)


def ramp_in(t, attack):
    return np.clip(t / attack, 0, 1) ** 2 * (3 - 2 * np.clip(t / attack, 0, 1)) if attack > 0 else np.ones_like(t)


def band(x, lo, hi, order=2):
    sos = scipy.signal.butter(order, [lo, hi], "bandpass", fs=RATE, output="sos")
    return scipy.signal.sosfilt(sos, x)


def lowpass(x, hz, order=2):
    return scipy.signal.sosfilt(scipy.signal.butter(order, hz, "lowpass", fs=RATE, output="sos"), x)


def highpass(x, hz, order=2):
    return scipy.signal.sosfilt(scipy.signal.butter(order, hz, "highpass", fs=RATE, output="sos"), x)


def resonance(x, hz, q):
    b, a = scipy.signal.iirpeak(hz, q, fs=RATE)
    return scipy.signal.lfilter(b, a, x)


def modes(t, f0, ratios, amps, decays, attack=0.001, phase_jitter=None):
    """A struck body: damped sines, each starting at zero phase so the attack is clean."""
    out = np.zeros_like(t)
    for i, (r, a, d) in enumerate(zip(ratios, amps, decays)):
        f = f0 * r
        if f >= 0.45 * RATE:
            continue
        out += a * np.exp(-t / d) * np.sin(TAU * f * t)
    return out * ramp_in(t, attack)


def mallet(r, length_s, bright_hz, seed_scale=1.0):
    """A short felt or wood contact: a noise burst under a steep decay."""
    t = seconds(length_s)
    return lowpass(r.standard_normal(len(t)), bright_hz) * np.exp(-t / (length_s / 5)) * seed_scale


def glide_phase(freq):
    """Phase of a tone whose frequency moves: the running sum of it."""
    return TAU * np.cumsum(freq) / RATE


def additive(phase, amps):
    return sum(a * np.sin((k + 1) * phase) for k, a in enumerate(amps) if a)


def stft_noise(duration, mask, seed, nfft=2048):
    """Noise whose short-time spectrum follows mask(times, freqs) (an amplitude array)."""
    r = rng(seed)
    hop = nfft // 4
    frames = int(duration * RATE / hop) + 4
    freqs = np.fft.rfftfreq(nfft, 1 / RATE)
    times = np.arange(frames) * hop / RATE
    m = mask(times[:, None], freqs[None, :])
    recipe = m * np.exp(1j * TAU * r.random(m.shape))
    _, x = scipy.signal.istft(recipe.T, fs=RATE, nperseg=nfft, noverlap=nfft - hop)
    x = x[: int(duration * RATE)]
    return x / np.sqrt(np.mean(x**2))


def gauss(x, mu, width):
    return np.exp(-0.5 * ((x - mu) / width) ** 2)


# --- rubbed, bowed and blown ---------------------------------------------------------


def wine_glass(f0):
    r = rng(11)
    t = seconds(7.0)
    env = ramp_in(t, 0.7) * np.where(t < 5.6, 1.0, np.exp(-(t - 5.6) / 0.35))
    # Two nearly equal bending modes beat slowly, as a glass does under a finger.
    tone = 0.7 * np.sin(TAU * f0 * t) + 0.3 * np.sin(TAU * (f0 + 0.7) * t)
    tone += 0.035 * np.sin(TAU * f0 * 2.32 * t) + 0.012 * np.sin(TAU * f0 * 4.25 * t)
    rub = resonance(r.standard_normal(len(t)), f0, 40) * 0.02
    squeak = band(r.standard_normal(len(t)), 2000, 6000) * 0.002
    return env * (tone * (1 + 0.06 * np.sin(TAU * 2.3 * t)) + rub + squeak)


def bowed_string(f0, t, r, bright=1.0, vibrato_cents=8, vibrato_hz=5.2, vibrato_delay=0.3, slide_cents=0.0):
    """A bowed tone: a sawtooth-like spectrum, vibrato, and the hiss of the bow."""
    vib = vibrato_cents * np.clip((t - vibrato_delay) / 0.5, 0, 1) * np.sin(TAU * vibrato_hz * t)
    slide = slide_cents * np.exp(-t / 0.05)
    freq = f0 * 2 ** ((vib + slide) / 1200) * (1 + 0.0007 * lowpass(r.standard_normal(len(t)), 8))
    phase = glide_phase(freq)
    n = int(0.45 * RATE / f0)
    amps = [(1 / (k + 1)) * np.exp(-k * 0.12 / bright) for k in range(min(n, 40))]
    tone = additive(phase, amps)
    bow = band(r.standard_normal(len(t)), 1500, 7000) * 0.03
    return tone + bow


def bowed_psaltery(f0):
    r = rng(12)
    t = seconds(5.0)
    x = bowed_string(f0, t, r, bright=1.4, vibrato_cents=0)
    # The bow swells and leaves; the metal string rings on by itself.
    bowing = np.where(t < 3.2, ramp_in(t, 0.35) * (0.8 + 0.2 * np.sin(np.pi * np.clip(t / 3.2, 0, 1))), 0)
    ring = np.where(t >= 3.2, 0.8 * np.exp(-(t - 3.2) / 0.5), 0)
    x = x * (bowing + ring)
    x = resonance(x, 900, 2) * 0.5 + resonance(x, 2400, 3) * 0.3 + x * 0.4
    return x


def erhu(f0):
    r = rng(13)
    t = seconds(4.2)
    # The player's vibrato is a finger rolling on a string with no
    # fingerboard: wide, and never quite the same rate or depth twice.
    wander = lowpass(r.standard_normal(len(t)), 1.5)
    wander /= np.max(np.abs(wander))
    depth = 28 * np.clip((t - 0.35) / 0.6, 0, 1) * (1 + 0.25 * wander)
    vib_phase = glide_phase(np.full(len(t), 5.8) * (1 + 0.06 * wander) * TAU) / TAU
    slide = -70 * np.exp(-t / 0.06)
    freq = f0 * 2 ** ((depth * np.sin(vib_phase) + slide) / 1200)
    phase = glide_phase(freq)
    n = int(0.45 * RATE / f0)
    tone = additive(phase, [(1 / (k + 1)) * np.exp(-k * 0.17) for k in range(min(n, 40))])
    # Bow pressure is never steady: the tone swells and thins a little.
    pressure = 1 + 0.06 * lowpass(r.standard_normal(len(t)), 4) / 0.02
    # The hair grips and slips once a period: a burst of friction noise at
    # each slip, broad and bright, plus the steady hiss of hair on rosin.
    slip = (0.5 + 0.5 * np.cos(phase)) ** 8
    friction = band(r.standard_normal(len(t)), 600, 9000) * slip * 0.22
    hiss = band(r.standard_normal(len(t)), 2000, 12000) * 0.012 * pressure
    x = tone * pressure + friction + hiss
    # The python-skin membrane: a nasal peak near 1 kHz and a thin top.
    x = resonance(x, 1050, 4) * 1.2 + resonance(x, 2600, 5) * 0.5 + highpass(x, 400) * 0.3
    env = ramp_in(t, 0.12) * np.where(t < 3.9, 1.0, np.exp(-(t - 3.9) / 0.08))
    return x * env


def cello_harmonics(f0):
    r = rng(14)
    t = seconds(4.5)
    vib = 4 * np.clip((t - 0.4) / 0.6, 0, 1) * np.sin(TAU * 5.0 * t)
    phase = glide_phase(f0 * 2 ** (vib / 1200))
    # A touched node leaves a nearly pure, glassy tone with a breath of bow.
    tone = additive(phase, [1.0, 0.10, 0.06, 0.02, 0.01])
    bow = band(r.standard_normal(len(t)), 800, 5000) * 0.02
    env = ramp_in(t, 0.2) * np.where(t < 4.0, 1.0, np.exp(-(t - 4.0) / 0.12))
    return (tone + bow) * env


def bowed_vibraphone(f0):
    r = rng(15)
    t = seconds(8.0)
    bowing = ramp_in(t, 0.6) * np.where(t < 4.5, 1.0, np.exp(-(t - 4.5) / 1.3))
    tone = np.sin(TAU * f0 * t) + 0.06 * np.sin(TAU * 4 * f0 * t) + 0.01 * np.sin(TAU * 10 * f0 * t)
    # The motor is off: a steady bar, a faint bow on its edge.
    rub = resonance(r.standard_normal(len(t)), f0, 60) * 0.02 + band(r.standard_normal(len(t)), 3000, 8000) * 0.003
    return bowing * (tone + rub)


def squidpipes(f0):
    """A reed chanter over a drone an octave down, as a set of pipes sounds."""
    r = rng(16)
    t = seconds(5.0)
    freq = f0 * (1 + 0.0015 * lowpass(r.standard_normal(len(t)), 5))
    phase = glide_phase(freq)
    # A double reed: a narrow pulse rich in both odd and even harmonics.
    amps = [1.0, 0.9, 0.75, 0.7, 0.5, 0.45, 0.3, 0.25, 0.2, 0.15, 0.12, 0.1, 0.08]
    amps += [0.08 * 0.8**k for k in range(1, 14)]
    chanter = additive(phase, amps)
    # The bag's pressure is never quite steady under the arm.
    chanter *= 1 + 0.04 * lowpass(r.standard_normal(len(t)), 3) / 0.01
    chanter = resonance(chanter, 1300, 3) + resonance(chanter, 2900, 4) * 0.6 + chanter * 0.3
    drone = additive(glide_phase(np.full(len(t), f0 / 2)), [0.5, 0.5, 0.35, 0.25, 0.15]) * 0.12
    breath = band(r.standard_normal(len(t)), 2000, 8000) * 0.02
    env = ramp_in(t, 0.06) * np.where(t < 4.6, 1.0, np.exp(-(t - 4.6) / 0.07))
    return env * (chanter + drone + breath)


def didgeridoo(f0):
    r = rng(17)
    t = seconds(8.0)
    freq = f0 * (1 + 0.001 * lowpass(r.standard_normal(len(t)), 3))
    phase = glide_phase(freq)
    # Lips buzz in narrow pulses; the tube's formants move with the mouth.
    n = int(4000 / f0)
    buzz = additive(phase, [1.0 / (k + 1) ** 0.7 for k in range(n)])
    mouth = 800 + 500 * (0.5 + 0.5 * np.sin(TAU * 0.45 * t + 0.6 * np.sin(TAU * 0.17 * t)))
    out = np.zeros_like(t)
    block = 480
    zi = None
    for s in range(0, len(t), block):
        b, a = scipy.signal.iirpeak(mouth[s], 3.0, fs=RATE)
        seg, zi = scipy.signal.lfilter(b, a, buzz[s : s + block], zi=zi if zi is not None else np.zeros(2))
        out[s : s + block] = seg
    low = resonance(buzz, f0, 3) * 1.5 + resonance(buzz, 3 * f0, 5) * 0.4
    breath = lowpass(r.standard_normal(len(t)), 1200) * 0.03
    env = ramp_in(t, 0.15) * np.where(t < 7.5, 1.0, np.exp(-(t - 7.5) / 0.1))
    return env * (low + out * 0.8 + breath) * (1 + 0.08 * np.sin(TAU * 0.9 * t))


# --- struck and plucked --------------------------------------------------------------


def hand_chime(f0):
    r = rng(21)
    t = seconds(9.0)
    # A tuned tube on a handle, struck by a soft clapper: its bending modes
    # (free bar: 1, 2.76, 5.40, 8.93, 13.3) with the twelfth (3.0) tuned in,
    # as chime makers do, so it sings a fifth above the octave; the upper
    # modes fade first. Each mode is a pair a fraction of a hertz apart (the
    # tube is never perfectly round), so the ring shimmers slowly.
    ratios = [1.0, 2.76, 3.0, 5.40, 8.93, 13.34]
    amps = [1.0, 0.22, 0.35, 0.16, 0.08, 0.04]
    decays = [1.25, 0.7, 0.9, 0.35, 0.16, 0.08]
    tone = modes(t, f0, ratios, amps, decays, attack=0.0008)
    tone += 0.25 * modes(t, f0 * 1.0011, ratios[:3], amps[:3], decays[:3], attack=0.0008)
    click = np.pad(mallet(r, 0.006, 4000) * 0.25, (0, len(t)))[: len(t)]
    return tone + click


def gong(f0):
    r = rng(22)
    t = seconds(10.0)
    # A bossed gong: the boss sings the note, and the dished face around it
    # has modes at no simple ratio to it or to each other. The soft beater
    # sets the low modes going; the metal then passes energy upwards, so
    # each higher mode swells after the strike (later the higher it is) and
    # the sound blooms for a second before it dies away.
    out = np.sin(TAU * f0 * t) * np.exp(-t / 1.6) * ramp_in(t, 0.004)
    out += 0.35 * np.sin(TAU * f0 * 1.0017 * t) * np.exp(-t / 1.4) * ramp_in(t, 0.004)
    low = [1.43, 1.87, 2.29, 2.71, 3.19]
    for i, q in enumerate(low):
        a = 0.35 / (1 + 0.4 * i)
        out += a * np.sin(TAU * f0 * q * t + r.random() * TAU) * np.exp(-t / (1.2 - 0.12 * i)) * ramp_in(t, 0.01 + 0.05 * i)
    # The bloom: a dense cloud of higher modes, each rising over up to a
    # second and a half and decaying faster the higher it sits.
    for q in np.sort(r.uniform(3.6, 34.0, 70)):
        rise = 0.2 + 0.05 * q
        decay = 2.6 / (1 + 0.08 * q)
        a = 0.3 / (1 + 0.05 * q) * (0.5 + r.random())
        swell = (1 - np.exp(-t / rise)) ** 2
        out += a * np.sin(TAU * f0 * q * t + r.random() * TAU) * swell * np.exp(-t / decay)
    thud = np.pad(mallet(r, 0.05, 300) * 0.5, (0, len(t)))[: len(t)]
    return out + thud


def balafon(f0):
    r = rng(23)
    t = seconds(2.6)
    bar = modes(t, f0, [1.0, 3.93, 9.0], [1.0, 0.35, 0.08], [0.28, 0.07, 0.02])
    strike = np.pad(mallet(r, 0.012, 3500) * 0.5, (0, len(t)))[: len(t)]
    body = bar + strike
    # The gourd below the bar resonates, and its spider-silk membrane buzzes
    # whenever the air in it pushes hard enough.
    gourd = resonance(body, f0, 8)
    buzz = band(r.standard_normal(len(t)), 1500, 6000) * np.clip(np.abs(gourd) - 0.15, 0, None) * 0.5
    return body + 0.6 * gourd + buzz


def karplus(f0, duration, r, damping, brightness, pluck_position=0.18):
    """A plucked string: a delay loop with a low-pass in it, tuned to f0."""
    n = int(duration * RATE)
    period = RATE / f0
    # The loop's averaging filter adds half a sample of delay; an all-pass
    # takes the fraction, so the string sits at its note.
    delay = period - 0.5
    length = int(np.floor(delay)) - 1
    frac = delay - length
    c = (1 - frac) / (1 + frac)
    excite = lowpass(r.standard_normal(length), brightness * f0 * 2 + 200, 1)
    # A pluck near the bridge leaves out the partials with a node there.
    shift = int(pluck_position * length)
    excite = excite - np.roll(excite, shift)
    buf = np.zeros(length)
    buf[:] = excite
    out = np.zeros(n)
    idx, prev, ap_x, ap_y = 0, 0.0, 0.0, 0.0
    for i in range(n):
        y = buf[idx]
        avg = damping * (0.5 * y + 0.5 * prev)
        prev = y
        ap = c * avg + ap_x - c * ap_y
        ap_x, ap_y = avg, ap
        buf[idx] = ap
        out[i] = y
        idx = (idx + 1) % length
    # A finger or plectrum leaves the string over a millisecond or two.
    return out * ramp_in(np.arange(n) / RATE, 0.0015)


def lyre(f0):
    r = rng(24)
    x = karplus(f0, 6.5, r, 0.997, 3.0, 0.3)
    # Gut strings on a small wooden box: a warm, hollow resonance.
    return resonance(x, 280, 2) * 0.6 + resonance(x, 1100, 3) * 0.4 + x * 0.5


def zither(f0):
    r = rng(25)
    x = karplus(f0, 8.0, r, 0.9986, 8.0, 0.12)
    # The unplucked strings ring along, faintly.
    for ratio, gain in ((2.0, 0.06), (1.5, 0.04)):
        x += gain * karplus(f0 * ratio, 8.0, r, 0.9988, 2.0, 0.5)
    return resonance(x, 450, 2) * 0.4 + resonance(x, 2500, 2) * 0.3 + x * 0.6


def wind_chimes():
    r = rng(26)
    t = seconds(8.0)
    out = np.zeros_like(t)
    notes = [72, 74, 76, 79, 81, 84]
    strike = 0.0
    while strike < 5.5:
        f = 440 * 2 ** ((notes[r.integers(len(notes))] - 69) / 12)
        n0 = int(strike * RATE)
        tt = t[: len(t) - n0]
        vel = 0.4 + 0.6 * r.random() * np.exp(-strike / 3)
        tone = modes(tt, f, [1.0, 2.756, 5.404, 8.933], [1.0, 0.5, 0.25, 0.1], [2.2, 0.9, 0.4, 0.2])
        out[n0:] += vel * tone
        strike += r.exponential(0.22) + 0.03
    return out * np.where(t < 6.5, 1.0, np.exp(-(t - 6.5) / 0.4))


def bell_tree():
    r = rng(27)
    t = seconds(4.5)
    out = np.zeros_like(t)
    # A rod drawn down the stack of nested bells: each higher one first.
    count = 22
    for i in range(count):
        start = i * 0.045 * (1 + 0.15 * r.standard_normal())
        f = 6500 * 2 ** (-i / 12.0 * 1.1) * (1 + 0.01 * r.standard_normal())
        n0 = int(max(0, start) * RATE)
        tt = t[: len(t) - n0]
        tone = modes(tt, f, [1.0, 1.98, 2.71, 3.9], [1.0, 0.4, 0.5, 0.2], [0.8, 0.4, 0.3, 0.2])
        out[n0:] += (0.7 + 0.3 * r.random()) * tone
    return out


def siren_whistle():
    r = rng(28)
    t = seconds(2.6)
    # Blown and spun: the pitch climbs with the breath and sinks as it fails.
    shape = np.sin(np.pi * np.clip(t / 2.4, 0, 1)) ** 0.7
    freq = 900 + 1900 * shape
    phase = glide_phase(freq)
    tone = np.sin(phase) + 0.08 * np.sin(2 * phase)
    breath = band(r.standard_normal(len(t)), 1500, 6000) * 0.06
    env = ramp_in(t, 0.05) * np.clip((2.55 - t) / 0.25, 0, 1) * (0.6 + 0.4 * shape)
    return env * (tone + breath)


# --- the body and drums --------------------------------------------------------------


def body_snap():
    r = rng(31)
    t = seconds(0.35)
    crack = band(r.standard_normal(len(t)), 1200, 4500) * np.exp(-t / 0.012)
    ring = resonance(r.standard_normal(len(t)), 2300, 12) * np.exp(-t / 0.04) * 0.3
    return (crack + ring) * ramp_in(t, 0.0004)


def body_hit(seed, length, low_hz, drop_hz, drop_s, thump_s, cavity_at, edge_at, attack):
    """A blow on the body or the floor: a falling low thump, a ringing cavity
    (hz, q, decay, level) and the brief noise of the contact (lo, hi, decay, level)."""
    r = rng(seed)
    t = seconds(length)
    thump = np.sin(glide_phase(low_hz + drop_hz * np.exp(-t / drop_s))) * np.exp(-t / thump_s)
    hz, q, decay, level = cavity_at
    cavity = resonance(r.standard_normal(len(t)), hz, q) * np.exp(-t / decay) * level
    lo, hi, decay, level = edge_at
    edge = band(r.standard_normal(len(t)), lo, hi) * np.exp(-t / decay) * level
    return (thump + cavity + edge) * ramp_in(t, attack)


def body_stomp():
    # A heel on wooden boards: the thump, the boards, a scuff.
    return body_hit(32, 1.0, 55, 60, 0.03, 0.12, (180, 5, 0.06, 0.4), (800, 4000, 0.02, 0.25), 0.001)


def chest_thump():
    # A fist on the chest: a higher thump, the lungs' cavity, the skin.
    return body_hit(33, 0.7, 85, 40, 0.02, 0.07, (240, 4, 0.05, 0.35), (600, 2500, 0.01, 0.15), 0.0015)


def giant_hat(open_hat):
    r = rng(34 if open_hat else 35)
    length = 5.5 if open_hat else 0.5
    t = seconds(length)
    # Two very large thin cymbals: a dense cluster of inharmonic modes,
    # lower than a hi-hat's, over the noise of their edges.
    base = 310.0
    ratios = [1.0, 1.342, 1.2312, 1.6532, 1.9523, 2.1523, 2.6, 3.17, 3.9, 4.45]
    metal = sum(np.sign(np.sin(TAU * base * q * t + r.random() * TAU)) for q in ratios)
    metal = band(metal, 2200, 9000)
    hiss = band(r.standard_normal(len(t)), 3000, 14000)
    decay = 0.75 if open_hat else 0.05
    env = np.exp(-t / decay) * ramp_in(t, 0.0008)
    if not open_hat:
        env *= np.clip((length - t) / 0.05, 0, 1)
    return env * (0.5 * metal + hiss) + np.pad(mallet(r, 0.008, 5000) * 0.6, (0, len(t)))[: len(t)]


def ocean_drum():
    r = rng(36)
    t = seconds(9.0)
    # Steel beads rolling over a drum head as it is tilted one way, then back:
    # thousands of tiny hits, denser and brighter as the wave peaks.
    wave = 0.45 + np.sin(np.pi * np.clip(t / 4.8, 0, 1)) ** 1.5 + np.sin(np.pi * np.clip((t - 3.8) / 5.0, 0, 1)) ** 1.5
    density = 0.05 + 0.95 * wave
    hits = (r.random(len(t)) < density * 0.25) * r.standard_normal(len(t))
    head = resonance(hits, 110, 2) * 0.5 + band(hits, 1500, 9000) * (0.3 + 0.7 * wave)
    return head * wave


# --- space: plasma waves as the probes' receivers hear them --------------------------


def hiss_mask(freqs, lo, hi, slope=1.0):
    return gauss(np.log(freqs + 1), np.log((lo * hi) ** 0.5), np.log(hi / lo) / 2.5) * slope


def saturn_radio():
    # Kilometric radio bursts: bands that wander up and down and swell slowly.
    def mask(times, freqs):
        m = np.zeros(np.broadcast_shapes(times.shape, freqs.shape))
        for i, (centre, depth, rate, width) in enumerate(
                [(900, 250, 0.09, 60), (1600, 400, 0.06, 90), (2500, 300, 0.11, 120), (600, 120, 0.05, 40)]):
            c = centre + depth * np.sin(TAU * rate * times + i)
            swell = 0.4 + 0.6 * np.sin(TAU * (0.07 + 0.02 * i) * times + 2 * i) ** 2
            m += swell * gauss(freqs, c, width)
        return m + 0.03 * hiss_mask(freqs, 300, 5000)

    return stft_noise(10.5, mask, 41)


def jupiter_radio():
    # Decametric storms: broad roaring bands with slow surf-like bursts.
    def mask(times, freqs):
        surf = 0.3 + 0.7 * np.abs(np.sin(TAU * 0.18 * times + 0.8 * np.sin(TAU * 0.05 * times))) ** 3
        c1 = 700 + 250 * np.sin(TAU * 0.04 * times)
        c2 = 2000 + 500 * np.sin(TAU * 0.03 * times + 1.0)
        m = surf * (gauss(freqs, c1, 250) + 0.6 * gauss(freqs, c2, 500))
        return m + 0.08 * hiss_mask(freqs, 200, 6000)

    return stft_noise(10.5, mask, 42)


def events_over_hiss(seed, hiss_band, hiss_level, first, last, gap, event, duration=10.5):
    """Tones dropped one after another onto a steady band of hiss.

    event(r) gives a tone's samples; gap(r) the seconds to the next one.
    """
    r = rng(seed)
    out = stft_noise(duration, lambda times, freqs: hiss_mask(freqs, *hiss_band) + 0 * times, seed + 1) * hiss_level
    start = first
    while start < last:
        n0 = int(start * RATE)
        tone = event(r)[: len(out) - n0]
        out[n0 : n0 + len(tone)] += tone
        start += gap(r)
    return out


def saturn_whistlers():
    # Lightning's pulse arrives dispersed: high frequencies first, each
    # falling within about a second (t ~ 1/sqrt(f)).
    def whistler(r):
        tt = seconds(4.0)
        f = 7000 / (1 + 5.0 * tt) ** 2 + 350
        return np.exp(-tt / 0.6) * ramp_in(tt, 0.02) * (0.5 + 0.5 * r.random()) * np.sin(glide_phase(f))

    return events_over_hiss(43, (1000, 6000), 0.08, 0.3, 9.0, lambda r: 0.9 + 1.4 * r.random(), whistler)


def earth_chorus():
    # Rising chirps, a few tenths of a second each, like birds at dawn.
    def chirp(r):
        length = 0.15 + 0.35 * r.random()
        tt = seconds(length)
        f0 = 900 + 1200 * r.random()
        f = f0 * (1 + (1.4 + r.random()) * (tt / length) ** 1.3)
        return np.sin(np.pi * tt / length) ** 2 * (0.3 + 0.7 * r.random()) * np.sin(glide_phase(f))

    return events_over_hiss(45, (1000, 5000), 0.1, 0.05, 9.9, lambda r: r.exponential(0.12) + 0.02, chirp)


def enceladus():
    r = rng(47)
    duration = 10.5
    t = seconds(duration)

    # Where the moon's plume meets Saturn's field: an auroral hiss that
    # breathes, with a low band wandering under it.
    def mask(times, freqs):
        breath = 0.5 + 0.5 * np.sin(TAU * 0.12 * times) ** 2
        centre = 2200 * 2 ** (0.7 * np.sin(TAU * 0.07 * times))
        whoosh = gauss(np.log(freqs + 1), np.log(centre), 0.3)
        low = gauss(freqs, 400 + 150 * np.sin(TAU * 0.05 * times), 80)
        return breath * (0.3 * hiss_mask(freqs, 1000, 7000) + whoosh) + 0.8 * low

    out = stft_noise(duration, mask, 48) * 0.3
    # A faint tone drifting above the hiss, as an emission line does.
    tone = np.sin(glide_phase(1400 + 300 * np.sin(TAU * 0.09 * t + TAU * r.random())))
    return out + tone * (0.06 + 0.04 * np.sin(TAU * 0.21 * t))
