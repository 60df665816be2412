#!/usr/bin/env bash
# The launcher's data folder: the first start fills it from the sample data, later
# starts keep what the player changed, added or deleted; --data and LYRIKEY_DATA
# pick the folder. A stand-in program records where it was started.
# Usage: seed.sh <launcher> <sample folder>
set -euo pipefail
launcher=$(realpath "$1")
sample=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "launcher: $*" >&2; exit 1; }

cat >"$work/program" <<'END'
#!/bin/sh
pwd >started-in
echo "$@" >arguments
echo "${GLIBC_TUNABLES:-}" >tunables
END
chmod +x "$work/program"

run() {
    env -i PATH="$PATH" HOME="$work/home" DISPLAY=:99 LYRIKEY_PROGRAM="$work/program" \
        LYRIKEY_SAMPLE="$sample" "$@" >/dev/null
}

# First start: the default folder is made and filled.
run "$launcher" --fullscreen
data="$work/home/.local/share/lyrikey"
[ "$(cat "$data/started-in")" = "$data" ] || fail "not started in $data"
[ "$(cat "$data/arguments")" = "--fullscreen" ] || fail "arguments not passed on"
diff -r -x started-in -x arguments -x tunables "$sample" "$data" >/dev/null || fail "first start did not copy the sample"

# The player edits a title, deletes one and adds one; a second start keeps all that.
song=$(ls "$data/words" | head -n 1)
other=$(ls "$data/words" | sed -n 2p)
echo "mine" >"$data/words/$song"
rm "$data/words/$other"
echo "new" >"$data/words/new.txt"
run "$launcher"
[ "$(cat "$data/words/$song")" = "mine" ] || fail "an edited title was overwritten"
[ ! -e "$data/words/$other" ] || fail "a deleted title came back"
[ -e "$data/words/new.txt" ] || fail "an added title is gone"

# XDG_DATA_HOME, LYRIKEY_DATA and --data, in rising order of precedence.
run XDG_DATA_HOME="$work/xdg" "$launcher"
[ -f "$work/xdg/lyrikey/started-in" ] || fail "XDG_DATA_HOME not used"
run XDG_DATA_HOME="$work/xdg" LYRIKEY_DATA="$work/env" "$launcher"
[ -f "$work/env/started-in" ] || fail "LYRIKEY_DATA not used"
run LYRIKEY_DATA="$work/env" "$launcher" --data "$work/option dir"
[ -f "$work/option dir/started-in" ] || fail "--data not used"
[ -d "$work/option dir/words" ] || fail "--data folder not filled"

# The heap on huge pages, added to the player's own C library settings; a choice of
# the player's own about huge pages is kept.
[ "$(cat "$data/tunables")" = "glibc.malloc.hugetlb=1" ] || fail "no huge-page heap: $(cat "$data/tunables")"
run GLIBC_TUNABLES=glibc.malloc.check=3 "$launcher"
[ "$(cat "$data/tunables")" = "glibc.malloc.check=3:glibc.malloc.hugetlb=1" ] ||
    fail "the player's settings were not kept: $(cat "$data/tunables")"
run GLIBC_TUNABLES=glibc.malloc.hugetlb=0 "$launcher"
[ "$(cat "$data/tunables")" = "glibc.malloc.hugetlb=0" ] ||
    fail "the player's huge-page choice was overridden: $(cat "$data/tunables")"

# An empty folder counts as new; a file in the folder's place is refused.
mkdir "$work/empty"
run "$launcher" --data "$work/empty"
[ -d "$work/empty/effects" ] || fail "an empty folder was not filled"
touch "$work/plain"
if run "$launcher" --data "$work/plain" 2>/dev/null; then fail "a plain file was taken as the folder"; fi

# The program's help and version need no data folder and no display: none is made,
# and the help adds the launcher's own option.
mkdir "$work/asked"
for option in --help --version; do
    out=$(cd "$work/asked" && env -i PATH="$PATH" HOME="$work/asking" LYRIKEY_PROGRAM="$work/program" \
        LYRIKEY_SAMPLE="$sample" "$launcher" "$option")
    [ "$(cat "$work/asked/arguments")" = "$option" ] || fail "$option not passed on"
    [ ! -e "$work/asking" ] || fail "$option made a data folder"
done
grep -q -- '--data' <<<"$(cd "$work/asked" && LYRIKEY_PROGRAM="$work/program" "$launcher" -h)" ||
    fail "the help does not name --data"
echo "launcher: all checks passed"
