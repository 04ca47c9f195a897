#!/usr/bin/env bash
# Lays out the C++ files as .clang-format says, in place: the ones named, or
# every *.h and *.cc of the tree (what make lint checks).
#
#   scripts/format.sh [file...]
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "format: clang-format is needed (scripts/install-deps.sh --lint installs it)" >&2
  exit 2
fi
if [[ $# -gt 0 ]]; then
  files=("$@")
else
  # Tracked and new files, not those deleted but still in the index.
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cc' \
                         | while read -r f; do [[ -f $f ]] && echo "$f"; done)
fi
printf '%s\0' "${files[@]}" | xargs -0 clang-format -i
echo "format: ${#files[@]} files laid out by .clang-format ($(clang-format --version))"
