#!/usr/bin/env python3
"""Checks the direction of dependency between the program's folders.

Every #include "..." of the tree is matched against the folders its own
folder may see. The layers, lowest first:

    platform < runtime < render < world < anim < sound < game
             < {characters, effects, enemies, objects} < frontend < system

The four in braces are peers and may include each other. A layer reaches
upward only through its one import record, which system/ (the composition
root) installs, never by including a higher layer's header. A header named
*_internal.h is private to its own top folder. The tools include only
their own library and the stand-in's byte order and types, except the
writers in tools/game/, which run the game's own code (they link the game
as the tests do); tests, benchmarks and the fuzz harnesses see everything.

EXCEPTIONS lists the includes against the direction that remain; the list
can only shrink: an entry that no longer matches anything is an error too.

Usage: check_layering.py SOURCE_DIR
"""
import os
import re
import sys

# The layers, lowest first; the folders of one entry are peers.
LAYERS = [["platform"], ["runtime"], ["render"], ["world"], ["anim"], ["sound"], ["game"],
          ["characters", "effects", "enemies", "objects"], ["frontend"], ["system"]]


def _below_and_peers(i):
    return {folder for layer in LAYERS[:i + 1] for folder in layer}


# folder -> the top folders whose headers it may include
ALLOWED = {
    **{folder: _below_and_peers(i) for i, layer in enumerate(LAYERS) for folder in layer},
    "tools": {"tools"},
    "tests": None,  # everything
    "bench": None,
    "fuzz": None,
}

# Tools that run the game's own code and so see every layer.
GAME_TOOLS = "tools/game/"

# Headers of the stand-in that the tools may share.
TOOLS_MAY_INCLUDE = {"platform/os/byteorder.h", "platform/os/types.h"}

# (including file, included file) pairs against the direction that remain,
# each with its reason; none remain.
EXCEPTIONS = set()

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(root):
    for top in ALLOWED:
        base = os.path.join(root, top)
        for dirpath, _, names in os.walk(base):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    path = os.path.join(dirpath, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/")


def problems(root):
    found, used = [], set()
    for rel in sorted(sources(root)):
        top = rel.split("/", 1)[0]
        allowed = None if rel.startswith(GAME_TOOLS) else ALLOWED[top]
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for inc in INCLUDE.findall(text):
            inc_top = inc.split("/", 1)[0]
            if inc_top not in ALLOWED:
                continue  # a header beside the file or of a library
            wrong = None
            if inc.endswith("_internal.h") and inc_top != top and top not in ("tests", "bench", "fuzz"):
                wrong = "an internal header of %s/" % inc_top
            elif allowed is not None and inc_top not in allowed \
                    and not (top == "tools" and inc in TOOLS_MAY_INCLUDE):
                wrong = "%s/ may not include %s/" % (top, inc_top)
            if wrong:
                if (rel, inc) in EXCEPTIONS:
                    used.add((rel, inc))
                else:
                    found.append("%s: includes %s: %s" % (rel, inc, wrong))
    for rel, inc in sorted(EXCEPTIONS - used):
        found.append("%s: the exception for %s no longer applies: remove it from %s"
                     % (rel, inc, os.path.basename(__file__)))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    found = problems(os.path.abspath(root))
    for line in found:
        print(line)
    if found:
        print("%d include(s) against the direction of dependency" % len(found))
        return 1
    print("layering: every include follows the direction of dependency")
    return 0


if __name__ == "__main__":
    sys.exit(main())
