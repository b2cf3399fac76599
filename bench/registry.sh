#!/usr/bin/env bash
# "--sfa=ON" over a registry store holding one key 8,000 and 16,000 levels deep
# ("[HKEY_CLASSES_ROOT\a\a\...\a]", 16 KB and 32 KB), where every parent of the key once held a copy
# of its whole path. Prints the median wall time and peak memory of 5 runs, and the size of the file
# written back. Target: milliseconds, and a file that grows by the associations only.
set -euo pipefail
source "$(dirname "$0")/release-build.sh" Corvane
source bench/pack.sh
printf '[FORCED_PATH]\r\nPATH=%s\r\n' "$tmp/game" >"$tmp/pack/keldwyn/config.cfg"
export XDG_CONFIG_HOME="$tmp/config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

python3 - "$tmp/pack/keldwyn/Corvane" "$XDG_CONFIG_HOME/corvane/registry.reg" <<'PY'
import os, resource, statistics, subprocess, sys, time

exe, store = sys.argv[1], sys.argv[2]
runs = 5
os.makedirs(os.path.dirname(store), exist_ok=True)

# Before parents were left implied: 8,000 levels measured on the development machine; 16,000 as
# reported (four times the cost for each doubling), not rerun for the memory it takes.
before = {8000: "2.0 s, 1.2 GB, 64 MB written", 16000: "17 s, 6.9 GB"}
print(f"--sfa=ON, median of {runs} runs, each over the deep store as first written")
for levels in (8000, 16000):
    text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CLASSES_ROOT" + "\\a" * levels + ']\r\n"v"="x"\r\n\r\n'
    times, peaks = [], []
    for _ in range(runs):
        with open(store, "w", newline="") as f:
            f.write(text)
        start = time.perf_counter()
        child = subprocess.Popen([exe, "--sfa=ON"], stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        times.append((time.perf_counter() - start) * 1000)
        peaks.append(usage.ru_maxrss / 1024)
        if status != 0:
            sys.exit(f"--sfa=ON ended with status {status}")
    written = os.path.getsize(store)
    print(f"  {levels:>6} levels ({len(text) // 1024} KB): {statistics.median(times):7.2f} ms, "
          f"{statistics.median(peaks):5.1f} MB peak; written back: {written // 1024} KB   (before: {before[levels]})")
PY
