#!/usr/bin/env bash
# Renders the melody of every sample song from its note list in scripts/melodies
# into sample/music/<song>.ogg with sox (Debian package "sox"). The rendered files
# are committed; run this again only after changing a note list.
#
# A note list: a line "TEMPO <quarter notes per minute>", then notes separated by
# blanks or line breaks, each a pitch and a length in quarter notes: C4/1, F#4/0.5,
# Bb3/2, or R/1 for a rest. Text after # is a comment.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v sox >/dev/null || { echo "render-melodies: sox is missing (apt-get install sox)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p sample/music

for list in scripts/melodies/*.txt; do
    song=$(basename "$list" .txt)
    # One line per note: seconds and frequency (0 for a rest).
    sed 's/#.*//' "$list" | awk '
        BEGIN { split("C D E F G A B", names, " "); split("0 2 4 5 7 9 11", steps, " ")
                for (i = 1; i <= 7; i++) semitone[names[i]] = steps[i]; tempo = 100 }
        $1 == "TEMPO" { tempo = $2; next }
        { for (i = 1; i <= NF; i++) {
              split($i, part, "/"); pitch = part[1]; beats = part[2]
              seconds = beats * 60 / tempo
              if (pitch == "R") { printf "%.4f 0\n", seconds; continue }
              n = semitone[substr(pitch, 1, 1)]; rest = substr(pitch, 2)
              if (substr(rest, 1, 1) == "#") { n++; rest = substr(rest, 2) }
              else if (substr(rest, 1, 1) == "b") { n--; rest = substr(rest, 2) }
              midi = 12 * (rest + 1) + n
              printf "%.4f %.2f\n", seconds, 440 * 2 ^ ((midi - 69) / 12) } }' >"$tmp/notes"
    files=()
    i=0
    while read -r seconds freq; do
        i=$((i + 1))
        f=$(printf '%s/%04d.wav' "$tmp" "$i")
        if [ "$freq" = "0.00" ] || [ "$freq" = "0" ]; then
            sox -n -r 22050 -c 1 "$f" trim 0 "$seconds"
        else
            # A plucked string, a little of its octave, and a short fade against clicks.
            sox -n -r 22050 -c 1 "$f" synth "$seconds" pluck "$freq" synth "$seconds" sine mix "$(awk "BEGIN{print $freq*2}")" \
                gain -6 fade q 0.01 "$seconds" 0.05
        fi
        files+=("$f")
    done <"$tmp/notes"
    sox "${files[@]}" -C 0 "sample/music/$song.ogg" reverb 20 norm -3
    echo "sample/music/$song.ogg: $(soxi -D "sample/music/$song.ogg") s"
done
