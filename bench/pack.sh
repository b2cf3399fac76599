# Sourced by the benchmarks after release-build.sh: the release build laid out as a pack in
# "$tmp/pack", with a game folder "$tmp/game" stored as the forced one in its config.cfg.
scripts/layout-pack.sh build/release/src "$tmp/pack" >/dev/null
mkdir -p "$tmp/game"
touch "$tmp/game/war3.mpq"
printf '[FORCED_PATH]\r\nPATH=%s\r\n' "$tmp/game" >"$tmp/pack/keldwyn/config.cfg"
