#!/usr/bin/env python3
"""Writes the manual's COMMANDS section from each command's own --help, for help2man to include.

    manual-commands.py THROWRUN OUT

Each command gets its usage line, its summary and the options it adds to the top level's (the
shared ones are listed once, under OPTIONS). Run with the defaults of a plain home folder, so the
page names no builder's folders.
"""

import re
import subprocess
import sys

COMMANDS = ["play", "sim", "sandbox", "effects", "settings"]


def roff(text):
    return text.replace("\\", "\\e").replace("-", "\\-")


def options(help_text):
    """(name with argument, description) for each option of a --help text."""
    found, lines = [], help_text.split("\n")
    for i, line in enumerate(lines):
        m = re.match(r"^  (-\S+(?: [A-Z:{},a-z]+)*(?: \.\.\.)?)(?:\s{2,}(.*))?$", line)
        if not m:
            continue
        name, text = m.group(1), m.group(2)
        name = re.sub(r" Excludes: \S+", "", name)
        if text is None and i + 1 < len(lines):
            text = lines[i + 1].strip()
        found.append((name, text or ""))
    return found


def main():
    exe, out = sys.argv[1], sys.argv[2]
    run = lambda *a: subprocess.run([exe, *a], check=True, capture_output=True, text=True).stdout
    shared = {n.split(" ")[0] for n, _ in options(run("--help"))}
    page = ["[COMMANDS]"]
    for command in COMMANDS:
        text = run(command, "--help")
        summary, usage = text.split("\n")[0], text.split("\n")[1]
        page += [".TP", "\\fB" + roff(usage.replace("Usage: ", "")) + "\\fR", roff(summary) + "."]
        own = [(n, d) for n, d in options(text) if n.split(" ")[0] not in shared]
        for name, description in own:
            flag, _, arg = name.partition(" ")
            page += [".RS", ".TP", "\\fB" + roff(flag) + "\\fR" + (" " + roff(arg) if arg else ""),
                     roff(description), ".RE"]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
