#!/usr/bin/env python3
"""Fails when a source file includes a folder of a higher layer than its own.

Layers, lowest first: core <- platform <- i18n <- ui/tk <- ui <- app; ai, speech and sync sit
on core and platform, below app. Keeping the window ignorant of the controller, and core
ignorant of everything, is what lets each layer be tested and changed on its own.

Code for one operating system lives in the platform layer: a file of the window or the
controller that tests _WIN32 fails the check too."""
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
SANS_SYSTEME = ("ui", "app")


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
        if own is None:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if "_WIN32" in line and own.split("/")[0] in SANS_SYSTEME:
                faults.append(f"{path.relative_to(src.parent)}:{number}: {own} tests _WIN32")
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1):
                continue
            target = layer_of(match.group(1).rsplit("/", 1)[0])
            if target is not None and target not in ALLOWED[own]:
                faults.append(f"{path.relative_to(src.parent)}:{number}: {own} includes {match.group(1)}")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"layering: {len(faults)} fault(s): include of a higher layer, or _WIN32 above the"
              " platform", file=sys.stderr)
        return 1
    print("layering: every include stays in its layer or below, no _WIN32 above the platform")
    return 0


if __name__ == "__main__":
    sys.exit(main())
