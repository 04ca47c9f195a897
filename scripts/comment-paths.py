#!/usr/bin/env python3
"""Finds the file names and project paths that comments name, and lists every
one that names no file or folder in the tree.

    scripts/comment-paths.py [root]

A comment that sends its reader to a file that was renamed or removed is worse
than none, and nothing else notices: the compiler reads no comments. Looked at
are the comments of C++ sources and headers, CMake files and shell scripts,
and the whole text of Markdown files. A name with a folder in it
(plugin/server/server_limits.h, server/server_limits.h, tests/desktop/) matches
a file or folder whose path ends with it; a bare file name (connection_table.h)
matches a file of that name anywhere; a path may also name the program built
from a source (bench/close_client). Only names that end in one of the tree's
own kinds of source file count as file names, so "e.g.", "v0.70" or
"song.mp3" are left alone; a path without one counts when its first part is
the name of a folder of the tree.

Prints one line per name that matches nothing, as file:line: name, and exits
with 1 when there is any; 0 when every name matches.
"""

import os
import re
import subprocess
import sys

# The kinds of source file the tree holds: a word ending in one of these (or
# CMakeLists.txt) is taken for a file name. Stylesheets, logs, pages, pictures
# and texts are left out: the tests and the program make files of those kinds
# at run time (style.css, log.txt, message.html, screenshots), and comments
# name them.
FILE_KINDS = ("h", "cc", "c", "cpp", "sh", "cmake", "md", "js", "json", "py", "dict", "supp")

# Names that comments may use although no file of the tree has them, each with
# its reason. Keep it short: a name belongs here only when it can never be in
# the tree.
ALLOWED = {
    # Made at build time in the build folder, never checked in.
    "compile_commands.json",
    # A product's name, not a file.
    "Node.js",
    # Names standing for any unit, where the layout of the tree is explained.
    "x.h",
    "x.cc",
    "x_test.cc",
    # The installed player's folder of its library and plug-ins, made by an
    # install, never in the tree.
    "lib/quelvar-player/",
    "lib/quelvar-player/Plugins/",
}

FILE_NAME = r"(?:CMakeLists\.txt|[\w+-]+(?:\.[\w+-]+)*\.(?:" + "|".join(FILE_KINDS) + r"))"
FOLDER = r"\.?[\w+-]+"
# A name is not part of a longer word, an absolute path (/dev/shm), a home
# path (~/Music), a glob (*_test.cc), a system header (<sys/socket.h>), a
# placeholder (<target>.log, %d) or a variable ($BUILD_DIR/logs).
NAME = re.compile(r"(?<![\w./*<>%$@~{}-])"
                  r"((?:" + FOLDER + r"/)*" + FILE_NAME + r"|(?:" + FOLDER + r"/)+(?:[\w+-]+)?)"
                  r"(?![\w*<>{}%$-]|/[\w*<{$])")
URL = re.compile(r"\b[a-z][a-z0-9+.-]*://\S*")
# Media types (text/css, text/uri-list) look like folder paths.
MEDIA_TYPE = re.compile(r"\b(?:text|audio|image|video|application|multipart|font)/[\w.+-]+")

HEREDOC = re.compile(r"(?<!<)<<-?(?!<)\s*['\"]?([A-Za-z_]\w*)")

CXX_SUFFIXES = (".h", ".cc")
HASH_SUFFIXES = (".cmake", ".sh")
HASH_NAMES = ("CMakeLists.txt", "Makefile", "run")


def tree_files(root):
    """Every file of the tree, as paths relative to root: git's view when root
    is a checkout (so build folders never count), else a walk."""
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others",
                              "--exclude-standard"], check=True, capture_output=True).stdout
        return sorted(p for p in out.decode("utf-8", "replace").split("\0")
                      if p and os.path.exists(os.path.join(root, p)))
    except (OSError, subprocess.CalledProcessError):
        found = []
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if d not in (".git", "build", "run", "node_modules")]
            for f in files:
                found.append(os.path.relpath(os.path.join(folder, f), root))
        return sorted(found)


def cxx_comments(text):
    """Yields (line, text) of each comment of C++ source, skipping string and
    character literals (raw strings included)."""
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            yield line, text[i + 2:end]
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end
            for offset, part in enumerate(text[i + 2:end].split("\n")):
                yield line + offset, part
            line += text.count("\n", i, end)
            i = end + 2
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum()
                                                                        or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            line += text.count("\n", i, end)
            i = end
        elif c in "\"'":
            # A quote between digits is a digit separator (1'000'000).
            if c == "'" and i > 0 and text[i - 1].isalnum() and text[i + 1:i + 2].isalnum():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        else:
            i += 1


def hash_comments(path, text):
    """Yields (line, text) of each comment of a shell script, Makefile or
    CMake file: from a # that starts a word, outside quotes, to the line end."""
    quote = None
    heredoc = None  # the word that ends the here-document being read
    for number, line in enumerate(text.split("\n"), 1):
        if number == 1 and line.startswith("#!"):
            continue
        if heredoc is not None:
            if line.strip() == heredoc:
                heredoc = None
            continue
        # A here-document's lines are data, not the script's comments.
        start = HEREDOC.search(line) if not path.endswith((".cmake", "CMakeLists.txt")) else None
        if start and quote is None:
            heredoc = start.group(1)
        i = 0
        while i < len(line):
            c = line[i]
            if quote:
                if c == "\\" and quote == '"':
                    i += 1
                elif c == quote:
                    quote = None
            elif c in "\"'" and not path.endswith((".cmake", "CMakeLists.txt")) or c == '"':
                quote = c
            elif c == "\\":
                i += 1
            elif c == "#" and (i == 0 or line[i - 1] in " \t;("):
                yield number, line[i + 1:]
                break
            i += 1


def comments_of(path, text):
    name = os.path.basename(path)
    if name.endswith(CXX_SUFFIXES):
        return cxx_comments(text)
    if name.endswith(".md"):
        # Markdown is all text for the reader.
        return enumerate(text.split("\n"), 1)
    return hash_comments(path, text)


def checked(path):
    name = os.path.basename(path)
    return (name.endswith(CXX_SUFFIXES + HASH_SUFFIXES + (".md",))
            or (name in HASH_NAMES and (name != "run" or path == ".ci/run")))


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    files = tree_files(root)
    basenames = {os.path.basename(f) for f in files}
    folders = set()
    for f in files:
        parts = f.split("/")[:-1]
        for k in range(1, len(parts) + 1):
            folders.add("/".join(parts[:k]))
    folder_names = {os.path.basename(f) for f in folders}
    paths = set(files) | folders

    def exists(name):
        bare = name.rstrip("/")
        if name in ALLOWED or not bare:
            return True
        if "/" not in bare and not name.endswith("/"):
            return bare in basenames
        # A path names a file or folder whose path ends with it, or a program
        # built from a source of that name (bench/close_client).
        tail = "/" + bare
        return any(("/" + p).endswith(tail) or os.path.splitext("/" + p)[0].endswith(tail)
                   for p in paths)

    def looks_like_name(name):
        if re.search(r"(?:^|/)" + FILE_NAME + "$", name):
            return True
        # A folder path counts when it starts with a folder of the tree: so
        # "shell/" and "tests/desktop" do, "HTTP/1.0" and "and/or" do not.
        return name.split("/")[0] in folder_names

    failures = []
    for path in files:
        if not checked(path):
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for line, comment in comments_of(path, text):
            comment = MEDIA_TYPE.sub(" ", URL.sub(" ", comment))
            for match in NAME.finditer(comment):
                name = match.group(1)
                if looks_like_name(name) and not exists(name):
                    failures.append(f"{path}:{line}: {name}")
    for failure in failures:
        print(failure)
    if failures:
        print(f"comment-paths: {len(failures)} name(s) in comments match no file of the tree",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
