#!/usr/bin/env python3
"""Prints rows for reading/lyricsdict/lyrics.csv, the lyrics user dictionary.

Reads lines "surface<TAB>reading[<TAB>template[<TAB>cost]]" on standard input and
writes IPADIC user-dictionary rows (UTF-8) that take their part of speech and
context ids from an entry of the IPADIC source (/usr/share/mecab/dic/ipadic):

  template empty      the lowest-cost IPADIC entry of the same surface
  =A&B                the lowest-cost entry of the same surface whose features
                      contain every one of A, B
  WORD or WORD=A&B    the same, from the entries of WORD (for new surfaces)

The cost is the one given, or else 200 below the lowest cost of any IPADIC entry
of the same surface (so the song reading wins where the prose one would), or else
the template entry's cost. Readings may be written in hiragana. A last field 歌
marks the row as a song reading, for the reading service's choice between analyses.
"""
import glob
import sys

IPADIC = "/usr/share/mecab/dic/ipadic"


def katakana(text):
    return "".join(chr(ord(c) + 0x60) if "\u3041" <= c <= "\u3096" else c for c in text)


def load():
    entries = {}
    for path in glob.glob(IPADIC + "/*.csv"):
        with open(path, encoding="euc-jp", errors="replace") as f:
            for line in f:
                fields = line.rstrip("\n").split(",")
                entries.setdefault(fields[0], []).append(fields)
    return entries


def pick(entries, word, filters):
    found = [e for e in entries.get(word, []) if all(f in ",".join(e[4:]) for f in filters)]
    return min(found, key=lambda e: int(e[3])) if found else None


def main():
    entries = load()
    for line in sys.stdin:
        parts = line.rstrip("\n").split("\t")
        if not parts[0] or parts[0].startswith("#"):
            continue
        surface, reading = parts[0], katakana(parts[1])
        template = parts[2] if len(parts) > 2 else ""
        word, _, filters = template.partition("=")
        word = word or surface
        filters = [f for f in filters.split("&") if f]
        base = pick(entries, word, filters)
        if base is None:
            sys.exit(f"no template entry for {surface} ({template})")
        if len(parts) > 3 and parts[3]:
            cost = int(parts[3])
        elif surface in entries:
            cost = min(int(e[3]) for e in entries[surface]) - 200
        else:
            cost = int(base[3])
        lemma = base[10] if word == surface else surface
        row = [surface, base[1], base[2], str(cost)] + base[4:10] + [lemma, reading, reading, "歌"]
        print(",".join(row))


if __name__ == "__main__":
    main()
