#!/usr/bin/env bash
# Median wall time of the modes that show nothing, over 20 runs each, beside a trivial process.
# Target: each within 3x of the trivial process. Then "--sfa" over a registry store of 50,000 keys, where every
# lookup once scanned the whole store. Target: under 1 s.
set -euo pipefail
source "$(dirname "$0")/release-build.sh"
source bench/pack.sh
printf '[FORCED_PATH]\r\nPATH=%s\r\n' "$tmp/game" >"$tmp/pack/keldwyn/config.cfg"
export XDG_CONFIG_HOME="$tmp/config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# The timing runs in one process, so no helper program's start-up is counted.
python3 - "$tmp/pack/keldwyn/Corvane" "$tmp/game" "$XDG_CONFIG_HOME/corvane/registry.reg" <<'PY'
import os, statistics, subprocess, sys, time

exe, game, store = sys.argv[1], sys.argv[2], sys.argv[3]
runs = 20

def median_ms(command):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)

trivial = median_ms(['/bin/true'])
print(f"median wall time of {runs} runs")
print(f"  trivial process (/bin/true): {trivial:6.2f} ms")
for name, command in (("--forcewc3path=<folder>:", [exe, '--forcewc3path=' + game]), ("--sfa=ON:", [exe, '--sfa=ON'])):
    ms = median_ms(command)
    print(f"  {name:<28} {ms:6.2f} ms   ({ms / trivial:.1f}x the trivial process; target: at most 3x)")

# 10,000 file types of five keys each, as a well-used system holds them.
lines = ["Windows Registry Editor Version 5.00", ""]
for i in range(10000):
    t = f"HKEY_CLASSES_ROOT\\Bench.Type{i:05d}"
    lines += [f"[HKEY_CLASSES_ROOT\\.bx{i:05d}]", f'@="Bench.Type{i:05d}"', ""]
    lines += [f"[{t}]", f'@="Bench type {i}"', ""]
    lines += [f"[{t}\\shell]", "", f"[{t}\\shell\\open]", ""]
    lines += [f"[{t}\\shell\\open\\command]", f'@="\\"/opt/bench/tool{i}\\" \\"%1\\""', ""]
os.makedirs(os.path.dirname(store), exist_ok=True)
with open(store, "w", newline="\r\n") as f:
    f.write("\n".join(lines))

# Every timed run changes the store: ON after OFF, OFF after ON.
big_runs = 5
times = {"ON": [], "OFF": []}
for _ in range(big_runs):
    for mode in ("ON", "OFF"):
        start = time.perf_counter()
        subprocess.run([exe, "--sfa=" + mode], check=True, stdout=subprocess.DEVNULL)
        times[mode].append((time.perf_counter() - start) * 1000)
# Measured on the development machine with the same store, before keys were indexed.
before = {"ON": "8.6 s", "OFF": "8.5 s"}
print(f"median wall time of {big_runs} runs over a store of 50,000 keys")
for mode in ("ON", "OFF"):
    print(f"  --sfa={mode + ':':<22} {statistics.median(times[mode]):6.2f} ms   (before keys were indexed: {before[mode]})")
PY
