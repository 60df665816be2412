#!/usr/bin/env bash
# Renders the melody of every sample song from its note list in scripts/melodies
# into sample/music/<song>.ogg with sox (Debian package "sox"), and writes the
# song's timing, sample/timing/<song>.lrc, from the same list: each lyrics line
# of sample/words/<song>.txt at the time its notes start, and the end of the
# music. The rendered files are committed; run this again only after changing a
# note list or the lyrics of a sample song.
#
# A note list: a line "TEMPO <quarter notes per minute>", then notes separated by
# blanks or line breaks, each a pitch and a length in quarter notes: C4/1, F#4/0.5,
# Bb3/2, or R/1 for a rest. A "|" starts a lyrics line: the notes after it, up to
# the next "|", are sung to it. "VERSES <n>" plays everything from the first "|"
# n times, once per verse; what comes before the first "|" is an introduction,
# played once. Text after # is a comment.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v sox >/dev/null || { echo "render-melodies: sox is missing (apt-get install sox)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p sample/music sample/timing

for list in scripts/melodies/*.txt; do
    song=$(basename "$list" .txt)
    # One line per note: seconds and frequency (0 for a rest); "|" where a
    # lyrics line starts.
    sed 's/#.*//' "$list" | awk '
        BEGIN { split("C D E F G A B", names, " "); split("0 2 4 5 7 9 11", steps, " ")
                for (i = 1; i <= 7; i++) semitone[names[i]] = steps[i]; tempo = 100; verses = 1 }
        $1 == "TEMPO" { tempo = $2; next }
        $1 == "VERSES" { verses = $2; next }
        { for (i = 1; i <= NF; i++) {
              if ($i == "|") { body = 1; out = "|" }
              else {
                  split($i, part, "/"); pitch = part[1]; beats = part[2]
                  seconds = beats * 60 / tempo
                  if (pitch == "R") out = sprintf("%.4f 0", seconds)
                  else {
                      n = semitone[substr(pitch, 1, 1)]; rest = substr(pitch, 2)
                      if (substr(rest, 1, 1) == "#") { n++; rest = substr(rest, 2) }
                      else if (substr(rest, 1, 1) == "b") { n--; rest = substr(rest, 2) }
                      midi = 12 * (rest + 1) + n
                      out = sprintf("%.4f %.2f", seconds, 440 * 2 ^ ((midi - 69) / 12))
                  }
              }
              if (body) song[++count] = out; else print out } }
        END { for (v = 1; v <= verses; v++) for (i = 1; i <= count; i++) print song[i] }' >"$tmp/notes"

    # The timing: the lyrics lines after their times, then the end alone, in
    # UTF-8 with a byte-order mark and CR LF line ends, as the game writes it.
    sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "sample/words/$song.txt" |
        awk '/^INPUT_WORDS=/ { exit } lyrics { print } /^BASE_WORDS=/ { lyrics = 1 }' >"$tmp/lyrics"
    awk -v lyricsFile="$tmp/lyrics" -v song="$song" '
        function stamp(t,   cs) { cs = int(t * 100 + 0.5)
                                  return sprintf("[%02d:%02d.%02d]", int(cs / 6000), int(cs / 100) % 60, cs % 100) }
        BEGIN { while ((getline line < lyricsFile) > 0) lyrics[++count] = line; printf "\xEF\xBB\xBF" }
        $1 == "|" { if (++n > count) { print "render-melodies: " song ": more lines in the note list than lyrics lines" > "/dev/stderr"; exit 1 }
                    printf "%s%s\r\n", stamp(t), lyrics[n]; next }
        { t += $1 }
        END { if (n != count) { print "render-melodies: " song ": " n " lines in the note list, " count " lyrics lines" > "/dev/stderr"; exit 1 }
              printf "%s\r\n", stamp(t); printf "%.2f\n", t > "/dev/stderr" }' \
        "$tmp/notes" >"sample/timing/$song.lrc" 2>"$tmp/length"

    files=()
    i=0
    while read -r seconds freq; do
        [ "$seconds" = "|" ] && continue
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
    length=$(soxi -D "sample/music/$song.ogg")
    timed=$(cat "$tmp/length")
    echo "sample/music/$song.ogg: $length s; sample/timing/$song.lrc ends at $timed s"
    # The timing must end with the music it was made for.
    awk -v a="$length" -v b="$timed" 'BEGIN { d = a - b; exit (d < -0.05 || d > 0.05) }' ||
        { echo "render-melodies: $song: the music and its timing end apart" >&2; exit 1; }
done
