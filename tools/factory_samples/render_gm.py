"""Renders one note of a General MIDI sound font through FluidSynth.

A one-track MIDI file holds the note (or a few detuned copies of it on their
own channels, for a section made of one player), FluidSynth renders it dry at
48 kHz into a float WAV, and the caller gets the mono mix. A pitch bend per
copy tunes a sound-font sample that is a few cents off its key, so the file
sounds at the note its name ends with.
"""

import os
import struct
import subprocess
import tempfile

from finish import RATE, mono, read

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
TICKS_PER_SECOND = 960  # 480 ticks a quarter at the default 120 bpm
BEND_RANGE_CENTS = 200.0  # the General MIDI default


def _var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def _midi_file(events):
    """events: (seconds, status bytes) in any order."""
    track = b""
    now = 0
    for seconds, data in sorted(events, key=lambda e: e[0]):
        tick = int(round(seconds * TICKS_PER_SECOND))
        track += _var_len(tick - now) + bytes(data)
        now = tick
    track += _var_len(TICKS_PER_SECOND) + b"\xff\x2f\x00"
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480)
    return header + b"MTrk" + struct.pack(">I", len(track)) + track


def _bend(cents):
    value = int(round(8192 + cents / BEND_RANGE_CENTS * 8192))
    value = max(0, min(16383, value))
    return value & 0x7F, value >> 7


def render(note, program=0, bank=0, drums=False, hold=2.0, tail=4.0, velocity=100,
           layers=((0.0, 0.0, 1.0),), tune_cents=0.0):
    """Mono float samples of a note held `hold` seconds, with `tail` seconds after.

    layers: (onset seconds, detune cents, velocity scale) per copy of the note.
    """
    events = []
    for i, (onset, detune, scale) in enumerate(layers):
        ch = 9 if drums else [0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12][i]
        events += [
            (0.0, [0xB0 | ch, 0, bank]),
            (0.0, [0xB0 | ch, 32, 0]),
            (0.0, [0xC0 | ch, program]),
            (0.0, [0xB0 | ch, 7, 127]),
            (0.0, [0xB0 | ch, 11, 127]),
            (0.0, [0xB0 | ch, 10, 64]),
            (0.0, [0xB0 | ch, 91, 0]),
            (0.0, [0xB0 | ch, 93, 0]),
            (0.0, [0xE0 | ch, *_bend(tune_cents + detune)]),
            (0.05 + onset, [0x90 | ch, note, max(1, min(127, int(velocity * scale)))]),
            (0.05 + onset + hold, [0x80 | ch, note, 0]),
        ]
    events.append((0.05 + hold + tail, [0xB0, 121, 0]))
    with tempfile.TemporaryDirectory() as tmp:
        mid = os.path.join(tmp, "note.mid")
        wav = os.path.join(tmp, "note.wav")
        with open(mid, "wb") as f:
            f.write(_midi_file(events))
        subprocess.run(
            ["fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", "0.5", "-r", str(RATE),
             "-O", "float", "-T", "wav", "-F", wav, SOUND_FONT, mid],
            check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        rate, data = read(wav)
    assert rate == RATE
    return mono(data)
