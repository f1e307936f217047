#!/usr/bin/python3
"""Makes the factory sample files in resources/Factory/.

Usage: tools/factory_samples/make_samples.py [name ...]
(no names: all of them). Needs Debian's fluidsynth, fluid-soundfont-gm,
python3-numpy and python3-scipy. The output is deterministic for one set of
package versions; the files are committed, so neither the build nor the tests
need any of this.
"""

import os
import sys

sys.dont_write_bytecode = True

import numpy as np

import finish
import render_gm
from gm_table import GM_SAMPLES
from synth_table import SYNTH_SAMPLES

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "Factory"))


def tuned(name, recipe, render):
    """render(cents) -> finished samples, bent until the named note measures true."""
    target = finish.note_hz(finish.note_of(name))
    harmonic = recipe.get("harmonic", 1)
    tune = 0.0
    x = render(tune)
    for _ in range(6):
        hz, strength, lower = finish.measure_pitch(x, target, harmonic)
        err = finish.cents(hz, target)
        if strength < -25 or (harmonic == 1 and lower > -12):
            raise RuntimeError(f"{name}: not at its note (strength {strength:.1f} dB, lower {lower:.1f} dB)")
        if abs(err) < 0.3:
            break
        tune -= err
        x = render(tune)
    return x


def gm_sample(name, recipe):
    note = recipe.get("key") or finish.note_of(name)
    args = dict(program=recipe.get("program", 0), bank=recipe.get("bank", 0), drums=recipe.get("drums", False),
                hold=recipe["hold"], tail=recipe["tail"], velocity=recipe.get("velocity", 100),
                layers=recipe.get("layers", ((0.0, 0.0, 1.0),)))

    def render(cents):
        x = render_gm.render(note, tune_cents=cents, **args)
        if "blend" in recipe:
            # A second program under the first, at a fixed share of its peak.
            bl = recipe["blend"]
            y = render_gm.render(note, tune_cents=cents + bl.get("cents", 0.0),
                                 **{**args, "program": bl["program"], "velocity": bl.get("velocity", args["velocity"])})
            n = min(len(x), len(y))
            x = x[:n] + bl["gain"] * y[:n] / np.max(np.abs(y)) * np.max(np.abs(x))
        if "swell" in recipe:
            sw = recipe["swell"]
            y = render_gm.render(note, tune_cents=cents, **{**args, "program": sw["program"], "bank": sw["bank"]})
            n = min(len(x), len(y))
            t = np.arange(n) / finish.RATE
            rise = np.clip((t - sw["start"]) / sw["rise"], 0, 1) ** 2
            x = x[:n] * (1 - 0.6 * rise) + sw["gain"] * y[:n] / np.max(np.abs(y)) * np.max(np.abs(x)) * rise
            # The feedback tone stops dead at the note's end: the player's
            # hand mutes it over a few tenths of a second instead.
            note_off = 0.05 + recipe["hold"]
            x *= np.clip((note_off - t) / 0.35, 0, 1)
        x = finish.remove_dc(x)
        if "ring" in recipe:
            x = finish.ring_out(x, *recipe["ring"])
        # A drum sample may carry a faint blip before its hit.
        onset = -30.0 if recipe.get("drums") else -45.0
        return finish.declick(finish.trim(x, max_seconds=recipe.get("max_seconds"), onset_db=onset))

    # The sound font's samples may sit a few cents off their keys: a pitch
    # bend puts each on the named note.
    return render(0.0) if recipe.get("drums") else tuned(name, recipe, render)


def synth_sample(name, recipe):
    def finished(x):
        x = finish.remove_dc(x)
        if recipe.get("loop"):
            return finish.make_loop(x, recipe.get("crossfade", 0.5))
        return finish.declick(finish.trim(x, max_seconds=recipe.get("max_seconds"),
                                          tail_seconds=recipe.get("tail", 0.08)))

    if recipe.get("unpitched"):
        return finished(recipe["make"]())
    f0 = finish.note_hz(finish.note_of(name))
    # A model's filters pull its partials a little: measured and bent back.
    return tuned(name, recipe, lambda cents: finished(recipe["make"](f0 * 2 ** (cents / 1200))))


def write_licence():
    """The sound font's licence travels with the files made from it."""
    with open("/usr/share/doc/fluid-soundfont-gm/copyright", encoding="utf-8") as f:
        copyright_text = f.read()
    lines = ["These files were rendered with FluidSynth from the Fluid (R3) General MIDI sound font",
             "(Debian package fluid-soundfont-gm) by tools/factory_samples/make_samples.py:", ""]
    lines += [f"  {name}.wav" for name in sorted(GM_SAMPLES)]
    lines += ["", "The sound font's copyright and licence (MIT), as Debian ships them:", "", copyright_text]
    with open(os.path.join(OUT, "LICENSE-soundfont.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main(names):
    os.makedirs(OUT, exist_ok=True)
    table = {**{n: ("gm", s) for n, s in GM_SAMPLES.items()}, **{n: ("synth", s) for n, s in SYNTH_SAMPLES.items()}}
    for name in names or sorted(table):
        kind, recipe = table[name]
        x = gm_sample(name, recipe) if kind == "gm" else synth_sample(name, recipe)
        finish.write(os.path.join(OUT, name + ".wav"), x, seed=sum(map(ord, name)))
        print(f"{name}: {len(x) / finish.RATE:.2f} s")
    write_licence()


if __name__ == "__main__":
    np.seterr(all="ignore")
    main(sys.argv[1:])
