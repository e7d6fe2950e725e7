"""scripts/check-includes against the README's real table, on small source trees made here."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(REPO, "scripts", "check-includes")


def run_check(root):
    result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return result.returncode, result.stderr


class CheckIncludesTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        shutil.copy(os.path.join(REPO, "README.md"), self.root)

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, path, *lines):
        full = os.path.join(self.root, "src", path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("\n".join(lines) + "\n")

    def test_includes_the_table_allows_pass(self):
        cases = [
            ("view/CrownController.cpp", '#include "hud/UIProgressController.h"'),
            ("level/LevelController.cpp", '#include "hud/UIProgressController.h"'),
            ("racers/PlayerController.cpp", '#include "view/CameraController.h"'),
            ("session/GameController.cpp", '#include "finish/FinishController.h"'),
            ("app/GameComponents.cpp", '#include "view/CrownController.h"'),
            ("common/SingleBehaviour.h", '#include "platform/core/Component.h"'),
            ("hud/UIRankingController.h", '#include "hud/UIProgressController.h"'),
            ("platform/physics/PhysicsWorld.cpp", "#include <btBulletDynamicsCommon.h>"),
            ("session/GameController.h", "#include <vector>"),
        ]
        for path, line in cases:
            with self.subTest(path=path, line=line):
                self.write(path, line)
                code, errors = run_check(self.root)
                self.assertEqual((code, errors), (0, ""))
                os.remove(os.path.join(self.root, "src", path))

    def test_includes_outside_the_table_fail_naming_file_line_and_direction(self):
        cases = [
            ("session", '"hud/UIProgressController.h"', "session may not include hud"),
            ("session", '"view/CameraController.h"', "session may not include view"),
            ("common", '"session/GameController.h"', "common may not include session"),
            ("finish", '"level/LevelController.h"', "finish may not include level"),
            ("hud", '"view/CrownController.h"', "hud may not include view"),
            ("level", '"view/CameraController.h"', "level may not include view"),
            ("racers", '"app/GameComponents.h"', "racers may not include app"),
            ("platform", '"racers/PlayerController.h"', "platform may not include racers"),
            ("racers", "<SDL2/SDL.h>", "racers may include no library header (<SDL2/SDL.h>)"),
            ("hud", "<nlohmann/json.hpp>", "hud may include no library header"),
            ("app", "<GLES3/gl3.h>", "app may include no library header"),
            ("level", '"LevelController.h"', '"LevelController.h" names no folder of src'),
            ("view", '"tools/Thing.h"', '"tools/Thing.h" names no folder of src'),
        ]
        for folder, header, message in cases:
            with self.subTest(folder=folder, header=header):
                path = f"{folder}/Sample.cpp"
                # The bad include comes third, after includes that are fine anywhere.
                self.write(path, "#include <string>", f'#include "{folder}/Other.h"',
                           f"#include {header}")
                code, errors = run_check(self.root)
                self.assertEqual(code, 1)
                self.assertIn(f"src/{path}:3: {message}", errors)
                os.remove(os.path.join(self.root, "src", path))

    def test_a_folder_missing_from_the_table_fails(self):
        self.write("tools/Tool.cpp", "#include <vector>")
        code, errors = run_check(self.root)
        self.assertEqual(code, 1)
        self.assertIn("src/tools: a folder with no row", errors)

    def test_a_readme_without_the_table_fails(self):
        with open(os.path.join(self.root, "README.md"), "w") as f:
            f.write("# Snack Sprint\n")
        self.write("level/LevelController.cpp", '#include "racers/PlayerController.h"')
        code, errors = run_check(self.root)
        self.assertNotEqual(code, 0)
        self.assertIn("README.md: no section", errors)

    def test_the_game_itself_keeps_to_the_table(self):
        code, errors = run_check(REPO)
        self.assertEqual(code, 0, errors)


if __name__ == "__main__":
    unittest.main()
