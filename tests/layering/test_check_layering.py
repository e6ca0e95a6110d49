#!/usr/bin/env python3
"""The link rule of check_layering.py on small trees of CMakeLists.txt
files: a tree whose layers each link the layer right below passes, and each
case changes one file of it and names the problem it must report.

Usage: test_check_layering.py
"""
import importlib.util
import os
import tempfile
import unittest

_HERE = os.path.dirname(os.path.abspath(__file__))
_SPEC = importlib.util.spec_from_file_location("check_layering", os.path.join(_HERE, "check_layering.py"))
check_layering = importlib.util.module_from_spec(_SPEC)
_SPEC.loader.exec_module(check_layering)

# Every layer linked to the one right below; enemies/ has no folder, as today.
GOOD_TREE = {
    "CMakeLists.txt": "add_subdirectory(platform)\n",
    "platform/CMakeLists.txt": "add_library(quillor_platform STATIC a.cpp)\n",
    "runtime/CMakeLists.txt": "target_link_libraries(quillor_runtime PUBLIC quillor_platform)\n",
    "render/CMakeLists.txt": "target_link_libraries(quillor_render PUBLIC quillor_runtime)\n",
    "world/CMakeLists.txt": "target_link_libraries(quillor_world PUBLIC quillor_render)\n",
    "anim/CMakeLists.txt": "target_link_libraries(quillor_anim PUBLIC quillor_world)\n",
    "sound/CMakeLists.txt": "target_link_libraries(quillor_sound PUBLIC quillor_anim)\n",
    "game/CMakeLists.txt": "target_link_libraries(quillor_game PUBLIC quillor_sound)\n",
    "characters/CMakeLists.txt": "target_link_libraries(quillor_characters PUBLIC quillor_game)\n",
    "effects/CMakeLists.txt": "target_link_libraries(quillor_effects PUBLIC quillor_game)\n",
    "objects/CMakeLists.txt": "target_link_libraries(quillor_objects PUBLIC quillor_game)\n",
    "frontend/CMakeLists.txt":
        "target_link_libraries(quillor_frontend PUBLIC quillor_characters quillor_effects quillor_objects)\n",
    "system/CMakeLists.txt": "target_link_libraries(quillor_system PUBLIC quillor_frontend)\n",
}

# (what the case shows, the files it replaces, the problems it must report)
CASES = [
    ("a tree in order passes", {}, []),
    ("a link to a higher layer",
     {"world/CMakeLists.txt": "target_link_libraries(quillor_world PUBLIC quillor_render quillor_game)\n"},
     ["world/CMakeLists.txt: quillor_world links quillor_game, a higher layer"]),
    ("a link upward from another file, over several lines",
     {"CMakeLists.txt": "target_link_libraries(quillor_sound\n  PRIVATE\n  quillor_system)\n"},
     ["CMakeLists.txt: quillor_sound links quillor_system, a higher layer"]),
    ("the stand-in links nothing of the game",
     {"platform/CMakeLists.txt": "target_link_libraries(quillor_platform PUBLIC quillor_runtime)\n"},
     ["platform/CMakeLists.txt: quillor_platform links quillor_runtime, a higher layer"]),
    ("a layer that does not link the one right below",
     {"anim/CMakeLists.txt": "target_link_libraries(quillor_anim PUBLIC quillor_render)\n"},
     ["anim/CMakeLists.txt: quillor_anim does not link quillor_world, the layer right below it"]),
    ("the layer above the peers links each of them",
     {"frontend/CMakeLists.txt": "target_link_libraries(quillor_frontend PUBLIC quillor_characters quillor_objects)\n"},
     ["frontend/CMakeLists.txt: quillor_frontend does not link quillor_effects, the layer right below it"]),
    ("a peer may link a peer",
     {"effects/CMakeLists.txt": "target_link_libraries(quillor_effects PUBLIC quillor_game quillor_objects)\n"},
     []),
    ("links in comments and quoted text are not links",
     {"world/CMakeLists.txt": "# target_link_libraries(quillor_world PUBLIC quillor_game)\n"
                              "message(\"target_link_libraries(quillor_world quillor_game) # \\\" \")\n"
                              "target_link_libraries(quillor_world PUBLIC quillor_render)  # not quillor_game\n"},
     []),
    ("targets that are not layers are not checked",
     {"fuzz/CMakeLists.txt": "target_link_libraries(quillor_fuzzsupport PRIVATE quillor_system)\n"
                             "target_link_libraries(${target} PRIVATE quillor_system)\n"},
     []),
]


class LinkRule(unittest.TestCase):
    def test_cases(self):
        for name, changes, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                for rel, text in {**GOOD_TREE, **changes}.items():
                    path = os.path.join(root, rel)
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(text)
                self.assertEqual(sorted(check_layering.link_problems(root)), sorted(expected))


if __name__ == "__main__":
    unittest.main()
