#!/usr/bin/env python3
"""Writes the renderer's levelled "volume" of each record into the factory table.

Run after anything that changes how the bank sounds (a record, a sample, the
engine), so that every record again meets the bank's loudness as played:

    build/tools/preset_render/corvalune_preset_render --no-wav --tsv > levels.tsv
    tools/preset_render/apply_levels.py levels.tsv

The renderer's "levelled" column is the volume that brings the record's
performance to the bank's loudness without any note or chord passing the
ceiling. A record whose volume would move by less than --min-change dB keeps
its value, so a re-run touches only what changed. "Init" keeps no values.
"""

import argparse
import csv
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
TABLE = ROOT / "engine" / "content" / "factory_presets.cpp"
CATALOGUE = ROOT / "engine" / "core" / "param_table.h"
VOLUME = re.compile(r'\{"volume", (-?[0-9.]+)\}')
ENTRY = re.compile(r',\s*\{"volume", -?[0-9.]+\}|\{"volume", -?[0-9.]+\},\s*')


def default_volume():
    """The catalogue's default "volume": a record lists only values away from their defaults."""
    found = re.search(r'cont\("volume", "Volume", (-?[0-9.]+)f?, (-?[0-9.]+)f?, (-?[0-9.]+)f?', CATALOGUE.read_text())
    return float(found.group(3))


def record_span(text, name):
    """Start and end of the record named `name` in the table's source."""
    start = text.find('preset("%s")' % name)
    if start < 0:
        return None
    following = text.find('\n    preset("', start + 1)
    end = following if following >= 0 else text.find("}};", start)
    return start, end


def set_volume(record, volume, default):
    if round(volume, 1) == default:
        return ENTRY.sub("", record, count=1)
    value = ("%.1f" % volume).rstrip("0").rstrip(".")
    if value == "-0":
        value = "0"
    entry = '{"volume", %s}' % value
    if VOLUME.search(record):
        return VOLUME.sub(entry, record, count=1)
    closing = record.find("})")
    if ".set({" not in record or closing < 0:
        return None
    return record[:closing] + ", " + entry + record[closing:]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("tsv", help="the renderer's --tsv output")
    parser.add_argument("--table", default=str(TABLE))
    parser.add_argument("--min-change", type=float, default=0.15)
    args = parser.parse_args()

    text = Path(args.table).read_text()
    default = default_volume()
    changed = 0
    with open(args.tsv, newline="") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            name = row["name"]
            if name == "Init":
                continue
            old, new = float(row["volume"]), float(row["levelled"])
            if abs(new - old) < args.min_change:
                # A small move keeps the value, but a level that rounds to the
                # default is left out, as the table lists only what differs.
                if round(old, 1) != default:
                    continue
                new = old
            span = record_span(text, name)
            if span is None:
                print("not found in the table: %s" % name, file=sys.stderr)
                continue
            start, end = span
            record = set_volume(text[start:end], new, default)
            if record is None:
                print("no value list to add a volume to: %s" % name, file=sys.stderr)
                continue
            if record == text[start:end]:
                continue
            text = text[:start] + record + text[end:]
            changed += 1
            print("%-28s %6.1f -> %6.1f" % (name, old, new))
    Path(args.table).write_text(text)
    print("%d record(s) levelled" % changed)


if __name__ == "__main__":
    main()
