#!/usr/bin/env bash
# Two builds of vortelle side by side on the demo, interleaved run by run so that both see the
# same machine, and the outputs compared:
#
#   bench/compare_runs.sh BEFORE AFTER [RUNS]
#
# BEFORE and AFTER are vortelle programs (Release builds). Prints, for each, the median processor
# time (user + system) and wall time of: the headless demo (RUNS runs, default 21), the demo's
# square GIF, the demo's PNG frames (RUNS / 4 runs), and the sizes of the two GIFs and of what
# gifsicle -O3 makes of BEFORE's GIF. Then checks that the two GIFs show the same pictures for
# the same times (ImageMagick's coalesced frames and their delays) and that the PNG frames are the
# same files. Run bench/setup first for gifsicle.
set -euo pipefail
before=$(realpath "$1")
after=$(realpath "$2")
runs=${3:-21}
cd "$(dirname "$0")/.."
demo=$PWD/examples/demo/VORTELLE.SPT
for tool in gifsicle /usr/bin/convert /usr/bin/identify; do
  command -v "$tool" > /dev/null || { echo "compare_runs.sh: $tool is missing (bench/setup)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One timed run: appends "processor wall" in seconds to the file named first.
timed() {
  local out=$1
  shift
  local TIMEFORMAT='%3U %3S %3R'
  { time "$@" > /dev/null 2>&1; } 2> "$work/t"
  awk '{printf "%.4f %.4f\n", $1 + $2, $3}' "$work/t" >> "$out"
}
median() {  # column $2 of file $1
  sort -n -k"$2" "$1" | awk -v c="$2" '{v[NR] = $c} END {print v[int((NR + 1) / 2)]}'
}
report() {  # name, file of BEFORE, file of AFTER
  local bc bw ac aw
  bc=$(median "$2" 1); bw=$(median "$2" 2); ac=$(median "$3" 1); aw=$(median "$3" 2)
  printf "%-22s %9.3f s %9.3f s %9.3f s %9.3f s %7.2fx %7.2fx\n" "$1" "$bc" "$bw" "$ac" "$aw" \
    "$(echo "$bc / $ac" | bc -l)" "$(echo "$bw / $aw" | bc -l)"
}

for i in $(seq "$runs"); do
  timed "$work/headless.before" "$before" --headless "$demo"
  timed "$work/headless.after" "$after" --headless "$demo"
done
for i in $(seq "$(( (runs + 3) / 4 ))"); do
  timed "$work/gif.before" "$before" --headless --quiet --aspect square --record "$work/before.gif" "$demo"
  timed "$work/gif.after" "$after" --headless --quiet --aspect square --record "$work/after.gif" "$demo"
  for who in before after; do
    rm -rf "$work/png.$who" && mkdir "$work/png.$who"
    timed "$work/png-time.$who" "${!who}" --headless --quiet --record "$work/png.$who/%05d.png" "$demo"
  done
done

printf "%-22s %11s %11s %11s %11s %8s %8s\n" "" "before cpu" "before wall" "after cpu" "after wall" "cpu" "wall"
report "headless demo" "$work/headless.before" "$work/headless.after"
report "demo to GIF (square)" "$work/gif.before" "$work/gif.after"
report "demo to PNG frames" "$work/png-time.before" "$work/png-time.after"

gifsicle -O3 "$work/before.gif" -o "$work/gifsicle.gif"
echo
echo "GIF bytes: before $(stat -c %s "$work/before.gif"), after $(stat -c %s "$work/after.gif"), gifsicle -O3 of before $(stat -c %s "$work/gifsicle.gif")"

# The same pictures for the same times: ImageMagick's coalesced frames (the whole picture after
# each frame) and each frame's delay and place. Debian's policy allows too little memory for a
# thousand frames.
printf '<policymap>\n  <policy domain="resource" name="memory" value="8GiB"/>\n  <policy domain="resource" name="map" value="16GiB"/>\n  <policy domain="resource" name="disk" value="16GiB"/>\n</policymap>\n' > "$work/policy.xml"
export MAGICK_CONFIGURE_PATH=$work
same=yes
for who in before after; do
  /usr/bin/identify -format '%T %g\n' "$work/$who.gif" > "$work/$who.delays"
  /usr/bin/convert "$work/$who.gif" -coalesce rgb:- | md5sum > "$work/$who.pictures"
done
cmp -s "$work/before.delays" "$work/after.delays" || same=no
cmp -s "$work/before.pictures" "$work/after.pictures" || same=no
echo "GIFs show the same pictures for the same times: $same"
if diff -rq "$work/png.before" "$work/png.after" > /dev/null; then
  echo "PNG frames the same files: yes ($(ls "$work/png.after" | wc -l) frames)"
else
  echo "PNG frames the same files: no"
fi
