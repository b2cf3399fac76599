#!/usr/bin/env bash
# The custom menu editor of the built program under a real X server, with a 100-entry menu: the
# time from the start until the editor is visible (its load), and from the Save key until the
# closing message is visible (its Save). Once with a small "config.cfg", once with the menu stored
# after a 20 MB section of other keys, where every key once cost a pass over the whole file
# (measured before: load 19 s, Save 11.6 s). Target: the 20 MB load within 2x of the small one,
# the 20 MB Save within 2x of the small one plus 200 ms.
set -euo pipefail
source "$(dirname "$0")/release-build.sh"
source bench/pack.sh
export XDG_CONFIG_HOME="$tmp/config" HOME="$tmp"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

python3 - "$tmp" <<'PY'
import os, statistics, subprocess, sys, time

sys.path.insert(0, "bench")
import xserver

root = sys.argv[1]
exe = f"{root}/pack/keldwyn/Corvane"
config = f"{root}/pack/keldwyn/config.cfg"
menu = ["[FORCED_PATH]", f"PATH={root}/game", "", "[CSTMENU]", "ITEMS=100"]
for i in range(100):
    menu += [f"MNU_NAME_{i}=Tool number {i}", f"MNU_PATH_{i}=/opt/tools/tool{i}/run", f"MNU_ARG_{i}=--level {i}"]
other = ["[OTHER]"] + [f"KEY_{i:07d}=" + "v" * 40 for i in range(20 * 1000 * 1000 // 54)]

server = xserver.start()

def one_run(lines):
    with open(config, "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
    start = time.perf_counter()
    corvane = subprocess.Popen([exe, "--cstmenu"], stderr=subprocess.PIPE)
    shown = xserver.wait_for("^Vesk Application Quick Starter", corvane, 0.002)
    time.sleep(0.3)  # the window takes keys once it is mapped and focused
    subprocess.run(["xdotool", "key", "alt+s"])
    pressed = time.perf_counter()
    saved = xserver.wait_for("^Corvane - By Dunmarrow$", corvane, 0.002)
    time.sleep(0.3)  # as the editor, the box takes keys once it has the focus
    subprocess.run(["xdotool", "key", "Return"])
    corvane.wait(timeout=60)
    return (shown - start) * 1000, (saved - pressed) * 1000

try:
    figures = {}
    for name, lines in (("small", menu), ("20 MB", other + [""] + menu)):
        runs = [one_run(lines) for _ in range(5)]
        figures[name] = (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs))
    size = os.path.getsize(config) / 1e6
    small, large = figures["small"], figures["20 MB"]
    print("median of 5 runs, a 100-entry menu")
    print(f"  editor load, small config.cfg:    {small[0]:8.1f} ms")
    print(f"  editor load, {size:4.1f} MB config.cfg: {large[0]:8.1f} ms   (target: under {2 * small[0]:.1f} ms, 2x the small)")
    print(f"  Save, small config.cfg:           {small[1]:8.1f} ms")
    print(f"  Save, {size:4.1f} MB config.cfg:        {large[1]:8.1f} ms   (target: under {2 * small[1] + 200:.1f} ms, 2x the small + 200 ms)")
finally:
    server.kill()
PY
