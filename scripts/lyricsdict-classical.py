#!/usr/bin/env python3
"""Prints rows for reading/lyricsdict/classical.csv: the classical attributive and
conditional forms of the ichidan verbs of IPADIC, as old songs use them (流るる,
寄する, 消ゆる, 告ぐれど, 落つる), and the godan verbs with the perfect り (咲ける,
光れる), which IPADIC lacks.

For a verb whose stem ends in kana (告げる, 流れる, 落ちる), the stem's last kana moves
to the u row (げ → ぐ, れ → る, ち → つ; え and い may go to ゆ or う, so both are
made) and る (attributive, with the ids of the plain form) or れ (conditional, with
the ids of the conditional form) follows. A surface IPADIC already has is left alone.
A last field 文語 marks the row as a classical form.
Needs the mecab-ipadic source under /usr/share/mecab/dic/ipadic.
"""
import glob

IPADIC = "/usr/share/mecab/dic/ipadic"
TO_U_ROW = {
    "え": "うゆ", "け": "く", "げ": "ぐ", "せ": "す", "ぜ": "ず", "て": "つ", "で": "づず",
    "ね": "ぬ", "へ": "ふ", "べ": "ぶ", "め": "む", "れ": "る",
    "い": "ゆう", "き": "く", "ぎ": "ぐ", "じ": "ず", "ち": "つ", "ぢ": "づ", "に": "ぬ",
    "ひ": "ふ", "び": "ぶ", "み": "む", "り": "る",
}


def katakana(text):
    return "".join(chr(ord(c) + 0x60) if "\u3041" <= c <= "\u3096" else c for c in text)


def main():
    entries = []
    for path in glob.glob(IPADIC + "/*.csv"):
        with open(path, encoding="euc-jp", errors="replace") as f:
            entries += [line.rstrip("\n").split(",") for line in f]
    known = {e[0] for e in entries}
    # Ids of the conditional form, by verb lemma and reading stem.
    conditional = {}
    for e in entries:
        if e[4:6] == ["動詞", "自立"] and e[8] == "一段" and e[9] == "仮定形":
            conditional[(e[10], e[11][:-1])] = e
    rows = {}
    for e in entries:
        if e[4:6] != ["動詞", "自立"] or e[8] != "一段" or e[9] != "基本形":
            continue
        surface, reading = e[0], e[11]
        if len(surface) < 3 or not surface.endswith("る") or not reading.endswith("ル"):
            continue
        if not any("\u4e00" <= c <= "\u9fff" for c in surface):
            continue
        last = surface[-2]
        if last not in TO_U_ROW or not reading[:-1].endswith(katakana(last)):
            continue
        stem, reading_stem = surface[:-2], reading[:-2]
        cond = conditional.get((e[10], reading[:-1]))
        for u in TO_U_ROW[last]:
            forms = [("る", "ル", e)] + ([("れ", "レ", cond)] if cond else [])
            for tail, kana_tail, template in forms:
                form = stem + u + tail
                if form in known:
                    continue
                form_reading = reading_stem + katakana(u) + kana_tail
                row = [form] + template[1:4] + template[4:10] + [e[10], form_reading,
                                                                 form_reading, "文語"]
                key = (form, form_reading)
                if key not in rows or int(rows[key][3]) > int(row[3]):
                    rows[key] = row
    # The perfect り after a godan verb (咲ける, 光れる, 匂える): the conditional form
    # and る, read like an ichidan verb.
    ichidan = next(e for e in entries if e[0] == "流れる" and e[9] == "基本形")
    for e in entries:
        if e[4:6] != ["動詞", "自立"] or not e[8].startswith("五段") or e[9] != "仮定形":
            continue
        if not any("\u4e00" <= c <= "\u9fff" for c in e[0]) or e[0] + "る" in known:
            continue
        form, form_reading = e[0] + "る", e[11] + "ル"
        row = [form] + ichidan[1:3] + [e[3]] + ichidan[4:10] + [e[10], form_reading,
                                                                form_reading, "文語"]
        key = (form, form_reading)
        if key not in rows or int(rows[key][3]) > int(row[3]):
            rows[key] = row
    for key in sorted(rows):
        print(",".join(rows[key]))


if __name__ == "__main__":
    main()
