#!/usr/bin/env bash
# Checks scripts/comment-paths.py on a small tree of its own: each name that
# is gone is listed, at its line, and nothing else is (names in strings and
# raw strings, here-documents, system headers, absolute and home paths,
# globs, variables, URLs, media types, protocol versions, programs built from
# a source). Exits
# 1 and shows the difference when the listing is not the expected one.
set -euo pipefail
cd "$(dirname "$0")/.."
CHECKER=$PWD/scripts/comment-paths.py

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/plugin/server" "$tree/tests/desktop" "$tree/scripts"
touch "$tree/plugin/server/server_limits.h" "$tree/plugin/server/connection_table.h" \
      "$tree/tests/desktop/gui_lib.sh" "$tree/tests/desktop/close_window.cc"

cat >"$tree/plugin/server/a.cc" <<'CC'
// Found: plugin/server/server_limits.h, server/server_limits.h, connection_table.h,
// tests/desktop/gui_lib.sh, the folders tests/desktop/ and server/.
// Gone: plugin/server/old_limits.h, server/gone.cc, gone_table.h, tests/nothere/.
#include <sys/socket.h>  // left alone: <sys/socket.h>, /usr/include/stdio.h
const char* kFile = "gen_quelvar.dat";  // code; in_comment_gone.h is not
const char* kOther = "a // in a string: in_string.h";
const char* kRaw = R"x(in_raw_string.h // still the string)x";
int n = 1'000'000;  // left alone: *_test.cc, $DIR/x.sh, ~/Music/a.h, https://example.com/a.h
/* a block comment naming block_gone.h
   and on its second line second_gone.cc */
// HTTP/1.0 and/or text/css, e.g. v0.70 and song.mp3, tests/desktop/close_window
CC
cat >"$tree/scripts/b.sh" <<'SH'
#!/usr/bin/env bash
# names tests/desktop/gui_lib.sh and sh_gone.sh
echo "# not a comment: quoted.sh"; echo '# nor this: single_quoted.sh'
n=${#x}; [[ $# -gt 0 ]]  # trailing_gone.sh
cat <<'TXT' <<<"$((1 << 3))"
# a here-document's line: data.sh
TXT
# after_data_gone.sh
SH
cat >"$tree/README.md" <<'MD'
See `plugin/server/server_limits.h` and `md_gone.h`, <https://example.org/y.h>.
MD

expected="README.md:1: md_gone.h
plugin/server/a.cc:3: plugin/server/old_limits.h
plugin/server/a.cc:3: server/gone.cc
plugin/server/a.cc:3: gone_table.h
plugin/server/a.cc:3: tests/nothere/
plugin/server/a.cc:5: in_comment_gone.h
plugin/server/a.cc:9: block_gone.h
plugin/server/a.cc:10: second_gone.cc
scripts/b.sh:2: sh_gone.sh
scripts/b.sh:4: trailing_gone.sh
scripts/b.sh:8: after_data_gone.sh"

status=0
actual=$(python3 "$CHECKER" "$tree" 2>/dev/null) || status=$?
if [[ $status -ne 1 || "$actual" != "$expected" ]]; then
  echo "comment-paths-test: exit $status (expected 1); listing differs:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
rm -f "$tree/README.md" "$tree/scripts/b.sh" "$tree/plugin/server/a.cc"
echo '// Only plugin/server/server_limits.h.' >"$tree/plugin/server/b.cc"
if ! python3 "$CHECKER" "$tree" >/dev/null; then
  echo "comment-paths-test: a tree whose names all exist fails" >&2
  exit 1
fi
echo "comment-paths-test: ok"
