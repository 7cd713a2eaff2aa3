#!/usr/bin/env python3
"""Fails when a source file includes a folder of a higher layer than its own.

Layers, lowest first: core <- platform <- i18n <- ui/tk <- ui <- app; ai, speech and sync sit
on core and platform, below app. Keeping the window ignorant of the controller, and core
ignorant of everything, is what lets each layer be tested and changed on its own.

Code for one operating system lives in the platform layer, or in a file named after that
system (`*_linux.cpp`, `*_windows.cpp`) that the build picks: any other file that tests which
system it is compiled for (_WIN32, __linux__, …) fails the check too."""
import pathlib
import re
import sys

ALLOWED = {
    "core": {"core"},
    "platform": {"core", "platform"},
    "i18n": {"core", "platform", "i18n"},
    "ui/tk": {"core", "platform", "i18n", "ui/tk"},
    "ui": {"core", "platform", "i18n", "ui/tk", "ui"},
    "ai": {"core", "platform", "ai"},
    "speech": {"core", "platform", "speech"},
    "sync": {"core", "platform", "sync"},
    "app": {"core", "platform", "i18n", "ui/tk", "ui", "ai", "speech", "sync", "app"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEME = re.compile(r"\b(_WIN32|_WIN64|__linux__|__linux|__unix__|__unix|__APPLE__|__MINGW32__"
                     r"|__MINGW64__|_MSC_VER|__CYGWIN__|__FreeBSD__)\b")
FICHIER_D_UN_SYSTEME = re.compile(r"_(linux|windows)\.cpp$")


def may_test_system(path: pathlib.Path, src: pathlib.Path) -> bool:
    relative = path.relative_to(src).as_posix()
    return relative.startswith("platform/") or FICHIER_D_UN_SYSTEME.search(path.name) is not None


def layer_of(relative: str) -> str | None:
    for name in sorted(ALLOWED, key=len, reverse=True):
        if relative == name or relative.startswith(name + "/"):
            return name
    return None


def main() -> int:
    src = pathlib.Path(__file__).resolve().parent.parent / "src"
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp"}:
            continue
        own = layer_of(path.parent.relative_to(src).as_posix())
        tests_allowed = may_test_system(path, src)
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            system = None if tests_allowed else SYSTEME.search(line)
            if system:
                faults.append(f"{path.relative_to(src.parent)}:{number}: tests {system.group(1)}"
                              " outside the platform layer and the files of one system")
            match = INCLUDE.match(line)
            if own is None or not match or "/" not in match.group(1):
                continue
            target = layer_of(match.group(1).rsplit("/", 1)[0])
            if target is not None and target not in ALLOWED[own]:
                faults.append(f"{path.relative_to(src.parent)}:{number}: {own} includes {match.group(1)}")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"layering: {len(faults)} fault(s): include of a higher layer, or a test of the"
              " system outside the platform layer and the *_linux.cpp / *_windows.cpp files",
              file=sys.stderr)
        return 1
    print("layering: every include stays in its layer or below, the system tested only in the"
          " platform layer and the files of one system")
    return 0


if __name__ == "__main__":
    sys.exit(main())
