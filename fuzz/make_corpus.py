#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus, fuzz/corpus/NAME/, from the sample scenario and small
texts in the shape the tests use. Run from the repository root; the files are committed."""

import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
SCENARIO = os.path.join(ROOT, "scenario")
FILE_MARK = b"\n--FILE--\n"


def euc(text):
    return text.encode("euc_jp")


def code(command):
    return b"\xff" + bytes([command])


BR, P, W, PAUSE, BOLD, PLAIN, COL, ENDCOL = (code(c) for c in range(0xF0, 0xF8))


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def scenario(name):
    with open(os.path.join(SCENARIO, name), "rb") as file:
        return file.read()


def story():
    # The sample scenario as one input: its files renamed to the names the input's parts get.
    names = {b"letter1.mle": b"a.mle", b"letter2.mle": b"b.mle", b"ending.mle": b"c.mle"}
    parts = [scenario(name) for name in ("title.mle", "letter1.mle", "letter2.mle", "ending.mle")]
    joined = FILE_MARK.join(parts)
    for old, new in names.items():
        joined = joined.replace(old, new)
    write("story", "sample", joined)
    small = {
        "event": "<ml_event><picture sky.bmp>こんにちは<br><b>太字</b><clickwait>"
                 "<select ans><item 1>はい</item><item 2>いいえ</item></select>"
                 "<parmeq ans 1>よかった<pause>またね</parmeq><fileread end></ml_event>",
        "include": "<ml_event><flagset met><include a.mle><album moon.bmp 月>"
                   "<fileread a.mle></ml_event>\n--FILE--\n"
                   "<ml_event><flagif met>また会えたね<meswinon></flagif><fileread end></ml_event>",
        "letters": "<ml_receive><header header.bmp><title>はじめまして</title>"
                   "<you>さんへ<setyou>ゆう</setyou><readdone><footer footer.bmp></ml_receive>"
                   "<ml_send><select s><item 1>元気です</item></select>"
                   "<parmadd n 1 3><parmge n 2><col>大</col></parmge><footer footer.bmp></ml_send>"
                   "<fileread end>",
    }
    for name, text in small.items():
        write("story", name, euc(text))


def texts():
    # Script text as the views get it: EUC-JP with display codes.
    return {
        "sample": scenario("letter1.mle")[:1024],
        "codes": euc("きょうは") + BR + euc("いい天気") + P + BOLD + euc("ですね") + PLAIN +
                 W + COL + b"ABC" + ENDCOL + PAUSE + euc("つぎのページ。"),
        "kinsoku": euc("あ" * 30 + "ー、。っゃ" + "い" * 30),
        "kana": b"\x8e\xb1\x8e\xdf" + b"\x8f\xb0\xa1" + euc("漢字") + b"\xff",
    }


def euc_corpus():
    for name, data in texts().items():
        write("euc", name, data)
    write("euc", "cells", b"\xa1\xb1\xa1\xbd\xa1\xef\xa1\xc0\xa1\xc1\xa9\xa1\xf5\xa1\x80\x41\xa1")


def views():
    # The first two bytes size the background: width / 3 and height.
    for name, data in texts().items():
        write("views", name, bytes([195, 137]) + data)
    write("views", "narrow", bytes([8, 40]) + texts()["codes"])


def bmp(width, height):
    row = (width * 3 + 3) // 4 * 4
    pixels = b"".join(bytes([40, 80, 120] * width) + b"\0" * (row - width * 3)
                      for _ in range(height))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes([200, 100, 50] * width) for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def pictures():
    # The first byte picks the format, in the order of picture_entry.cpp's list.
    write("picture", "bmp", b"\x00" + bmp(4, 3))
    write("picture", "png", b"\x01" + png(4, 3))
    write("picture", "ppm", b"\x04" + b"P6\n2 2\n255\n" + bytes(range(12)))
    write("picture", "pgm", b"\x05" + b"P2\n2 2\n15\n0 5 10 15\n")
    write("picture", "xpm", b"\x07" + b'/* XPM */\nstatic char *x[] = {"2 1 2 1", "a c #FF0000",'
          b' "b c None", "ab"};\n')
    write("picture", "xbm", b"\x08" + b"#define x_width 8\n#define x_height 1\n"
          b"static unsigned char x_bits[] = { 0x0f };\n")


def midi():
    """The bundled story's tunes, and small files of each shape the reader walks: running status,
    a system exclusive message, a chunk to skip, three tracks, a header longer than six bytes."""
    for name in ("opening.mid", "letter.mid"):
        with open(os.path.join(SCENARIO, name), "rb") as tune:
            write("midi", name, tune.read())

    def chunk(kind, body):
        return kind + struct.pack(">I", len(body)) + body

    def track(events):
        return chunk(b"MTrk", events + b"\x00\xff\x2f\x00")

    note = b"\x00\x90\x3c\x64\x60\x3c\x00"
    write("midi", "running", chunk(b"MThd", struct.pack(">HHH", 0, 1, 96)) +
          track(b"\x00\xff\x51\x03\x07\xa1\x20" + note + b"\x10\x40\x64\x10\x40\x00"))
    write("midi", "sysex", chunk(b"MThd", struct.pack(">HHH", 0, 1, 480)) + chunk(b"XYZW", b"skip") +
          track(b"\x00\xf0\x05\x7e\x7f\x09\x01\xf7\x00\xc0\x05" + note))
    write("midi", "tracks", chunk(b"MThd", struct.pack(">HHHH", 1, 3, 96, 0)) +
          track(b"\x00\xff\x03\x04Tune\x83\x00\xff\x01\x00") + track(note) +
          track(b"\x00\xb1\x07\x50\x00\xe1\x00\x40" + note.replace(b"\x90", b"\x91")))


def save_bytes(next_file=b"title.mle", params=(), you=euc("あなた"), me=euc("わたし"), dice=0,
               received=(), sent=(), album=(), fonts=(b"", b"", b""), window=1,
               places=(None, None), version=1, scene=(b"", b"", 0, b"", 0, 1, 0, 0), sealed=True):
    # The save format of docs/saving.md. Places are the main and message windows' (x, y), None for
    # a window never placed. Version 2 adds the scene and a CRC-32 of the body; unsealed, only the
    # body is given, which the fuzz entry also tries with the checksum put in place.
    def field(data):
        return struct.pack("<I", len(data)) + data
    body = field(next_file) + struct.pack("<I", len(params))
    for name, value in params:
        body += field(name) + struct.pack("<i", value)
    body += field(you) + field(me) + struct.pack("<I", dice)
    for letters in (received, sent):
        body += struct.pack("<I", len(letters))
        for letter in letters:
            body += b"".join(field(part) for part in letter)
    body += struct.pack("<I", len(album))
    for picture in album:
        body += b"".join(field(part) for part in picture)
    body += b"".join(field(font) for font in fonts) + bytes([window])
    if version == 1:
        # A window never placed was written at 0, 0.
        for place in places:
            body += struct.pack("<2i", *(place or (0, 0)))
        return b"LNLTSAVE" + struct.pack("<I", 1) + body
    for place in places:
        body += struct.pack("<B2i", place is not None, *(place or (0, 0)))
    picture, background, show, tune, mail_visible, mail_page, bold, coloured = scene
    body += field(picture) + field(background) + bytes([show]) + field(tune)
    body += bytes([mail_visible]) + struct.pack("<I", mail_page) + bytes([bold, coloured])
    if not sealed:
        return body
    return b"LNLTSAVE" + struct.pack("<2I", version, zlib.crc32(body)) + body


def saves():
    write("save", "empty", save_bytes())
    body = euc("拝啓") + BR + BOLD + euc("お元気ですか") + PLAIN + P + euc("またね")
    letters = dict(
        next_file=b"letter2.mle", params=[(b"friendship", 2), (b"season", 3), (b"photo", 1)],
        you=euc("ユキ"), dice=0xDEADBEEF,
        received=[(euc("はじめての手紙"), b"header.bmp", b"footer.bmp", body)],
        sent=[(euc("お返事"), b"header.bmp", b"footer.bmp", body), (b"re", b"", b"", b"")],
        album=[(euc("月"), b"moon.bmp")], fonts=("IPAMincho".encode(), b"", b"jis-fixed"),
        window=0)
    write("save", "letters", save_bytes(**letters, places=((206, 130), (-40, 900))))
    write("save", "full-store", save_bytes(params=[(b"p%d" % i, i - 256) for i in range(513)]))
    write("save", "empty-2", save_bytes(version=2))
    scene = (b"moon.bmp", b"room.bmp", 1, b"letter.mid", 1, 2, 0, 1)
    write("save", "letters-2", save_bytes(**letters, places=((206, 130), None), version=2,
                                          scene=scene))
    write("save", "letters-2-body", save_bytes(**letters, places=(None, (-40, 900)), version=2,
                                               scene=scene, sealed=False))


if __name__ == "__main__":
    story()
    euc_corpus()
    views()
    pictures()
    midi()
    saves()
