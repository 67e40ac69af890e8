#!/usr/bin/env python3
"""A screenshot run's first frame against the probe's (first_frame_probe), in pairs.

Each pair runs `throwrun play --frames 1 --screenshot` and the probe one after the other (the
order alternating), both from process start to exit, and takes the wall time and the CPU time
of each. Printed: the medians of both and the median of the pairs' ratios (game / probe), which
holds however loaded the machine is, since each pair shares its moment's load.

    bench/render/first-frame-vs-probe.py [--pairs N] [--cold] [--build build/release]
                                         [--game OTHER/throwrun]

Warm (the default) keeps one cache folder, filled by a first run that is not counted; --cold
gives every game run an empty one, as a first start after an install.
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def timed(argv):
    """Wall and CPU milliseconds of one run; exits when the run fails."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = (time.perf_counter() - start) * 1000
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit(f"first-frame-vs-probe: {' '.join(argv)} failed ({done.returncode}):\n"
                 f"{done.stderr}")
    cpu = (after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1000
    return wall, cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pairs", type=int, default=21, help="pairs of runs (default 21)")
    parser.add_argument("--cold", action="store_true", help="an empty cache folder each run")
    parser.add_argument("--build", default="build/release", help="the build folder")
    parser.add_argument("--game", help="another throwrun to time (default: the build's)")
    args = parser.parse_args()
    if args.pairs < 1:
        parser.error("--pairs takes 1 or more")
    game = args.game or os.path.join(args.build, "app", "throwrun")
    probe = os.path.join(args.build, "bench", "first_frame_probe")
    for path in (game, probe):
        if not os.access(path, os.X_OK):
            sys.exit(f"first-frame-vs-probe: no {path} (build the throwrun and "
                     "first_frame_probe targets)")

    work = tempfile.mkdtemp(prefix="tr_first_frame_")
    try:
        cache = os.path.join(work, "cache")
        shot = os.path.join(work, "game.png")

        def game_run():
            if args.cold:
                shutil.rmtree(cache, ignore_errors=True)
            return timed([game, "play", "--frames", "1", "--screenshot", shot,
                          "--cache-dir", cache])

        def probe_run():
            return timed([probe, os.path.join(work, "probe.png")])

        game_run()  # the cache filled (warm), the files and the driver in the page cache
        probe_run()
        rows = []
        for i in range(args.pairs):
            if i % 2:
                p, g = probe_run(), game_run()
            else:
                g, p = game_run(), probe_run()
            rows.append((g, p))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def med(values):
        return statistics.median(values)

    game_wall, probe_wall = med([g[0] for g, _ in rows]), med([p[0] for _, p in rows])
    game_cpu, probe_cpu = med([g[1] for g, _ in rows]), med([p[1] for _, p in rows])
    wall_ratio = med([g[0] / p[0] for g, p in rows])
    cpu_ratio = med([g[1] / p[1] for g, p in rows if p[1] > 0] or [0])
    print(f"{args.pairs} pairs, {'cold' if args.cold else 'warm'} cache")
    print(f"first frame  wall {game_wall:7.1f} ms  cpu {game_cpu:7.1f} ms")
    print(f"probe        wall {probe_wall:7.1f} ms  cpu {probe_cpu:7.1f} ms")
    print(f"ratio (median of pairs)  wall {wall_ratio:.2f}  cpu {cpu_ratio:.2f}")


if __name__ == "__main__":
    main()
