#!/usr/bin/env python3
"""Kills games and the settings command at random moments on one data folder and checks that
the stored progress never tears, never goes back, and that no acknowledged change is lost.

    scripts/kill_test.py ./build/release/app/throwrun DATA_DIR [ROUNDS]

Each round starts a sim that plays levels, sometimes a second game on the same folder (which
must be refused) and settings commands while it runs (set must be refused, list must read),
then SIGKILLs the sim after a random time, and sometimes a settings set in the middle of its
save. After each kill the folder must read clean (no damage reported), "Level" and "Coins" must
not have gone back, and the last "Probe" value a settings set acknowledged must still be there.
"""
import os
import random
import re
import signal
import subprocess
import sys
import time


def main():
    exe, data = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    rng = random.Random(1)
    os.makedirs(data, exist_ok=True)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null")
    counts = dict(kills=0, cli_kills=0, second_refused=0, set_refused=0, lists=0, probes=0,
                  stuck_levels=0)
    failures = []
    last = {"Level": 1, "Coins": 100}
    probe = None

    def settings(*words):
        p = subprocess.run([exe, "settings", "--data-dir", data, *words], env=env,
                           capture_output=True, text=True, timeout=60)
        return p.returncode, p.stdout, p.stderr

    def check(where):
        code, out, err = settings("list")
        if code != 0 or err:
            failures.append(f"{where}: list exit {code}: {err.strip()}")
            return
        values = dict(line.split("=", 1) for line in out.splitlines())
        for key in ("Level", "Coins"):
            v = int(values.get(key, last[key]))
            if v < last[key]:
                failures.append(f"{where}: {key} went back from {last[key]} to {v}")
            last[key] = v
        if probe is not None and values.get("Probe") != str(probe):
            failures.append(f"{where}: Probe is {values.get('Probe')}, {probe} was acknowledged")

    for r in range(rounds):
        game = subprocess.Popen([exe, "sim", "--levels", "100000", "--seed", str(r),
                                 "--data-dir", data], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + rng.uniform(0.2, 2.5)
        time.sleep(0.15)  # long enough for the game to hold the folder
        if rng.random() < 0.3:
            second = subprocess.run([exe, "sim", "--frames", "10", "--data-dir", data], env=env,
                                    capture_output=True, text=True, timeout=60)
            if second.returncode != 0 and "already running" in second.stderr:
                counts["second_refused"] += 1
            elif game.poll() is None:
                failures.append(f"round {r}: second game exit {second.returncode}: {second.stderr}")
        if rng.random() < 0.5 and game.poll() is None:
            code, _, err = settings("set", "--new-key", "Probe", str(-r))
            if code == 1 and "running" in err:
                counts["set_refused"] += 1
            elif code == 0 and game.poll() is not None:
                probe = -r  # the game had ended (see below), so the set was right to work
            else:
                failures.append(f"round {r}: set during a game exit {code}: {err.strip()}")
            code, _, err = settings("list")
            counts["lists"] += 1
            if code != 0 or "damaged" in err:
                failures.append(f"round {r}: list during a game exit {code}: {err.strip()}")
        time.sleep(max(0.0, deadline - time.monotonic()))
        if game.poll() is not None:
            # A level that never finishes stops the sim: not the store's concern, but counted.
            why = game.stderr.read().strip().splitlines()[-1:]
            if game.returncode == 1 and why and "did not finish" in why[0]:
                counts["stuck_levels"] += 1
            else:
                failures.append(f"round {r}: the game ended by itself ({game.returncode}): {why}")
        game.send_signal(signal.SIGKILL)
        game.wait()
        counts["kills"] += 1
        check(f"round {r} after the kill")

        # A settings set killed somewhere in its save: the old or the new value, never damage.
        if rng.random() < 0.4:
            p = subprocess.Popen([exe, "settings", "--data-dir", data, "set", "--new-key",
                                  "Probe", str(10_000 + r)], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, 0.01))
            p.send_signal(signal.SIGKILL)
            p.wait()
            counts["cli_kills"] += 1
            code, out, err = settings("get", "Probe")
            if code == 0 and out.strip() in (str(10_000 + r), str(probe)):
                pass
            elif code == 1 and probe is None:
                pass
            else:
                failures.append(f"round {r}: after a killed set, Probe {out.strip()} ({err.strip()})")
            if out.strip() == str(10_000 + r):
                probe = 10_000 + r
        code, _, err = settings("set", "--new-key", "Probe", str(r))
        if code == 0:
            probe = r
            counts["probes"] += 1
        else:
            failures.append(f"round {r}: set with no game running exit {code}: {err.strip()}")
        check(f"round {r} after the set")

    leftovers = [n for n in os.listdir(data) if ".tmp-" in n]
    print(f"{rounds} rounds: {counts}; Level {last['Level']}, Coins {last['Coins']}; "
          f"temporary files left: {len(leftovers)}; failures: {len(failures)}")
    for f in failures[:20]:
        print("  " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
