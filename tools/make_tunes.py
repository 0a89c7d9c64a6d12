#!/usr/bin/env python3
"""Writes the bundled story's two tunes as Standard MIDI Files in scenario/: "opening.mid", the
opening theme, and "letter.mid", the theme of the letters. Both are our own, written here as notes;
both loop, so each ends where its start can follow. Python 3 standard library only; the output is
the same on every run.

    python3 tools/make_tunes.py            # write scenario/opening.mid and scenario/letter.mid

A note is "NAME DURATION": C4 is middle C, sharps "#" and flats "b" after the letter (F#5, Bb4),
"r" a rest; the duration is w, h, q, e, s (whole to sixteenth), "." after it adds half.
"""

import struct
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUTPUT = ROOT / "scenario"
TICKS = 480  # a quarter note

LENGTHS = {"w": 4 * TICKS, "h": 2 * TICKS, "q": TICKS, "e": TICKS // 2, "s": TICKS // 4}
STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def pitch(name):
    """MIDI key of a note name: C4 is 60."""
    step = STEPS[name[0]]
    at = 1
    while name[at] in "#b":
        step += 1 if name[at] == "#" else -1
        at += 1
    return 12 * (int(name[at:]) + 1) + step


def length(duration):
    ticks = LENGTHS[duration[0]]
    return ticks + ticks // 2 if duration.endswith(".") else ticks


def melody(text):
    """(start, length, key) for each note of a line of notes; rests only take their time."""
    notes, now = [], 0
    for word in text.split("|"):
        for note in word.split(","):
            note = note.strip()
            if not note:
                continue
            name, duration = note.split()
            if name != "r":
                notes.append((now, length(duration), pitch(name)))
            now += length(duration)
    return notes, now


def chords(bars, bar_ticks, keys, pattern):
    """One chord a bar, played on the bar's beats as the pattern says: each entry is the index of
    the chord's key to strike and how long it rings; None strikes the whole chord."""
    notes = []
    for bar, chord in enumerate(bars):
        now = bar * bar_ticks
        for index, ticks in pattern:
            for key in (chord if index is None else [chord[index]]):
                notes.append((now, ticks, key))
            now += ticks
    return notes, len(bars) * bar_ticks


def number(value):
    """A variable-length quantity."""
    out = [value & 0x7F]
    while value > 0x7F:
        value >>= 7
        out.insert(0, 0x80 | (value & 0x7F))
    return bytes(out)


def meta(kind, data):
    return bytes([0xFF, kind]) + number(len(data)) + data


def chunk(kind, body):
    return kind + struct.pack(">I", len(body)) + body


def track(events, end):
    """A track chunk from (tick, order, bytes): at one tick a note ends before the next starts."""
    body, now = b"", 0
    for tick, _, data in sorted(events, key=lambda event: (event[0], event[1])):
        body += number(tick - now) + data
        now = tick
    return chunk(b"MTrk", body + number(end - now) + meta(0x2F, b""))


def part(name, channel, program, volume, notes, end, velocity):
    events = [(0, 0, meta(0x03, name.encode("ascii"))),
              (0, 1, bytes([0xC0 | channel, program])),
              (0, 1, bytes([0xB0 | channel, 7, volume])),
              (0, 1, bytes([0xB0 | channel, 91, 40]))]  # some reverb
    for start, ticks, key in notes:
        events.append((start, 3, bytes([0x90 | channel, key, velocity])))
        events.append((start + ticks - 10, 2, bytes([0x80 | channel, key, 0])))
    return track(events, end)


def tune(title, tempo_bpm, numerator, parts):
    end = max(part_end for _, _, _, _, _, part_end, _ in parts)
    head = track([(0, 0, meta(0x03, title.encode("ascii"))),
                  (0, 0, meta(0x02, b"Lunaletta")),
                  (0, 1, meta(0x51, struct.pack(">I", 60_000_000 // tempo_bpm)[1:])),
                  (0, 1, meta(0x58, bytes([numerator, 2, 24, 8])))], end)
    body = b"".join(part(*values) for values in parts)
    return chunk(b"MThd", struct.pack(">HHH", 1, 1 + len(parts), TICKS)) + head + body


def triad(*names):
    return [pitch(name) for name in names]


def opening():
    """A waltz in F major for flute over a harp, sixteen bars."""
    notes, end = melody(
        "A4 q, C5 q, F5 q | E5 h. | D5 q, C5 q, A4 q | C5 h. |"
        "Bb4 q, D5 q, G5 q | F5 h, E5 q | D5 q, E5 q, F5 q | G5 h. |"
        "A5 q, G5 q, F5 q | E5 h, C5 q | D5 q, F5 q, Bb5 q | A5 h. |"
        "G5 q, F5 q, E5 q | D5 q, C5 q, D5 q | E5 h. | F5 h, r q")
    bars = [triad("F3", "C4", "A4"), triad("C3", "G3", "E4"), triad("D3", "A3", "F4"),
            triad("A2", "E3", "C4"), triad("Bb2", "F3", "D4"), triad("F3", "C4", "A4"),
            triad("G2", "D3", "Bb3"), triad("C3", "G3", "E4"), triad("F3", "C4", "A4"),
            triad("A2", "E3", "C4"), triad("Bb2", "F3", "D4"), triad("F3", "C4", "A4"),
            triad("C3", "G3", "E4"), triad("G2", "D3", "Bb3"), triad("C3", "G3", "E4"),
            triad("F3", "C4", "A4")]
    harp, harp_end = chords(bars, 3 * TICKS, None, [(0, TICKS), (1, TICKS), (2, TICKS)])
    return tune("Opening", 96, 3, [
        ("Flute", 0, 73, 100, notes, end, 88),
        ("Harp", 1, 46, 90, harp, harp_end, 70),
    ])


def letter():
    """A slow song in D major for a music box over strings, eight bars, ending on the dominant so
    the loop goes on."""
    notes, end = melody(
        "F#5 q, A5 q, D6 h | C#6 q, B5 e, A5 e, E5 h | D5 q, F#5 q, B5 q., A5 e | C#6 h, A5 h |"
        "B5 q, G5 q, D5 q, G5 q | A5 q., F#5 e, D5 h | E5 q, G5 q, B5 q, D6 q | C#6 h., A5 q")
    bars = [triad("D3", "A3", "F#4"), triad("A2", "E3", "C#4"), triad("B2", "F#3", "D4"),
            triad("F#2", "C#3", "A3"), triad("G2", "D3", "B3"), triad("D3", "A3", "F#4"),
            triad("E3", "B3", "G4"), triad("A2", "E3", "C#4")]
    strings, strings_end = chords(bars, 4 * TICKS, None, [(None, 4 * TICKS)])
    return tune("Letter", 72, 4, [
        ("Music box", 0, 10, 110, notes, end, 90),
        ("Strings", 1, 48, 70, strings, strings_end, 60),
    ])


def main():
    for name, data in (("opening.mid", opening()), ("letter.mid", letter())):
        (OUTPUT / name).write_bytes(data)
        print(f"{OUTPUT / name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
