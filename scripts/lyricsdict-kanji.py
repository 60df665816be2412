#!/usr/bin/env python3
"""Prints rows for reading/lyricsdict/kanji.csv: a reading for every kanji of code page
932 that IPADIC has no one-character entry for, so that a word the dictionary does
not know is still read character by character.

The reading of such a kanji K is found in the IPADIC words that contain it: in a word
P+K+Q whose other characters are kana or kanji with readings of their own, the part of
the word's reading left between the readings of P and Q is a reading of K. The one
found in most words wins. A last field 字 marks the row as a reading guessed for one
character. Needs the mecab-ipadic source under /usr/share/mecab/dic/ipadic.
"""
import collections
import glob
import itertools

IPADIC = "/usr/share/mecab/dic/ipadic"
# Above the cost of real words, below that of an unknown kanji (11426 in IPADIC), so
# the row is taken only where the dictionary has nothing else.
COST = 10000
VOICED = dict(zip("カキクケコサシスセソタチツテトハヒフヘホ", "ガギグゲゴザジズゼゾダヂヅデドバビブベボ"))


def is_kanji(c):
    return "\u4e00" <= c <= "\u9fff" or "\uf900" <= c <= "\ufaff"


def katakana(c):
    return chr(ord(c) + 0x60) if "\u3041" <= c <= "\u3096" else c


def is_kana_reading(r):
    return r and all("\u30a1" <= c <= "\u30fc" for c in r)


def main():
    entries = []
    for path in glob.glob(IPADIC + "/*.csv"):
        with open(path, encoding="euc-jp", errors="replace") as f:
            for line in f:
                fields = line.rstrip("\n").split(",")
                if len(fields) >= 12 and is_kana_reading(fields[11]):
                    entries.append((fields[0], fields[11]))
    own = collections.defaultdict(set)
    for surface, reading in entries:
        if len(surface) == 1 and is_kanji(surface):
            own[surface].add(reading)

    def options(text, first):
        # Possible readings of a run of kana and kanji with readings of their own.
        parts = []
        for i, c in enumerate(text):
            if is_kanji(c):
                if c not in own:
                    return None
                readings = set(own[c])
                if not (first and i == 0):
                    readings |= {VOICED[r[0]] + r[1:] for r in readings if r[0] in VOICED}
                parts.append(readings)
            else:
                parts.append({katakana(c)})
        return {"".join(p) for p in itertools.islice(itertools.product(*parts), 200)}

    votes = collections.defaultdict(collections.Counter)
    for surface, reading in entries:
        if len(surface) < 2 or len(surface) > 4:
            continue
        for i, c in enumerate(surface):
            if not is_kanji(c) or c in own or surface.count(c) != 1:
                continue
            before, after = options(surface[:i], True), options(surface[i + 1:], False)
            if before is None or after is None:
                continue
            found = set()
            for b in before:
                for a in after:
                    if reading.startswith(b) and reading.endswith(a):
                        middle = reading[len(b):len(reading) - len(a)]
                        if 0 < len(middle) <= 5:
                            found.add(middle)
            if len(found) == 1:
                votes[c][found.pop()] += 1

    kanji = []
    for hi in range(0x88, 0xFD):
        for lo in itertools.chain(range(0x40, 0x7F), range(0x80, 0xFD)):
            try:
                c = bytes([hi, lo]).decode("cp932")
            except UnicodeDecodeError:
                continue
            if is_kanji(c) and c not in own and c not in kanji:
                kanji.append(c)
    for c in kanji:
        if votes[c]:
            reading = votes[c].most_common(1)[0][0]
            print(f"{c},1285,1285,{COST},名詞,一般,*,*,*,*,{c},{reading},{reading},字")


if __name__ == "__main__":
    main()
