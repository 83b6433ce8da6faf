#!/usr/bin/env bash
# How fast vortelle-archive builds a site: shows an hour a core for GIF + poster + contact sheet +
# transcript (and the check report), the same with MP4 too, the share of the time that is the
# archive's own work rather than the recordings' encoders, and -j 2 against -j 1.
#   bench/archive_bench.sh [BUILD_DIR] [COPIES]
# The tree is COPIES copies (default 6) of the demo's two shows, VORTELLE.SPT (92 s) and
# OPENING.SPT (15 s); the MP4 runs take the short show only, as ffmpeg costs far more.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
copies=${2:-6}
archive="$build/src/vortelle-archive"
[ -x "$archive" ] || { echo "no $archive: build the vortelle-archive target first" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for i in $(seq "$copies"); do
  mkdir -p "$scratch/shows/copy$i" "$scratch/short/copy$i"
  cp "$here"/examples/demo/* "$scratch/shows/copy$i/"
  cp "$here"/examples/demo/{OPENING.SPT,HELV12.GFN,SUNSET.PCX} "$scratch/short/copy$i/"
done
shows=$((copies * 2))

# "WALL CPU": the seconds of one build into a fresh site, on the clock and of the processors (the
# program and every process it started: the shows' builds and their encoders).
run() {
  local tree=$1 jobs=$2 formats=$3
  rm -rf "$scratch/site"
  /usr/bin/time -f "%e %U %S" -o "$scratch/time" \
    "$archive" build "$tree" "$scratch/site" -j "$jobs" --formats "$formats" 2>/dev/null || true
  awk '{printf "%.2f %.2f", $1, $2 + $3}' "$scratch/time"
}
wall() { echo "${1% *}"; }
cpu() { echo "${1#* }"; }

rate() {  # shows, seconds, jobs: shows an hour a core
  awk -v n="$1" -v s="$2" -v j="$3" 'BEGIN {printf "%.0f", n * 3600 / s / j}'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
none1=$(run "$scratch/shows" 1 none)
gif1=$(run "$scratch/shows" 1 gif)
gif2=$(run "$scratch/shows" 2 gif)
short=$copies
mp4none=$(run "$scratch/short" 1 none)
mp41=$(run "$scratch/short" 1 gif,mp4)
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

printf '| Run | Shows | Wall s | CPU s | Shows an hour a core (by CPU) |\n|---|---|---|---|---|\n'
row() {  # name, shows, "WALL CPU"
  printf '| %s | %d | %s | %s | %s |\n' "$1" "$2" "$(wall "$3")" "$(cpu "$3")" "$(rate "$2" "$(cpu "$3")" 1)"
}
row "demo pair, no recording, -j 1" "$shows" "$none1"
row "demo pair, GIF, -j 1" "$shows" "$gif1"
row "demo pair, GIF, -j 2" "$shows" "$gif2"
row "opening, no recording, -j 1" "$short" "$mp4none"
row "opening, GIF + MP4, -j 1" "$short" "$mp41"
awk -v a="$(wall "$gif1")" -v b="$(wall "$gif2")" 'BEGIN {printf "-j 2 against -j 1 (wall): %.2f x\n", a / b}'
awk -v n="$(cpu "$none1")" -v g="$(cpu "$gif1")" 'BEGIN {printf "GIF: the site without recordings is %.0f %% of the processor time\n", 100 * n / g}'
awk -v n="$(cpu "$mp4none")" -v m="$(cpu "$mp41")" 'BEGIN {printf "MP4: the site without recordings is %.1f %% of the processor time\n", 100 * n / m}'
