#!/usr/bin/env python3
"""Checks that folders depend only on the folders below them, and on their own libraries.

Every source folder is one CMake target. A folder may include headers of, and link, only the
folders ALLOWED lists for it, and include the headers of only the libraries LIBRARIES_OF lists
for it (GLM and the standard library everywhere); tests/ and bench/ may use anything. The script
fails on any #include "..." or target_link_libraries entry against the table, on an
#include <...> of a library the folder may not use or of a header no library in LIBRARIES owns,
on a folder the table does not know, and on any cycle between folders.
Run from anywhere: scripts/check-layering.py [ROOT]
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
# Libraries by their headers: the first pattern that matches an #include <...> names its library.
# A header with neither a '.' nor a '/' is the standard library's (<vector>, <cstdio>).
LIBRARIES = [
    ("standard", r"experimental/\w+$"),
    ("glm", r"glm/"),
    ("posix", r"(unistd|fcntl|pwd|dlfcn|link)\.h$|sys/\w+\.h$"),
    ("bullet", r"(btBulletDynamicsCommon\.h|BulletCollision/|BulletDynamics/|LinearMath/)"),
    ("sanitizer", r"sanitizer/"),
    ("openal", r"AL/"),
    ("sdl", r"SDL[\w.]*$|SDL2/"),
    ("epoxy", r"epoxy/"),
    ("gles", r"GLES\d/"),
    ("egl", r"EGL/"),
    ("freetype", r"ft2build\.h$|freetype/"),
    ("zlib", r"zlib\.h$"),
    ("stb", r"stb/"),
    ("emscripten", r"emscripten(/|\.h$)"),
    ("json", r"nlohmann/"),
    ("cli11", r"CLI/"),
]
# What each folder may include beyond the standard library and GLM. The models take no library
# but Bullet (physics); each back-end the one it wraps; the app what composes the program.
LIBRARIES_OF = {
    "platform/core": ["posix"],  # the data folder, its lock, the build's identity
    "platform/physics": ["bullet", "sanitizer"],
    "platform/render/gl": ["epoxy", "gles", "freetype", "zlib", "stb"],
    "platform/render/egl": ["egl", "epoxy"],
    "platform/audio/openal": ["openal", "posix"],  # posix: quietening the sound libraries
    "platform/device/sdl": ["sdl"],
    "platform/device/web": ["emscripten"],
    "platform/sdl": ["sdl"],
    "scenes": ["json"],  # the layout table
    "app": ["sdl", "emscripten", "cli11", "posix"],
}
EVERYWHERE = ("standard", "glm")
FREE = ("tests", "bench")  # may use anything; nothing may use them
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s*<([^>]+)>")


def library_of(header):
    """The library LIBRARIES names for an #include <header>, or None for one it does not know."""
    if "." not in header and "/" not in header:
        return "standard"
    for name, pattern in LIBRARIES:
        if re.match(pattern, header):
            return name
    return None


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
                system = SYSTEM_INCLUDE.match(line)
                if system:
                    header = system.group(1)
                    library = library_of(header)
                    if library is None:
                        errors.append(f"{rel}:{number}: includes <{header}>, a header of no library in "
                                      "the table (LIBRARIES in scripts/check-layering.py)")
                    elif library not in EVERYWHERE and library not in LIBRARIES_OF.get(src, []):
                        errors.append(f"{rel}:{number}: includes <{header}>: {src} may not use {library}")
                    continue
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

    for src in LIBRARIES_OF:
        if src not in ALLOWED:
            errors.append(f"library table: {src} is not a folder of the layering table")
    known = {name for name, _ in LIBRARIES}
    for src, libraries in LIBRARIES_OF.items():
        for library in libraries:
            if library not in known:
                errors.append(f"library table: {src} uses {library}, which LIBRARIES does not know")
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
