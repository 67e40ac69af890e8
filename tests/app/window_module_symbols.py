#!/usr/bin/env python3
"""Fails when the window module defines what the program defines too: the module must take the
engine and the game from the program, or there would be two of their objects and statics.

    window_module_symbols.py PROGRAM MODULE
"""

import subprocess
import sys

# What the linker puts in every object.
LINKER_MADE = {"__bss_start", "_edata", "_end", "_init", "_fini"}


def defined(path):
    """The dynamic symbols `path` defines for good (functions and data), not the vague-linkage
    copies of inline functions and templates (weak or unique), which the loader makes one."""
    out = subprocess.run(["nm", "-D", "--defined-only", path], check=True, capture_output=True,
                         text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "TDBR" and parts[2] not in LINKER_MADE:
            names.add(parts[2])
    return names


def main():
    program, module = sys.argv[1], sys.argv[2]
    ours = defined(program)
    both = sorted(defined(module) & ours)
    if not ours:
        print(f"{program} exports nothing: the module would find no engine", file=sys.stderr)
        return 1
    if both:
        names = subprocess.run(["c++filt"], input="\n".join(both[:20]), capture_output=True,
                               text=True).stdout
        print(f"{module} defines {len(both)} symbols the program defines too, such as:\n{names}",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
