#!/usr/bin/env python3
"""Checks that folders depend only on the folders below them.

Every source folder is one CMake target. A folder may include headers of, and link, only the
folders ALLOWED lists for it; tests/ and bench/ may use anything. The script fails on any
#include "..." or target_link_libraries entry against the table, on a folder the table does not
know, and on any cycle between folders. Run from anywhere: scripts/check-layering.py
"""

import os
import re
import sys

# The engine layer's models: no library but the standard one and GLM (Bullet for physics), so
# every scene runs headless.
CORE = ["platform/core"]
MODELS = CORE + [
    "platform/geometry",
    "platform/render",
    "platform/ui",
    "platform/anim",
    "platform/physics",
    "platform/audio",
    "platform/device",
]
# Back-ends: each wraps one library behind the models it serves. Only the app composes them.
BACKENDS = [
    "platform/render/gl",
    "platform/render/egl",
    "platform/audio/openal",
    "platform/device/sdl",
    "platform/device/web",
    "platform/sdl",
]
GAMEPLAY = ["game", "throwables", "course", "effects", "sandbox"]

ALLOWED = {
    "platform/core": [],
    "platform/geometry": CORE,
    "platform/render": CORE + ["platform/geometry"],
    "platform/ui": CORE + ["platform/render"],
    "platform/anim": CORE,
    "platform/physics": CORE + ["platform/geometry"],
    "platform/audio": CORE,
    "platform/device": CORE,
    "platform/render/gl": CORE + ["platform/geometry", "platform/render", "platform/ui"],
    "platform/render/egl": [],
    "platform/audio/openal": CORE + ["platform/audio"],
    "platform/device/sdl": CORE + ["platform/device"],
    "platform/device/web": CORE + ["platform/device"],  # the browser's vibration
    "platform/sdl": CORE,
    "game": MODELS,
    "throwables": MODELS + ["game"],
    "course": MODELS + ["game"],  # the gates change the controller's energy
    "effects": MODELS,
    "sandbox": MODELS,
    "scenes": MODELS + GAMEPLAY,
    "app": MODELS + BACKENDS + GAMEPLAY + ["scenes"],
}
FREE = ("tests", "bench")  # may use anything; nothing may use them
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path, root):
    """The table's folder holding `path` (relative to root), or None outside every folder."""
    rel = os.path.relpath(path, root).replace(os.sep, "/")
    parts = rel.split("/")[:-1]
    while parts:
        candidate = "/".join(parts)
        if candidate in ALLOWED:
            return candidate
        parts.pop()
    return None


def source_files(root):
    for top in sorted(set(f.split("/")[0] for f in ALLOWED)) + list(FREE):
        base = os.path.join(root, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_EXTENSIONS) or name == "CMakeLists.txt":
                    yield os.path.join(dirpath, name)


def is_free(path, root):
    rel = os.path.relpath(path, root).replace(os.sep, "/")
    return rel.split("/")[0] in FREE


def target_folders(root, files):
    """tr_* target name -> the folder whose CMakeLists.txt defines it."""
    targets = {}
    for path in files:
        if os.path.basename(path) != "CMakeLists.txt" or is_free(path, root):
            continue
        with open(path, encoding="utf-8") as f:
            for name in re.findall(r"add_library\(\s*(tr_\w+)", f.read()):
                targets[name] = folder_of(path, root) or os.path.relpath(os.path.dirname(path), root)
    return targets


def find_cycle(edges):
    """A list of folders forming a cycle in `edges` (folder -> set of folders), or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    errors = []
    files = list(source_files(root))
    edges = {f: set() for f in ALLOWED}

    def depend(src_folder, dst_folder, where, what):
        if dst_folder == src_folder:
            return
        if dst_folder in FREE:
            errors.append(f"{where}: {what}: nothing outside tests/ and bench/ may use {dst_folder}/")
            return
        edges[src_folder].add(dst_folder)
        if dst_folder not in ALLOWED[src_folder]:
            errors.append(f"{where}: {what}: {src_folder} may not depend on {dst_folder}")

    known_tops = set(f.split("/")[0] for f in ALLOWED) | set(FREE)
    for path in files:
        if is_free(path, root):
            continue
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        src = folder_of(path, root)
        if src is None and rel == "platform/CMakeLists.txt":
            continue  # only lists the engine layer's folders
        if src is None:
            errors.append(f"{rel}: its folder is not in the layering table (scripts/check-layering.py)")
            continue
        if os.path.basename(path) == "CMakeLists.txt":
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                inc = m.group(1)
                top = inc.split("/")[0]
                if top in FREE:
                    depend(src, top, f"{rel}:{number}", f'includes "{inc}"')
                elif top in known_tops and "/" in inc:
                    dst = folder_of(os.path.join(root, inc), root)
                    if dst is None:
                        errors.append(f"{rel}:{number}: includes \"{inc}\", in no folder of the layering table")
                    else:
                        depend(src, dst, f"{rel}:{number}", f'includes "{inc}"')

    # Links: target_link_libraries(tr_x ... tr_y ...) between the folders' own targets.
    targets = target_folders(root, files)
    for path in files:
        if os.path.basename(path) != "CMakeLists.txt" or is_free(path, root):
            continue
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for m in re.finditer(r"target_link_libraries\(\s*(\w+)([^)]*)\)", text):
            owner = targets.get(m.group(1), folder_of(path, root))
            if owner not in ALLOWED:
                continue
            line = text.count("\n", 0, m.start()) + 1
            for name in re.findall(r"\btr_\w+", m.group(2)):
                if name in targets:
                    depend(owner, targets[name], f"{rel}:{line}", f"links {name}")

    for src, allowed in ALLOWED.items():
        for dst in allowed:
            if dst not in ALLOWED:
                errors.append(f"layering table: {src} allows {dst}, which is not a folder of the table")
    cycle = find_cycle({k: set(v) for k, v in ALLOWED.items()}) or find_cycle(edges)
    if cycle:
        errors.append("cycle between folders: " + " -> ".join(cycle))

    for e in errors:
        print("layering: " + e, file=sys.stderr)
    if errors:
        return 1
    print(f"layering: {len(ALLOWED)} folders, {sum(len(v) for v in edges.values())} dependencies, all downward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
