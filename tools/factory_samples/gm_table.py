"""The factory samples that a General MIDI sound font holds, and how each is played.

Per file: the program (and bank; drums are the standard kit's key), how long
the note is held and how long its tail may ring, and whether it has a pitch
the file must be tuned to. A section is the sound font's ensemble program
played at the section's register: many players, not copies of one.

A struck or plucked note is held until it has died away and the file ends
at its floor. Where the sound font holds a note at a steady level forever
(its guitars loop their samples), ring=(from, to[, power]) lets it die as a
string does: an extra fall that starts gently at `from` seconds and brings the
note near silence by `to` (power 1 from 0: a steadily more damped body, for a
drum whose recording stops short). Notes played held (held=True) end with the player's
release instead.
"""
# A doubled, slightly detuned pick: the sheen of a chorus pedal.
CHORUS = ((0.0, 0.0, 1.0), (0.004, -7.0, 0.8), (0.007, 7.0, 0.8))

# name: dict(held=, program=, bank=, drums=, key=, hold=, tail=, velocity=, layers=, max_seconds=,
#            ring=, harmonic= (the partial that is tuned), swell= (a second program faded in),
#            blend= (a second program under the first: program, gain against the first's peak, cents))
GM_SAMPLES = {
    "Grand Piano C4": dict(held=True, program=0, hold=5.0, tail=2.0, max_seconds=7.0),
    "Upright Piano C5": dict(held=True, program=1, hold=4.0, tail=1.5, velocity=90, max_seconds=5.5),
    "Violin Section C5": dict(held=True, program=48, hold=4.5, tail=1.5, velocity=96, max_seconds=6.0),
    "Violin Tremolo C5": dict(held=True, program=44, hold=4.5, tail=1.5, max_seconds=6.0),
    # The font's two string ensembles share their recordings: the viola section
    # is the slower-bowed one with a section leader's viola under it (the
    # font's viola sits 5 cents flat of the ensemble). Its file ends soon
    # after the bow leaves, so the records' loop (15 % to 79 % of it) stays bowed.
    "Viola Section C5": dict(held=True, program=49, blend=dict(program=41, gain=0.5, cents=5.4), hold=4.5,
                             tail=1.5, velocity=96, max_seconds=5.6),
    "Cello Section C4": dict(held=True, program=48, hold=4.5, tail=1.5, velocity=96, max_seconds=6.0),
    "Cello C4": dict(held=True, program=42, hold=4.5, tail=1.5, max_seconds=6.0),
    "Cello Pizz C4": dict(program=45, hold=1.5, tail=1.5, max_seconds=3.0),
    "Cello Tremolo C4": dict(held=True, program=44, hold=4.5, tail=1.5, max_seconds=6.0),
    "Contrabass E3": dict(held=True, program=43, hold=4.5, tail=1.5, max_seconds=6.0),
    "Contrabass Pizz E3": dict(program=32, hold=4.5, tail=1.0, max_seconds=5.0),
    "Flute C5": dict(held=True, program=73, hold=4.0, tail=1.0, max_seconds=5.0),
    "Clarinet D5": dict(held=True, program=71, hold=4.0, tail=1.0, max_seconds=5.0),
    "French Horn C4": dict(held=True, program=60, hold=4.0, tail=1.0, max_seconds=5.0),
    "Chamber Organ Eb3": dict(held=True, program=19, hold=5.0, tail=1.0, max_seconds=6.0),
    "Pipe Organ A4": dict(held=True, program=19, hold=5.0, tail=1.5, max_seconds=6.5),
    "Harp D4": dict(program=46, hold=3.0, tail=2.0, max_seconds=5.0),
    "Vibraphone C4": dict(program=11, hold=4.0, tail=1.5, max_seconds=5.5),
    "Marimba C5": dict(program=12, hold=1.5, tail=1.0, max_seconds=2.0),
    "Glockenspiel C6": dict(program=9, hold=5.5, tail=1.0, max_seconds=6.0),
    # A tube's strike tone is heard, not present: its partials near 2, 3 and
    # 4 times the note imply it; the octave partial is tuned.
    "Tubular Bell C4": dict(program=14, harmonic=2, hold=6.0, tail=2.0, max_seconds=8.0),
    "Kalimba A4": dict(program=108, hold=2.0, tail=1.0, max_seconds=3.0),
    "E-Guitar Pluck A2": dict(program=26, ring=(0.5, 7.0), hold=7.5, tail=1.0, max_seconds=7.5),
    "E-Guitar Twang A2": dict(program=27, ring=(0.5, 7.0), hold=7.5, tail=1.0, velocity=115, max_seconds=7.5),
    "E-Guitar Mute A2": dict(program=28, ring=(0.2, 1.4), hold=1.9, tail=0.6, max_seconds=1.9),
    "E-Guitar Shiny A3": dict(program=27, layers=CHORUS, ring=(0.5, 7.0), hold=7.5, tail=1.0, max_seconds=7.5),
    # An overdriven pick that the amplifier takes over: the sound font's
    # feedback tone swells in under the fading note.
    "E-Guitar Feedback B4": dict(held=True, program=29, hold=6.5, tail=0.8, max_seconds=7.0,
                                 swell=dict(program=31, bank=8, start=0.8, rise=2.5, gain=0.9)),
    # Unpitched: the key is the General MIDI drum key of the nearest instrument.
    "Clap C3": dict(drums=True, key=39, hold=0.5, tail=1.0, max_seconds=1.0),
    "Shaker C3": dict(drums=True, key=82, hold=0.5, tail=1.0, max_seconds=1.0),
    "Tambourine C3": dict(drums=True, key=54, hold=0.5, tail=1.5, max_seconds=1.5),
    "Cabasa C3": dict(drums=True, key=69, hold=0.5, tail=1.0, max_seconds=1.0),
    "Hi-Hat C3": dict(drums=True, key=46, hold=0.5, tail=3.0, max_seconds=3.5),
    "Snare C3": dict(drums=True, key=38, hold=0.5, tail=1.0, max_seconds=1.2),
    "Darbuka C3": dict(drums=True, key=60, hold=0.5, tail=1.0, max_seconds=1.2),
    "Frame Drum C3": dict(drums=True, key=41, ring=(0.0, 0.75, 1), hold=0.5, tail=1.5, max_seconds=1.5),
    "Claves C3": dict(drums=True, key=75, hold=0.3, tail=0.7, max_seconds=0.6),
    "Conga C3": dict(drums=True, key=63, hold=0.5, tail=1.0, max_seconds=1.2),
}
