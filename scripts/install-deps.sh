#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quelvar
# need, and the npm packages of the browser tests. It does nothing when
# everything is present, so every make target may call it.
#
#   scripts/install-deps.sh --run    what building and running the player
#                                    needs (make run)
#   scripts/install-deps.sh          that, and what the tests need (make test)
#   scripts/install-deps.sh --bench  that, and what the benchmarks need
#   scripts/install-deps.sh --fuzz   what running needs, and clang with
#                                    libFuzzer and the sanitizers (make fuzz)
#   scripts/install-deps.sh --lint   only the formatter and what the comment
#                                    check runs on (make lint, make format)
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-test}
case "$mode" in
  --run) mode=run ;;
  --bench) mode=bench ;;
  --fuzz) mode=fuzz ;;
  --lint) mode=lint ;;
  test) ;;
  *) echo "usage: $0 [--run|--bench|--fuzz|--lint]" >&2; exit 2 ;;
esac

# Building and running: the compiler and CMake, the player's and plug-in's
# libraries, GStreamer with the decoders of the common formats (base: Ogg
# Vorbis, Opus, WAV and the automatic audio sink; good: FLAC, MP3 and
# PulseAudio), FLTK for the desktop window, SQLite for the music library,
# zlib for compressed answers, and sox for the demo library.
packages=(cmake ninja-build g++ pkg-config
          libtag1-dev libsodium-dev libfltk1.3-dev libx11-dev libsqlite3-dev zlib1g-dev
          libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libglib2.0-dev
          gstreamer1.0-plugins-base gstreamer1.0-plugins-good
          sox librsvg2-bin dpkg-dev)
# Testing adds GoogleTest, the browser for the page tests, and for the
# desktop's GUI test a virtual X server, xdotool to click, ImageMagick for
# screenshots and curl to ask the web remote; for the session bus test a
# private dbus-daemon, playerctl and gdbus.
if [[ "$mode" != run && "$mode" != fuzz ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev
             libxml2-utils strace chromium fonts-liberation nodejs npm
             xvfb xauth xdotool imagemagick curl
             desktop-file-utils lintian
             pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio
             dbus playerctl libglib2.0-bin)
fi
if [[ "$mode" == bench ]]; then
  # mpd and mpc: the library bench's reference scanner (bench/library.sh).
  packages+=(nginx-light wrk curl valgrind gstreamer1.0-tools gstreamer1.0-plugins-base-apps
             mpd mpc)
fi
# Wanted, but what needs them is skipped without them: an install that fails
# here fails nothing. vlc-bin and vlc-plugin-base: another player's web
# interface, which the end-to-end bench compares with ours (bench/vlc.sh).
optional=()
if [[ "$mode" == bench ]]; then
  optional=(vlc-bin vlc-plugin-base)
fi
# The fuzz targets build with clang; libFuzzer and clang's sanitizer runtimes
# are in libclang-rt-dev, which clang only recommends.
if [[ "$mode" == fuzz ]]; then
  packages+=(clang libclang-rt-dev)
fi
# The lint needs none of the build: Debian 12's clang-format (14, the version
# .clang-format is written for), Python for the comment check, git for the
# tree's list of files.
if [[ "$mode" == lint ]]; then
  packages=(clang-format python3 git)
fi

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
# Node.js may come from elsewhere than Debian; a working node and npm will do.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
      SUDO=sudo
    else
      echo "Quelvar needs these Debian packages: ${missing[*]}" >&2
      echo "Install them as root:  apt-get install -y ${missing[*]}" >&2
      exit 1
    fi
  else
    SUDO=
  fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

missing_optional=()
for p in "${optional[@]+"${optional[@]}"}"; do
  installed "$p" || missing_optional+=("$p")
done
if ((${#missing_optional[@]})); then
  SUDO=
  if [[ $(id -u) -ne 0 ]] && command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    SUDO=sudo
  fi
  if [[ $(id -u) -ne 0 && -z "$SUDO" ]]; then
    echo "Optional, not installed (as root: apt-get install -y ${missing_optional[*]})" >&2
  else
    echo "Installing (optional): ${missing_optional[*]}"
    # The package lists are fresh when a required package was just installed.
    if ! { ((${#missing[@]})) || $SUDO apt-get update; } ||
       ! DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
           "${missing_optional[@]}"; then
      echo "Optional, could not be installed: ${missing_optional[*]}; what needs them is skipped" >&2
    fi
  fi
fi

[[ "$mode" == run || "$mode" == fuzz || "$mode" == lint ]] && exit 0

# The browser tests drive Debian's chromium through playwright-core; no
# browser is downloaded. npm ci installs exactly the locked versions, again
# whenever one in node_modules (playwright-core, axe-core) is not the one
# package.json pins.
browser_version() {
  node -e 'try { process.stdout.write(require(process.argv[1]).version) } catch {}' "$1" 2>/dev/null || true
}
if [[ -f tests/browser/package.json ]]; then
  wanted=$(node -e 'const d = require(process.argv[1]).dependencies;
                    process.stdout.write((d["playwright-core"] || "") + " " + (d["axe-core"] || ""))' \
             "$PWD/tests/browser/package.json")
  installed="$(browser_version "$PWD/tests/browser/node_modules/playwright-core/package.json") $(
               browser_version "$PWD/tests/browser/node_modules/axe-core/package.json")"
  if [[ "$installed" != "$wanted" ]]; then
    if [[ -f tests/browser/package-lock.json ]]; then
      (cd tests/browser && npm ci --no-audit --no-fund --loglevel=error)
    else
      (cd tests/browser && npm install --no-audit --no-fund --loglevel=error)
    fi
  fi
fi
