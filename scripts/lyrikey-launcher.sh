#!/usr/bin/env bash
# Starts Lyrikey in the player's data folder. The game keeps its titles, scores,
# effects and settings in its current directory; this launcher picks that folder:
#   --data DIR           this folder
#   LYRIKEY_DATA=DIR     this folder, when --data is not given
#   otherwise            $XDG_DATA_HOME/lyrikey, or ~/.local/share/lyrikey
# On its first use (the folder missing or empty) the folder is filled from the
# sample data; after that the launcher never writes into it.
# Without a display (no DISPLAY and no WAYLAND_DISPLAY) the game starts on a virtual
# screen (Xvfb) that nobody can see, and Ctrl+C ends it.
# --help and --version go to the program at once, without the data folder or a
# display. Other arguments go to the program. Installed as "lyrikey"; ./run.sh uses it too,
# telling it where the program and the sample data are (LYRIKEY_PROGRAM,
# LYRIKEY_SAMPLE); installed, it finds them next to itself.
set -euo pipefail

here=$(dirname "$(readlink -f "$0")")
program=${LYRIKEY_PROGRAM:-$here/../libexec/lyrikey/lyrikey}
sample=${LYRIKEY_SAMPLE:-$here/../share/lyrikey/sample}
data=${LYRIKEY_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/lyrikey}

# The program's help and version need neither the data folder nor a display.
for arg in "$@"; do
    case "$arg" in
        -h | --help | -v | --version)
            [ -x "$program" ] || { echo "lyrikey: ゲームの本体がありません: $program" >&2; exit 1; }
            "$program" "$arg"
            case "$arg" in
                -h | --help)
                    printf '\n起動スクリプトのオプション:\n'
                    printf '  --data DIR     DIR をデータフォルダーにします（既定は環境変数 LYRIKEY_DATA、\n'
                    printf '                 なければ ~/.local/share/lyrikey）\n'
                    ;;
            esac
            exit 0
            ;;
    esac
done

args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --data)
            [ $# -ge 2 ] || { echo "lyrikey: --data にはフォルダーを指定してください" >&2; exit 2; }
            data=$2
            shift 2
            ;;
        --data=*)
            data=${1#--data=}
            shift
            ;;
        *)
            args+=("$1")
            shift
            ;;
    esac
done

if [ ! -x "$program" ]; then
    echo "lyrikey: ゲームの本体がありません: $program" >&2
    exit 1
fi

if [ ! -e "$data" ] || [ -z "$(ls -A "$data" 2>/dev/null)" ]; then
    if [ ! -d "$sample" ]; then
        echo "lyrikey: 見本のデータがありません: $sample" >&2
        exit 1
    fi
    mkdir -p "$data"
    cp -R "$sample/." "$data/"
    echo "lyrikey: データフォルダー $data を作り、見本の曲を入れました"
elif [ ! -d "$data" ]; then
    echo "lyrikey: フォルダーではありません: $data" >&2
    exit 1
fi

# Where the system gives huge pages on request, the C library backs the heap with
# them: side by side, the game then started a little faster by the median, with many
# titles and with none, though its starts spread wider. Read only at the program's
# start; a setting of the player's own for it is kept.
case "${GLIBC_TUNABLES:-}" in
    *glibc.malloc.hugetlb=*) ;;
    *) export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1" ;;
esac

cd "$data"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "lyrikey: 画面がありません（DISPLAY も WAYLAND_DISPLAY も設定されていません）。" >&2
    echo "lyrikey: 誰にも見えない仮想画面（Xvfb）でゲームを起動します。" >&2
    echo "lyrikey: 遊ぶときはデスクトップから起動してください。Ctrl+C で終了します。" >&2
    # The screen and the game run in a session of their own: a Ctrl+C in the
    # terminal would otherwise stop the screen too, under the game while it saves.
    # The launcher hands the interrupt to the game alone; the game saves and ends,
    # and the screen goes after it.
    pidfile=$(mktemp)
    setsid -w xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        sh -c 'echo $$ >"$0"; exec "$@"' "$pidfile" "$program" "${args[@]}" &
    screen=$!
    trap 'kill -TERM "$(cat "$pidfile")" 2>/dev/null || true' INT TERM HUP
    status=0
    while :; do
        wait "$screen" && status=0 || status=$?
        kill -0 "$screen" 2>/dev/null || break
    done
    rm -f "$pidfile"
    exit "$status"
fi
exec "$program" "${args[@]}"
