#!/usr/bin/env bash
# What the check before a Windows program's start through wine (its width against wine's Windows
# libraries, the prefix) adds to the start: the check alone beside a whole detached start of a
# 32-bit program through a stand-in wine that has both sides. Release build.
set -euo pipefail
source "$(dirname "$0")/release-build.sh" wine_check
build/release/bench/wine_check
