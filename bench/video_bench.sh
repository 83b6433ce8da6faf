#!/usr/bin/env bash
# The demo show to MP4 (H.264) and WebM (VP9) with two builds of vortelle, one after the other in
# the same run, and how each came out:
#
#   [STOP_AT=SECONDS] bench/video_bench.sh BEFORE AFTER [EXTRA ARGUMENTS FOR AFTER...]
#
# STOP_AT records only the show's first seconds (--stop-at), for a before that takes long.
#
# For each recording: the real-time factor (the recording's length over the wall time), MB per
# minute of show, PSNR of the frames against the frames the encoder was given, PSNR in RGB against
# the exact pictures (average and lowest frame; see below), the share of the processor time that
# was vortelle's own (the rest is ffmpeg's), and the peak memory of each.
# ffmpeg runs under a wrapper that times it; nothing else changes. A second run, with an encoder
# that only keeps the stream, gives vortelle's own peak memory (a process's peak counts its
# children's) and the pictures for the PSNR. A third, with --chroma 444, gives the exact pictures
# (every sample its own colour) for the RGB PSNR, paired frame by frame: for a build without
# --chroma, or whose frames do not pair, the RGB columns say "-".
set -euo pipefail
before=$(realpath "$1")
after=$(realpath "$2")
shift 2
cd "$(dirname "$0")/.."
demo=$PWD/examples/demo/VORTELLE.SPT
limit=()
if [ -n "${STOP_AT:-}" ]; then limit=(--stop-at "$STOP_AT"); fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
real_ffmpeg=$(command -v ffmpeg)
mkdir "$work/bin"
cat > "$work/bin/ffmpeg" <<WRAP
#!/bin/sh
if [ -n "\${NULL_ENCODER:-}" ]; then exec cat > "$work/input"; fi
exec /usr/bin/time -f '%U %S %M' -o "$work/ffmpeg.time" "$real_ffmpeg" "\$@"
WRAP
chmod +x "$work/bin/ffmpeg"

printf '%-7s %-5s %8s %8s %8s %9s %7s %7s %7s %7s %9s %9s %9s\n' build file wall_s x_real cpu_s MB/min psnr_dB rgb_dB rgb_min frames own_cpu% rss_MB ffmpeg_MB
record() {  # name, binary, extension, arguments...
  local name=$1 binary=$2 ext=$3
  shift 3
  local out=$work/out.$ext
  rm -f "$out" "$work/ffmpeg.time"
  PATH="$work/bin:$PATH" /usr/bin/time -f '%e %U %S %M' -o "$work/vortelle.time" \
    "$binary" "$demo" "${limit[@]}" --record "$out" "$@" > /dev/null 2>&1
  read -r wall user sys _ < "$work/vortelle.time"
  NULL_ENCODER=1 PATH="$work/bin:$PATH" /usr/bin/time -f '%M' -o "$work/own.time" \
    "$binary" "$demo" "${limit[@]}" --record "$work/null.$ext" "$@" > /dev/null 2>&1 || true
  read -r rss < "$work/own.time"
  read -r fuser fsys frss < "$work/ffmpeg.time"
  local length frames psnr
  length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$out")
  frames=$(ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$out")
  # Each frame against the picture it was made from: the stream the encoder got (kept by the
  # second run), which is what --screenshot-at shows at the frame's time, scaled as the video is.
  # The frames are paired in order: WebM keeps times only to the millisecond.
  psnr=$(ffmpeg -nostdin -i "$work/input" -i "$out" -lavfi \
    '[0]settb=1/1000,setpts=N[a];[1]settb=1/1000,setpts=N[b];[a][b]psnr' -f null - 2>&1 |
    sed -n 's/.*average:\([0-9.inf]*\).*/\1/p')
  rm -f "$work/input"
  # In RGB, both with the colours they were made in, against the exact pictures.
  local rgb=- rgb_min=-
  local exact=(--chroma 444)
  case " $* " in *" --chroma 444 "*) exact=() ;; esac
  if NULL_ENCODER=1 PATH="$work/bin:$PATH" "$binary" "$demo" "${limit[@]}" \
    --record "$work/null.$ext" "$@" "${exact[@]}" > /dev/null 2>&1 &&
    [ "$(ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 \
      "$work/input")" = "$frames" ]; then
    local to_rgb='scale=in_color_matrix=bt709:in_range=tv:flags=accurate_rnd+full_chroma_int'
    to_rgb="$to_rgb,format=rgb24"
    ffmpeg -nostdin -v error -i "$work/input" -i "$out" -lavfi \
      "[0]settb=1/1000,setpts=N,$to_rgb[a];[1]settb=1/1000,setpts=N,$to_rgb[b];[a][b]psnr=stats_file=$work/rgb.txt" \
      -f null - > /dev/null 2>&1
    read -r rgb rgb_min < <(awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^mse_avg:/) {
        split($i, a, ":"); m = a[2] + 0; sum += m; n++; if (m > worst) worst = m } }
      END { if (n == 0) { print "- -"; exit }
        mean = sum / n; printf "%.1f %.1f\n", (mean > 0 ? 10 * log(65025 / mean) / log(10) : 99),
        (worst > 0 ? 10 * log(65025 / worst) / log(10) : 99) }' "$work/rgb.txt")
    rm -f "$work/input"
  fi
  awk -v n="$name" -v e="$ext" -v w="$wall" -v l="$length" -v b="$(stat -c %s "$out")" \
    -v p="$psnr" -v f="$frames" -v u="$user" -v s="$sys" -v fu="$fuser" -v fs="$fsys" \
    -v r="$rss" -v fr="$frss" -v rgb="$rgb" -v rgbmin="$rgb_min" 'BEGIN {
      own = u + s - fu - fs
      printf "%-7s %-5s %8.1f %8.2f %8.1f %9.2f %7s %7s %7s %7d %8.1f%% %9.0f %9.0f\n", n, e, w,
        l / w, u + s, b / 1e6 / (l / 60), p, rgb, rgbmin, f, 100 * own / (u + s), r / 1024,
        fr / 1024
    }'
}
for ext in mp4 webm; do
  record before "$before" "$ext"
  record after "$after" "$ext" "$@"
done
