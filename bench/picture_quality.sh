#!/usr/bin/env bash
# Measures vortelle-pcx's pictures on a corpus of photographs and artworks from Debian's
# wallpaper packages (bench/README.md names them with their authors and licences).
#
#   bench/picture_quality.sh BUILD_DIR [CORPUS_DIR [PNG_DIR]]
#
# BUILD_DIR is a build with -DVORTELLE_BENCHMARKS=ON and vortelle_picture_quality built.
# The packages are fetched with apt-get download into CORPUS_DIR (default
# /tmp/vortelle-picture-corpus) and unpacked there; nothing is installed. The table goes to
# standard output; with PNG_DIR, the screens of every picture are written there as PNG files.
set -euo pipefail

build_dir=${1:?usage: picture_quality.sh BUILD_DIR [CORPUS_DIR [PNG_DIR]]}
corpus_dir=${2:-/tmp/vortelle-picture-corpus}
png_dir=${3:-}
program="$build_dir/bench/vortelle_picture_quality"
[[ -x $program ]] || { echo "no $program: build the target vortelle_picture_quality" >&2; exit 1; }

packages=(mate-backgrounds=1.26.0-1 ukui-wallpapers=20.04.3-1.1)
pictures=(
  mate-backgrounds/usr/share/backgrounds/mate/nature/Dune.jpg
  mate-backgrounds/usr/share/backgrounds/mate/nature/GreenMeadow.jpg
  mate-backgrounds/usr/share/backgrounds/mate/nature/Storm.jpg
  mate-backgrounds/usr/share/backgrounds/mate/nature/Wood.jpg
  mate-backgrounds/usr/share/backgrounds/mate/nature/Aqua.jpg
  mate-backgrounds/usr/share/backgrounds/mate/nature/LadyBird.jpg
  mate-backgrounds/usr/share/backgrounds/mate/nature/TwoWings.jpg
  mate-backgrounds/usr/share/backgrounds/mate/nature/RainDrops.jpg
  mate-backgrounds/usr/share/backgrounds/mate/nature/YellowFlower.jpg
  mate-backgrounds/usr/share/backgrounds/mate/nature/Garden.jpg
  mate-backgrounds/usr/share/backgrounds/mate/abstract/Elephants.jpg
  ukui-wallpapers/usr/share/backgrounds/calla.png
  ukui-wallpapers/usr/share/backgrounds/goldfish.png
  ukui-wallpapers/usr/share/backgrounds/city.png
  ukui-wallpapers/usr/share/backgrounds/2004default.jpg
  ukui-wallpapers/usr/share/backgrounds/the-mouse.jpg
)

mkdir -p "$corpus_dir"
for package in "${packages[@]}"; do
  name=${package%%=*}
  [[ -d $corpus_dir/$name ]] && continue
  (cd "$corpus_dir" && apt-get download "$package" >/dev/null)
  dpkg-deb -x "$corpus_dir/${name}_"*.deb "$corpus_dir/$name"
done

paths=()
for picture in "${pictures[@]}"; do paths+=("$corpus_dir/$picture"); done
if [[ -n $png_dir ]]; then
  mkdir -p "$png_dir"
  exec "$program" --png-dir "$png_dir" "${paths[@]}"
fi
exec "$program" "${paths[@]}"
