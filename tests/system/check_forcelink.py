#!/usr/bin/env python3
"""Every concrete actor class of the game is in the game's link, and the
force-link routine names the classes it must.

The concrete classes are the ACTOR_TYPE_DEFINE lines of the game's layer
folders (not the tools', tests', benchmarks' or fuzz harnesses'). A class is
in the game's link when the program defines its registry entry (the symbol
CLASS::registryEntry, read with nm). The force-link routine
(system/forcelink.cpp) must name, with `new (std::nothrow) CLASS`, each class
of its list below that the tree defines, in the list's order, and nothing
that is not a concrete class of the game.

Usage: check_forcelink.py SOURCE_ROOT PROGRAM
"""
import os
import re
import subprocess
import sys

LAYERS = ["runtime", "render", "world", "anim", "sound", "game", "characters", "effects", "enemies", "objects",
          "frontend", "system"]

# The classes nothing else refers to, in the routine's order.
FORCE_LINK_ORDER = [
    "CDecal", "CLiteBulb", "CSpinner", "CWaterActor", "CEmitter", "CCurtain", "CBarrier", "CFlame", "CPendulum",
    "CBoxActor", "CPowerup", "CBeast", "CBeastBoss", "CCrab", "CCrabBoss", "CCrawler", "CCrawlerBoss", "CDog",
    "CDogBoss", "CMine", "CRoach", "CRoachBoss", "CPiranha", "CPiranhaBoss", "CSwarm", "CSwarmBoss", "CParasite",
    "CParasiteBoss", "CSpider", "CSpiderBoss", "CTurret", "CEnvTurret", "CEnvObstacle", "CSpawnTrigger", "CPipe",
    "CWeapContainer",
]

FORCE_LINK_FILE = "system/forcelink.cpp"
_DEFINE = re.compile(r"^\s*ACTOR_TYPE_DEFINE\(\s*(\w+)\s*,", re.M)
_NAMED = re.compile(r"\bnew\s*\(\s*std::nothrow\s*\)\s*(\w+)")
_ENTRY = re.compile(r"^[0-9a-fA-F]*\s+([BbDdRr])\s+(\w+)::registryEntry$")


def concrete_classes(root):
    """{class: the file that defines it} over the game's layer folders."""
    found = {}
    for layer in LAYERS:
        top = os.path.join(root, layer)
        for folder, _, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for cls in _DEFINE.findall(f.read()):
                        found.setdefault(cls, os.path.relpath(path, root))
    return found


def linked_classes(symbols):
    """The classes whose registry entry the program defines, from nm -C."""
    linked = set()
    for line in symbols.splitlines():
        m = _ENTRY.match(line.strip())
        if m:
            linked.add(m.group(2))
    return linked


def check(root, symbols):
    """The problems, one line each; none when all is well."""
    problems = []
    classes = concrete_classes(root)
    linked = linked_classes(symbols)
    for cls in sorted(classes):
        if cls not in linked:
            problems.append("%s: %s is not in the game's link" % (classes[cls], cls))
    path = os.path.join(root, FORCE_LINK_FILE)
    try:
        with open(path, encoding="utf-8") as f:
            named = _NAMED.findall(f.read())
    except OSError:
        return problems + ["%s: missing" % FORCE_LINK_FILE]
    for cls in named:
        if cls not in classes:
            problems.append("%s: names %s, which is not a concrete actor class of the game" % (FORCE_LINK_FILE, cls))
    wanted = [cls for cls in FORCE_LINK_ORDER if cls in classes]
    for cls in wanted:
        if cls not in named:
            problems.append("%s: does not name %s" % (FORCE_LINK_FILE, cls))
    present = [cls for cls in named if cls in wanted]
    if present != [cls for cls in wanted if cls in present]:
        problems.append("%s: names %s, out of the list's order" % (FORCE_LINK_FILE, ", ".join(present)))
    return problems


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    root, program = argv[1], argv[2]
    symbols = subprocess.run(["nm", "-C", program], check=True, capture_output=True, text=True).stdout
    problems = check(root, symbols)
    for p in problems:
        print(p)
    if not problems:
        print("%d concrete actor classes, all in the game's link" % len(concrete_classes(root)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
