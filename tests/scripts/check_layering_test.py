#!/usr/bin/env python3
"""The layering check on small trees of its own: a tree that keeps the rules passes, and each
kind of bad include fails it with a line that names the file and the rule."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layering.py")

# A tree that keeps the rules: a model, its back-end with its library, and the app over both.
GOOD = {
    "platform/audio/audio_source.h": '#include <vector>\n#include <glm/glm.hpp>\n',
    "platform/audio/openal/openal_audio.cpp": (
        '#include <AL/al.h>\n#include <dlfcn.h>\n#include "platform/audio/audio_source.h"\n'),
    "platform/physics/world.cpp": '#include <btBulletDynamicsCommon.h>\n',
    "app/main.cpp": '#include <SDL.h>\n#include "platform/audio/openal/openal_audio.h"\n',
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stderr


class LayeringCheck(unittest.TestCase):
    def test_a_tree_that_keeps_the_rules_passes(self):
        code, err = run(GOOD)
        self.assertEqual(code, 0, err)

    def test_each_bad_include_fails_with_its_file_and_rule(self):
        cases = [
            # A model folder with a back-end's library.
            ("platform/audio/openal_ext.h", "#include <AL/alc.h>\n",
             "platform/audio/openal_ext.h:1: includes <AL/alc.h>: platform/audio may not use openal"),
            # Bullet outside physics, SDL in a model, FreeType outside the GL back-end.
            ("game/throw.cpp", "#include <vector>\n#include <LinearMath/btVector3.h>\n",
             "game/throw.cpp:2: includes <LinearMath/btVector3.h>: game may not use bullet"),
            ("platform/core/input.cpp", "#include <SDL.h>\n",
             "platform/core/input.cpp:1: includes <SDL.h>: platform/core may not use sdl"),
            ("platform/render/egl/font.cpp", "#include <ft2build.h>\n",
             "platform/render/egl/font.cpp:1: includes <ft2build.h>: platform/render/egl may not use freetype"),
            # A library header no row of the table owns.
            ("scenes/level.cpp", "#include <yaml-cpp/yaml.h>\n",
             "scenes/level.cpp:1: includes <yaml-cpp/yaml.h>, a header of no library in the table"),
            # A model reaching its own back-end.
            ("platform/audio/mixer.cpp", '#include "platform/audio/openal/openal_audio.h"\n',
             "platform/audio may not depend on platform/audio/openal"),
        ]
        for rel, text, expected in cases:
            with self.subTest(rel):
                code, err = run({**GOOD, rel: text})
                self.assertEqual(code, 1, err)
                self.assertIn(expected, err)


if __name__ == "__main__":
    unittest.main()
