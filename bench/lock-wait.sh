#!/usr/bin/env bash
# What waiting for the settings file's lock costs "--forcewc3path": the median wall time of 20
# runs with the lock free, then with it held by another process for 2, 10 and 50 ms after the
# start (as a Save of ours would hold it), each run writing a new value. Target: a held lock costs
# the run no more than its hold plus a few milliseconds (the run's start-up overlaps the hold).
set -euo pipefail
source "$(dirname "$0")/release-build.sh" Corvane
scripts/layout-pack.sh build/release/src "$tmp/pack" >/dev/null
mkdir -p "$tmp/game"
touch "$tmp/game/war3.mpq"
export XDG_CONFIG_HOME="$tmp/config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

python3 - "$tmp/pack/keldwyn/Corvane" "$tmp/game" <<'PY'
import fcntl, os, statistics, subprocess, sys, time

exe, game = sys.argv[1], sys.argv[2]
lock = os.path.join(os.path.dirname(exe), "config.cfg.lock")
runs = 20
count = 0

def median_ms(hold_ms):
    global count
    times = []
    for _ in range(runs):
        count += 1
        with open(lock, "a") as held:
            if hold_ms is not None:
                fcntl.flock(held, fcntl.LOCK_EX)
            start = time.perf_counter()
            corvane = subprocess.Popen([exe, f"--forcewc3path={game}/{count}"], stderr=subprocess.DEVNULL)
            if hold_ms is not None:
                time.sleep(hold_ms / 1000)
                fcntl.flock(held, fcntl.LOCK_UN)
            corvane.wait()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)

free = median_ms(None)
print(f"median wall time of {runs} runs of --forcewc3path")
print(f"  lock free:              {free:6.2f} ms")
for hold in (2, 10, 50):
    ms = median_ms(hold)
    print(f"  lock held for {hold:2d} ms:     {ms:6.2f} ms   ({ms - free - hold:+.2f} ms beside a free run and the hold)")
PY
