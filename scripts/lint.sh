#!/usr/bin/env bash
# The tree's two checks that no compiler makes; both run, and both report,
# whatever the first found:
#
#   format   every C++ file (*.h, *.cc) is as .clang-format lays it out
#            (clang-format --dry-run --Werror); scripts/format.sh applies it
#   names    every file or project path a comment names is in the tree
#            (scripts/comment-paths.py, after its own check on a small tree)
#
#   scripts/lint.sh [format|names]...   (default: both)
#
# Exits 1 when any check failed, 2 when a tool is missing (make lint
# installs them: scripts/install-deps.sh --lint).
set -euo pipefail
cd "$(dirname "$0")/.."

CHECKS=("$@")
[[ ${#CHECKS[@]} -gt 0 ]] || CHECKS=(format names)
# The version .clang-format is written for; others lay some lines out
# otherwise, so their verdict is told, not trusted.
FORMAT_VERSION=14

for tool in clang-format python3 git; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "lint: $tool is needed (scripts/install-deps.sh --lint installs it)" >&2
    exit 2
  fi
done

check_format() {
  local version
  version=$(clang-format --version | grep -o 'version [0-9]*' | grep -o '[0-9]*$' || true)
  if [[ $version != "$FORMAT_VERSION" ]]; then
    echo "lint: format: clang-format $version here; .clang-format is written for $FORMAT_VERSION"
  fi
  local files out
  # Tracked and new files, not those deleted but still in the index.
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cc' \
                         | while read -r f; do [[ -f $f ]] && echo "$f"; done)
  out=$(printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run --Werror 2>&1) \
    && return 0
  # clang-format reports each place that differs, naming its file.
  local places unformatted
  places=$(grep -c ': error: code should be clang-formatted' <<<"$out" || true)
  unformatted=$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error: code should be clang-formatted' <<<"$out" \
                  | cut -d: -f1 | sort -u)
  if [[ -z $unformatted ]]; then
    echo "$out"
    echo "lint: format: clang-format failed"
    return 1
  fi
  echo "$unformatted" | sed 's/^/  /'
  echo "lint: format: $(wc -l <<<"$unformatted") of ${#files[@]} files differ from .clang-format" \
       "in $places places (scripts/format.sh applies it)"
  return 1
}

check_names() {
  scripts/comment-paths-test.sh >/dev/null || return 1
  python3 scripts/comment-paths.py
}

failed=()
for check in "${CHECKS[@]}"; do
  case $check in
    format|names) ;;
    *) echo "usage: $0 [format|names]..." >&2; exit 2 ;;
  esac
  echo "lint: $check"
  if "check_$check"; then
    echo "lint: $check: ok"
  else
    failed+=("$check")
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "lint: failed: ${failed[*]}"
  exit 1
fi
echo "lint: passed: ${CHECKS[*]}"
