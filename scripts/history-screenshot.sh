#!/usr/bin/env bash
# Takes the picture of the score window's history chart for the README: the real
# program on a virtual X screen (Xvfb) with the sample song シャボン玉 and a made-up
# history of fourteen plays over three weeks, its score window opened from the
# strip's score button and turned to the chart's page.
# Usage: scripts/history-screenshot.sh [build/app/lyrikey] [docs/history-chart.png]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$(realpath "${1:-build/app/lyrikey}")
out=$(realpath -m "${2:-docs/history-chart.png}")
sample=$PWD/sample

if [ -z "${LYRIKEY_SHOT_DISPLAY:-}" ]; then
    export LYRIKEY_SHOT_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$exe" "$out"
fi

work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

cd "$work"
mkdir words
cp "$sample/words/シャボン玉.txt" words/
cp -r "$sample/effects" "$sample/back.png" .
# The sample settings, with the score window large enough for the chart.
sed -e '/^\[SCORE_FORM\]/,/^\[/{s/^X=.*/X=0/;s/^Y=.*/Y=200/;s/^WIDTH=.*/WIDTH=640/;s/^HEIGHT=.*/HEIGHT=460/}' \
    -e '/^\[TITLE_FORM\]/,/^\[/{s/^X=.*/X=700/}' "$sample/lyrikey.ini" >lyrikey.ini
# Fourteen plays, faster and more accurate as the days go by, the best one the
# twelfth; and the title's stored best play for the table.
awk 'BEGIN {
    printf "date,file,title,characters,successes,misses,combo,time_ms,score,rank\r\n"
    split("1 2 2 4 5 7 8 9 11 12 14 16 17 19", day, " ")
    split("41 38 33 30 29 26 27 21 18 16 12 9 13 10", miss, " ")
    split("52 50 47 44 41 43 38 36 35 33 31 28 30 29", secs, " ")
    split("2400 2900 3500 4100 4400 4300 5200 6100 6800 7300 8400 9900 8800 9700", score, " ")
    split("D C C C B B B B A A A S A A", rank, " ")
    for (i = 1; i <= 14; i++)
        printf "2026-11-%02dT%02d:%02d:00+09:00,シャボン玉.txt,シャボン玉,96,96,%d,%d,%d,%d,%s\r\n",
               day[i], 19 + i % 3, (i * 7) % 60, miss[i], 20 + i * 5, secs[i] * 1000 + i * 37,
               score[i], rank[i]
}' >history.csv
printf '\xef\xbb\xbfNAME=シャボン玉.txt\r\nRANK=0\r\nCHAR_COUNT=96\r\nSCORE=9900\r\nSUCCESS=96\r\nMISS=9\r\nCOMBO=80\r\nTOTAL_TIME=28444\r\nCHAR_MISS=3,2,1,0\r\n' >score.txt

"$exe" >log 2>&1 &
pid=$!
find_window() {
    timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}
list=$(find_window '^一覧$')
strip=$(find_window '^LyrikeyForm$')
sleep 1
# Start the one title (first row of the list), then press the score button (the
# second button of the strip's right tool bar).
xdotool mousemove --sync --window "$list" 80 58
xdotool click --repeat 2 --delay 100 1
sleep 1
xdotool mousemove --sync --window "$strip" "$(($(xdotool getwindowgeometry "$strip" |
    sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p') - 183 + 52))" 12
xdotool click 1
score=$(find_window '^スコア$')
sleep 1
# The chart's page: the second tab, just below the score window's tool bar.
xdotool mousemove --sync --window "$score" 75 38
xdotool click 1
sleep 1.5
import -window "$score" "$out"
echo "history-screenshot: $out"
