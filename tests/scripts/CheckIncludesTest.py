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

    def test_includes_the_engine_layers_table_allows_pass(self):
        cases = [
            ("platform/scenefile/SceneFile.cpp", '#include "platform/text/JsonText.h"'),
            ("platform/storage/Settings.cpp", '#include "platform/os/OutputFile.h"'),
            ("platform/Engine.cpp", '#include "platform/ui/UiComponents.h"'),
            ("platform/Facades.cpp", '#include "platform/physics/PhysicsWorld.h"'),
            ("platform/ui/UiTaps.cpp", '#include "platform/Engine.h"'),
            ("platform/render/Renderer.cpp", '#include "platform/presentation/Camera.h"'),
            ("platform/web/WebStorage.cpp", '#include "platform/storage/Settings.h"'),
            ("platform/core/Scene.cpp", '#include "platform/core/Routine.h"'),
        ]
        for path, line in cases:
            with self.subTest(path=path, line=line):
                self.write(path, line)
                code, errors = run_check(self.root)
                self.assertEqual((code, errors), (0, ""))
                os.remove(os.path.join(self.root, "src", path))

    def test_includes_against_the_engine_layers_fail_naming_file_line_and_direction(self):
        cases = [
            ("core", "platform/physics/RigidBody.h", "src/platform/physics"),
            ("core", "platform/scenefile/SceneFile.h", "src/platform/scenefile"),
            ("core", "platform/Engine.h", "src/platform"),
            ("physics", "platform/Engine.h", "src/platform"),
            ("audio", "platform/Engine.h", "src/platform"),
            ("presentation", "platform/ui/Button.h", "src/platform/ui"),
            ("text", "platform/scenefile/SceneFile.h", "src/platform/scenefile"),
            ("storage", "platform/input/Input.h", "src/platform/input"),
            ("web", "platform/render/Renderer.h", "src/platform/render"),
            (None, "platform/render/Renderer.h", "src/platform/render"),
        ]
        for folder, header, target in cases:
            with self.subTest(folder=folder, header=header):
                where = "platform" if folder is None else f"platform/{folder}"
                path = f"{where}/Sample.cpp"
                # The bad include comes third, after includes of the file's own folder.
                self.write(path, "#include <string>", f'#include "{where}/Other.h"',
                           f'#include "{header}"')
                code, errors = run_check(self.root)
                self.assertEqual(code, 1)
                self.assertIn(f'src/{path}:3: src/{where} may not include {target} ("{header}")',
                              errors)
                self.assertIn("check-includes: 1 problem(s)", errors)
                os.remove(os.path.join(self.root, "src", path))

    def test_an_engine_folder_missing_from_its_table_fails(self):
        cases = [
            ("platform/tools/Tool.cpp", "#include <vector>",
             "src/platform/tools: a folder with no row"),
            ("platform/ui/Sample.cpp", '#include "platform/tools/Tool.h"',
             'src/platform/ui/Sample.cpp:1: "platform/tools/Tool.h" names no folder of '
             "src/platform"),
        ]
        for path, line, message in cases:
            with self.subTest(path=path):
                self.write(path, line)
                code, errors = run_check(self.root)
                self.assertEqual(code, 1)
                self.assertIn(message, errors)
                shutil.rmtree(os.path.join(self.root, "src", "platform"))

    def test_a_readme_without_the_engine_layers_table_fails(self):
        with open(os.path.join(self.root, "README.md"), encoding="utf-8") as f:
            text = f.read()
        heading = "### Which folder of the engine layer may include which"
        self.assertIn(heading, text)
        with open(os.path.join(self.root, "README.md"), "w", encoding="utf-8") as f:
            f.write(text.replace(heading, "### Inside the engine"))
        self.write("platform/core/Scene.cpp", '#include "platform/physics/RigidBody.h"')
        code, errors = run_check(self.root)
        self.assertNotEqual(code, 0)
        self.assertIn('README.md: no section "Which folder of the engine layer', errors)

    def test_a_copy_of_the_game_fails_once_its_core_includes_physics(self):
        shutil.copytree(os.path.join(REPO, "src"), os.path.join(self.root, "src"))
        self.assertEqual(run_check(self.root), (0, ""))
        scene = os.path.join(self.root, "src", "platform", "core", "Scene.cpp")
        with open(scene, encoding="utf-8") as f:
            lines = f.read().splitlines()
        lines.insert(1, '#include "platform/physics/PhysicsWorld.h"')
        with open(scene, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        code, errors = run_check(self.root)
        self.assertEqual(code, 1)
        self.assertIn('src/platform/core/Scene.cpp:2: src/platform/core may not include '
                      'src/platform/physics ("platform/physics/PhysicsWorld.h")', errors)
        self.assertIn("check-includes: 1 problem(s)", errors)


if __name__ == "__main__":
    unittest.main()
