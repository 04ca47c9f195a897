#!/usr/bin/env bash
# Writes a small library of tagged tone clips into FOLDER, so that a fresh
# checkout has something to play and list: two albums, one in FLAC and one in
# Ogg Vorbis, each song with artist, title, album, track, year, genre and
# comment tags (Vorbis comments, which both formats carry), the second album's
# tags with non-ASCII letters.
#
#   scripts/make-demo-library.sh FOLDER
#
# The clips are made in a temporary folder beside FOLDER and moved into place
# at the end, so an interrupted run leaves no half library that a later run
# would take for a whole one. FOLDER must not exist yet.
set -euo pipefail

if [[ $# -ne 1 || -z "$1" ]]; then
  echo "usage: $0 FOLDER" >&2
  exit 2
fi
dest=$1
if [[ -e "$dest" ]]; then
  echo "$0: $dest exists already" >&2
  exit 1
fi
if ! command -v sox >/dev/null; then
  echo "$0: sox is needed to make the demo clips (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

parent=$(dirname "$dest")
mkdir -p "$parent"
work=$(mktemp -d "$parent/.demo-music.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Short clips at a low rate in mono keep the library small (about a megabyte
# and a half) while each song still plays long enough to watch the clock and
# the advance to the next one.
readonly kRate=22050

# clip FILE ARTIST ALBUM TRACK TITLE YEAR GENRE SECONDS SYNTH-AND-EFFECTS...
clip() {
  local file=$1 artist=$2 album=$3 track=$4 title=$5 year=$6 genre=$7 seconds=$8
  shift 8
  local depth=()
  # Vorbis has no sample size; FLAC keeps 16 bits instead of its default 24.
  [[ "$file" == *.flac ]] && depth=(-b 16)
  mkdir -p "$(dirname "$work/$file")"
  sox -q -n -r "$kRate" -c 1 "${depth[@]}" \
      --comment "ARTIST=$artist" \
      --add-comment "TITLE=$title" \
      --add-comment "ALBUM=$album" \
      --add-comment "TRACKNUMBER=$track" \
      --add-comment "DATE=$year" \
      --add-comment "GENRE=$genre" \
      --add-comment "COMMENT=Quelvar demo clip, ${seconds} s" \
      "$work/$file" synth "$seconds" "$@"
}

a1="The Test Tones"
b1="Sine Studies"
d1="The Test Tones - Sine Studies"
clip "$d1/01 Concert Pitch.flac"  "$a1" "$b1" 1 "Concert Pitch"  2024 Electronic 24 sine 440 vol 0.25
clip "$d1/02 Triangle Drift.flac" "$a1" "$b1" 2 "Triangle Drift" 2024 Electronic 28 triangle 330-660 vol 0.25
clip "$d1/03 Soft Square.flac"    "$a1" "$b1" 3 "Soft Square"    2024 Electronic 20 square 220 vol 0.08 lowpass 1200

a2="Chœur des Ondes Sinusoïdales"
b2="Été à Zürich"
d2="Choeur des Ondes - Ete a Zurich"
clip "$d2/01 Reveil.ogg"   "$a2" "$b2" 1 "Réveil"              2025 Ambient 22 sine 523.25 tremolo 4 60 vol 0.25
clip "$d2/02 Ca tourne.ogg" "$a2" "$b2" 2 "Ça tourne"          2025 Ambient 26 sine 392 fade 2 26 3 vol 0.25
clip "$d2/03 Pluie.ogg"    "$a2" "$b2" 3 "Pluie sur la Limmat" 2025 Ambient 18 pinknoise vol 0.05 lowpass 600

chmod 755 "$work"
mv "$work" "$dest"
trap - EXIT
echo "Demo library: $(find "$dest" -type f | wc -l) tagged clips in $dest"
