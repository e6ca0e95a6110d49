#!/usr/bin/env python3
"""The checks of check_forcelink.py on small trees and symbol lists: a tree
whose classes are all linked and named in order passes, and each case
changes one thing and names the problem it must report.

Usage: test_check_forcelink.py
"""
import importlib.util
import os
import tempfile
import unittest

_HERE = os.path.dirname(os.path.abspath(__file__))
_SPEC = importlib.util.spec_from_file_location("check_forcelink", os.path.join(_HERE, "check_forcelink.py"))
check_forcelink = importlib.util.module_from_spec(_SPEC)
_SPEC.loader.exec_module(check_forcelink)

FORCE_LINK = ("int doesntReallyDoAnything() {\n    if (bitsPerPixel == 768767823) {\n"
              "        new (std::nothrow) CDecal;\n        new (std::nothrow) CWaterActor;\n    }\n    return 1;\n}\n")
GOOD_TREE = {
    "world/actor/actortype.h": "#define ACTOR_TYPE_DEFINE(CLASS, PARENT, VERSION) \\\n    int x;\n",
    "world/water/wateractor.cpp": "ACTOR_TYPE_DEFINE(CWaterActor, CVorakActor, 12);\n",
    "objects/decal/decal.cpp": "ACTOR_TYPE_DEFINE(CDecal, CVorakActor, 3);\n",
    "game/views/camerapath.cpp": "ACTOR_TYPE_DEFINE(CCameraPathActor, CVorakActor, 1);\n",
    "tools/game/demomarker.cpp": "ACTOR_TYPE_DEFINE(CDemoMarker, CVorakActor, 1);\n",
    "system/forcelink.cpp": FORCE_LINK,
}
GOOD_SYMBOLS = ("00000000004f4480 B CWaterActor::registryEntry\n"
                "00000000004f4490 B CDecal::registryEntry\n"
                "00000000004f44a0 B CCameraPathActor::registryEntry\n"
                "00000000004f44b0 T CDecalCreateFunc()\n")

# (what the case shows, the files it replaces, the symbols, the problems)
CASES = [
    ("every class linked and named in order passes", {}, GOOD_SYMBOLS, []),
    ("a class left out of the game's link",
     {}, GOOD_SYMBOLS.replace("00000000004f4490 B CDecal::registryEntry\n", ""),
     ["objects/decal/decal.cpp: CDecal is not in the game's link"]),
    ("a class of the list the routine does not name",
     {"system/forcelink.cpp": FORCE_LINK.replace("        new (std::nothrow) CDecal;\n", "")}, GOOD_SYMBOLS,
     ["system/forcelink.cpp: does not name CDecal"]),
    ("the routine's names out of the list's order",
     {"system/forcelink.cpp": FORCE_LINK.replace("CDecal;", "CTmp;").replace("CWaterActor;", "CDecal;")
                                        .replace("CTmp;", "CWaterActor;")}, GOOD_SYMBOLS,
     ["system/forcelink.cpp: names CWaterActor, CDecal, out of the list's order"]),
    ("the routine names what is not a class of the game",
     {"system/forcelink.cpp": FORCE_LINK.replace("    }\n", "        new (std::nothrow) CDemoMarker;\n    }\n")},
     GOOD_SYMBOLS, ["system/forcelink.cpp: names CDemoMarker, which is not a concrete actor class of the game"]),
    ("a registry entry the program only refers to is not a link",
     {}, GOOD_SYMBOLS.replace("B CDecal::registryEntry", "U CDecal::registryEntry"),
     ["objects/decal/decal.cpp: CDecal is not in the game's link"]),
]


class CheckForceLink(unittest.TestCase):
    def test_cases(self):
        for what, changes, symbols, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                tree = dict(GOOD_TREE)
                tree.update(changes)
                for path, text in tree.items():
                    full = os.path.join(root, path)
                    os.makedirs(os.path.dirname(full), exist_ok=True)
                    with open(full, "w") as f:
                        f.write(text)
                self.assertEqual(check_forcelink.check(root, symbols), expected)


if __name__ == "__main__":
    unittest.main()
