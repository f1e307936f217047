"""The factory samples made by models (models.py): how each is made.

Per file: make(f0) or make() for unpitched ones, whether the whole file is
made to loop end-to-start (textures), the longest it may be, and which
partial is tuned (harmonic; 1 = the fundamental).
"""

import models

SYNTH_SAMPLES = {
    "Wine Glass Eb5": dict(held=True, make=models.wine_glass),
    "Bowed Psaltery C5": dict(held=True, make=models.bowed_psaltery),
    "Didgeridoo Db2": dict(held=True, make=models.didgeridoo),
    "Erhu D5": dict(held=True, make=models.erhu),
    "Squidpipes A4": dict(held=True, make=models.squidpipes),
    "Cello Harmonics D3": dict(held=True, make=models.cello_harmonics),
    "Bowed Vibraphone D5": dict(held=True, make=models.bowed_vibraphone, tail=1.2),
    "Hand Chime C5": dict(make=models.hand_chime, tail=0.3),
    "Gong C3": dict(make=models.gong, tail=0.5),
    "Balafon C4": dict(make=models.balafon),
    "Lyre Ab4": dict(make=models.lyre, tail=0.4),
    "Zither A4": dict(make=models.zither, tail=0.4),
    "Wind Chimes C3": dict(make=models.wind_chimes, unpitched=True, tail=0.5),
    "Bell Tree C3": dict(make=models.bell_tree, unpitched=True, tail=0.8),
    "Siren Whistle C3": dict(held=True, make=models.siren_whistle, unpitched=True),
    "Body Snap C3": dict(make=models.body_snap, unpitched=True),
    "Body Stomp C3": dict(make=models.body_stomp, unpitched=True),
    "Chest Thump C3": dict(make=models.chest_thump, unpitched=True),
    "Giant Hat Open C3": dict(make=lambda: models.giant_hat(True), unpitched=True, tail=0.8),
    "Giant Hat Closed C3": dict(make=lambda: models.giant_hat(False), unpitched=True),
    "Ocean Drum C3": dict(held=True, make=models.ocean_drum, unpitched=True, tail=0.3),
    "Saturn Radio C3": dict(make=models.saturn_radio, unpitched=True, loop=True),
    "Saturn Whistlers C3": dict(make=models.saturn_whistlers, unpitched=True, loop=True),
    "Jupiter Radio C3": dict(make=models.jupiter_radio, unpitched=True, loop=True),
    "Earth Chorus C3": dict(make=models.earth_chorus, unpitched=True, loop=True),
    "Enceladus C3": dict(make=models.enceladus, unpitched=True, loop=True),
}
