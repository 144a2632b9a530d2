"""Builds synthplan's Python extension with the project's own CMake build,
the library's own targets and pybind11, into the package's folder."""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def version():
    """The version, as plan/include/synthplan/version.h writes it once."""
    text = (ROOT / "plan" / "include" / "synthplan" / "version.h").read_text()
    parts = [re.search(rf"#define SYNTHPLAN_VERSION_{p} +(\d+)", text).group(1) for p in ("MAJOR", "MINOR", "PATCH")]
    return ".".join(parts)


class CMakeBuild(build_ext):
    """The extension is CMake's target synthplan_python; its file is copied
    to where setuptools puts the extension."""

    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        import pybind11

        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
            "-DSYNTHPLAN_PYTHON=ON", "-DSYNTHPLAN_TESTS=OFF", "-DSYNTHPLAN_COMMANDS=OFF",
            "-DSYNTHPLAN_INSTALL=OFF", "-DSYNTHPLAN_FIRMWARE=OFF",
            f"-DPython3_EXECUTABLE={sys.executable}", f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
        ]
        subprocess.run(configure, check=True)
        jobs = str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", str(build), "--target", "synthplan_python", "--parallel", jobs], check=True)
        built = next((build / "python" / "synthplan").glob("_synthplan*"))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    version=version(),
    ext_modules=[Extension("synthplan._synthplan", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
