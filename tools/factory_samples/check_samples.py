#!/usr/bin/python3
"""Measures every factory sample file and draws its spectrogram.

Usage: tools/factory_samples/check_samples.py [output folder for PNGs]
Prints per file: length, peak, DC, silence in front, the largest sample step
past the attack against its neighbourhood (a click stands out), the pitch error
over the sustain against the note of the name for pitched files, and how far a
one-shot has died away before its end; and marks (with !) what a player would
hear as a fault: a pitch more than 5 cents off, a click, a one-shot cut short.
"""

import os
import sys

sys.dont_write_bytecode = True

import numpy as np

import finish
from gm_table import GM_SAMPLES
from make_samples import OUT
from synth_table import SYNTH_SAMPLES


PITCH_CENTS = 5.0
CLICK_RATIO = 15.0
END_DB = -50.0


def recipe_of(name):
    return GM_SAMPLES.get(name) or SYNTH_SAMPLES.get(name)


def pitched(name):
    recipe = recipe_of(name)
    return not recipe.get("drums") and not recipe.get("unpitched")


def rings_out(name):
    """A struck or plucked one-shot, as opposed to a note the player holds
    and releases, or a texture that loops."""
    recipe = recipe_of(name)
    return not recipe.get("held") and not recipe.get("loop")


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
        ratios = finish.click_ratios(x, rate)[rate // 20 :]
        click = np.max(ratios)
        click_at = (np.argmax(ratios) + rate // 20) / rate
        end_db = finish.end_db(x, rate)
        faults = []
        if click > CLICK_RATIO:
            faults.append(f"click at {click_at:.3f} s")
        if rings_out(name) and end_db > END_DB:
            faults.append("cut short")
        line = (f"{name:26s} {len(x) / rate:5.2f} s  peak {peak_db:5.2f} dB  dc {dc:+.1e}  lead {lead_ms:4.1f} ms"
                f"  click {click:4.1f}x  end {end_db:6.1f} dB")
        if pitched(name):
            expected = finish.note_hz(finish.note_of(name))
            hz, strength, lower = finish.measure_pitch(x, expected, recipe_of(name).get("harmonic", 1))
            err = finish.cents(hz, expected)
            worst_cents = max(worst_cents, abs(err))
            if abs(err) > PITCH_CENTS:
                faults.append("out of tune")
            line += f"  pitch {hz:8.2f} Hz {err:+6.2f} c ({strength:.0f} dB, below {lower:.0f} dB)"
        if faults:
            line += "  ! " + ", ".join(faults)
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
