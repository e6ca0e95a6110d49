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

The links of the layers' libraries follow the same order (link_problems): in
the CMakeLists.txt files, a layer's library quillor_<layer> links the layer
right below it (every one of the peers, for the layer above them) and never
a higher one, so that the build's link checks (quillor_link_check_<layer>)
find every call into a higher layer.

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


# target_link_libraries(...) statements of a CMakeLists.txt, with comments
# and quoted strings taken out first.
LINK_STATEMENT = re.compile(r'\btarget_link_libraries\s*\(([^)]*)\)', re.I)
LAYER_LIBRARY = re.compile(r'^quillor_([a-z]+)$')


def _cmake_code(text):
    code, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '"':  # a quoted argument, with its escapes
            i += 1
            while i < n and text[i] != '"':
                i += 2 if text[i] == "\\" else 1
            code.append('""')
        elif c == "#":  # a comment, to the end of its line
            while i < n and text[i] != "\n":
                i += 1
            continue
        else:
            code.append(c)
        i += 1
    return "".join(code)


def _cmake_files(root):
    yield "CMakeLists.txt"
    for top in ALLOWED:
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            if "CMakeLists.txt" in names:
                path = os.path.join(dirpath, "CMakeLists.txt")
                yield os.path.relpath(path, root).replace(os.sep, "/")


def link_problems(root):
    """The links between the layers' libraries against the order, and the
    layers that do not link the layer right below them."""
    rank = {folder: i for i, layer in enumerate(LAYERS) for folder in layer}
    found, links = [], {}
    for rel in _cmake_files(root):
        path = os.path.join(root, rel)
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            code = _cmake_code(f.read())
        for args in LINK_STATEMENT.findall(code):
            words = args.split()
            target = LAYER_LIBRARY.match(words[0]) if words else None
            if not target or target.group(1) not in rank:
                continue
            layer = target.group(1)
            for word in words[1:]:
                linked = LAYER_LIBRARY.match(word)
                if not linked or linked.group(1) not in rank or linked.group(1) == layer:
                    continue
                links.setdefault(layer, set()).add(linked.group(1))
                if rank[linked.group(1)] > rank[layer]:
                    found.append("%s: quillor_%s links quillor_%s, a higher layer" % (rel, layer, linked.group(1)))
    # Every layer with a library links each folder of the layer right below
    # that has one.
    present = {folder for layer in LAYERS for folder in layer
               if os.path.isfile(os.path.join(root, folder, "CMakeLists.txt"))}
    for i, layer in enumerate(LAYERS[1:], 1):
        below = [folder for folder in LAYERS[i - 1] if folder in present]
        for folder in layer:
            if folder not in present:
                continue
            for lower in below:
                if lower not in links.get(folder, ()):
                    found.append("%s/CMakeLists.txt: quillor_%s does not link quillor_%s, the layer right below it"
                                 % (folder, folder, lower))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    root = os.path.abspath(root)
    includes, links = problems(root), link_problems(root)
    for line in includes + links:
        print(line)
    if includes:
        print("%d include(s) against the direction of dependency" % len(includes))
    if links:
        print("%d link problem(s) against the direction of dependency" % len(links))
    if includes or links:
        return 1
    print("layering: every include and every link follows the direction of dependency")
    return 0


if __name__ == "__main__":
    sys.exit(main())
