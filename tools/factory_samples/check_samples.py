#!/usr/bin/python3
"""Measures every factory sample file and draws its spectrogram.

Usage: tools/factory_samples/check_samples.py [output folder for PNGs]
Prints per file: length, peak, DC, silence in front, the largest sample step
after the attack against the typical one (a click stands out), the pitch error against the
note of the name for pitched files, and the level at the end.
"""

import os
import sys

sys.dont_write_bytecode = True

import numpy as np

import finish
from gm_table import GM_SAMPLES
from make_samples import OUT
from synth_table import SYNTH_SAMPLES


def pitched(name):
    recipe = GM_SAMPLES.get(name) or SYNTH_SAMPLES.get(name)
    return not recipe.get("drums") and not recipe.get("unpitched")


def spectrogram(x, path, title):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, ax = plt.subplots(2, 1, figsize=(10, 6), gridspec_kw={"height_ratios": [3, 1]})
    ax[0].specgram(x, NFFT=2048, Fs=finish.RATE, noverlap=1536, cmap="magma", vmin=-130)
    ax[0].set_ylim(0, 12000)
    ax[0].set_title(title)
    env, hop = finish.envelope_db(x, 240)
    ax[1].plot(np.arange(len(env)) * hop / finish.RATE, env)
    ax[1].set_ylim(-100, 0)
    fig.tight_layout()
    fig.savefig(path, dpi=70)
    plt.close(fig)


def main(png_folder):
    total = 0
    worst_cents, peaks = 0.0, []
    for file in sorted(os.listdir(OUT)):
        if not file.endswith(".wav"):
            continue
        name = file[:-4]
        path = os.path.join(OUT, file)
        total += os.path.getsize(path)
        rate, x = finish.read(path)
        peak_db = 20 * np.log10(np.max(np.abs(x)))
        peaks.append(peak_db)
        dc = np.mean(x)
        lead_ms = np.nonzero(np.abs(x) > np.max(np.abs(x)) * 0.01)[0][0] * 1000 / rate
        # A strike's own edge is no click: look past the attack.
        steps = np.abs(np.diff(x))
        click = np.max(steps[rate // 20 :]) / (np.percentile(steps, 99) + 1e-9)
        end_db = 20 * np.log10(np.sqrt(np.mean(x[-480:] ** 2)) + 1e-12)
        line = (f"{name:26s} {len(x) / rate:5.2f} s  peak {peak_db:5.2f} dB  dc {dc:+.1e}  lead {lead_ms:4.1f} ms"
                f"  step {click:4.1f}x  end {end_db:6.1f} dB")
        if pitched(name):
            recipe = GM_SAMPLES.get(name) or SYNTH_SAMPLES.get(name)
            expected = finish.note_hz(finish.note_of(name))
            hz, strength, lower = finish.measure_pitch(x, expected, recipe.get("harmonic", 1))
            err = finish.cents(hz, expected)
            worst_cents = max(worst_cents, abs(err))
            line += f"  pitch {hz:8.2f} Hz {err:+6.2f} c ({strength:.0f} dB, below {lower:.0f} dB)"
        print(line, flush=True)
        if png_folder:
            spectrogram(x, os.path.join(png_folder, name + ".png"), name)
    print(f"total {total / 1e6:.1f} MB, worst pitch error {worst_cents:.2f} cents, "
          f"peaks {min(peaks):.2f}..{max(peaks):.2f} dBFS")


if __name__ == "__main__":
    np.seterr(all="ignore")
    folder = sys.argv[1] if len(sys.argv) > 1 else None
    if folder:
        os.makedirs(folder, exist_ok=True)
    main(folder)
