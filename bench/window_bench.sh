#!/usr/bin/env bash
# Times the window (release build, offscreen): start to first page with 5
# saved repositories, a folder of 10 000 entries, a 1 MB source file, a
# 1 MB Vardel document of 5 000 sections and a jump to its last section,
# and the memory after. Runs it RUNS times (default 5) and prints each run.
#
#   bench/window_bench.sh --stage [--files N]
#
# instead times staging one modified file of a repository of N files
# (default 100 000, built once with make-repo.py) until the staging list is
# redrawn, RUNS times, beside `git status` on the same repository (hyperfine),
# and prints the ratio of the medians.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
bench="${WINDOW_BENCH:-$root/build/release/bench/window_bench}"
[ -x "$bench" ] || { echo "no window_bench at $bench (build the release preset)" >&2; exit 1; }
work="${BENCH_DIR:-/tmp/veltrin-window-bench-2}"

if [ "${1:-}" = "--stage" ]; then
  files=100000
  [ "${2:-}" = "--files" ] && files="$3"
  make_repo="${MAKE_REPO:-$root/../shared/bench/make-repo.py}"
  stage="${STAGE_BENCH_DIR:-/tmp/veltrin-stage-window-$files}"
  repo="$stage/repo"
  if [ ! -e "$stage/ready" ]; then
    rm -rf "$stage" && mkdir -p "$stage"
    echo "building $files files..." >&2
    python3 "$make_repo" "$repo" --files "$files" --commits 1
    git -C "$repo" config user.name Bench && git -C "$repo" config user.email bench@example.com
    mkdir -p "$stage/data/Veltrin"
    python3 -c 'import json,sys; print(json.dumps({"version":1,"repositories":[{"path":sys.argv[1]}]}))' \
      "$repo" > "$stage/data/Veltrin/repositories.json"
    touch "$stage/ready"
  fi
  file="$(git -C "$repo" ls-files | sed -n 1p)"  # sed reads to the end: no SIGPIPE under pipefail
  echo "changed line" >> "$repo/$file"
  git -C "$repo" status --porcelain > /dev/null  # refreshes the index's stat data
  echo "$(git -C "$repo" ls-files | wc -l) files; staging $file" >&2
  XDG_DATA_HOME="$stage/data" QT_QPA_PLATFORM=offscreen "$bench" --stage "${RUNS:-5}" "$repo" "$file" \
    | tee "$stage/window.txt"
  hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$stage/git.json" \
    "git -C $repo status --porcelain" >&2
  git -C "$repo" checkout -q -- "$file"
  python3 - "$stage/window.txt" "$stage/git.json" <<'PY'
import json, statistics, sys
window = statistics.median(float(line.split()[-2]) for line in open(sys.argv[1]) if line.strip())
git = statistics.median(json.load(open(sys.argv[2]))["results"][0]["times"]) * 1000
print(f"stage one file until redrawn: {window:.1f} ms; git status: {git:.1f} ms; ratio {window / git:.2f}")
PY
  exit 0
fi

if [ ! -e "$work/ready" ]; then
  rm -rf "$work" && mkdir -p "$work"
  for n in 1 2 3 4 5; do
    repo="$work/repo$n"
    git init -q "$repo"
    git -C "$repo" config user.name Bench && git -C "$repo" config user.email bench@example.com
    echo "repository $n" > "$repo/README.md"
  done
  python3 - "$work/repo1" <<'PY'
import os, sys
root = sys.argv[1]
os.makedirs(f"{root}/many")
for i in range(10000):
    with open(f"{root}/many/file{i:05}.txt", "w") as f:
        f.write(f"{i}\n")
line = 'static int value_{0}(int x) {{ return x * {0} + 0x{0:x}; }}  // "text" {0}\n'
with open(f"{root}/big.cpp", "w") as f:
    size, i = 0, 0
    while size < 1 << 20:
        text = line.format(i)
        f.write(text)
        size += len(text)
        i += 1
# 5 000 sections in just under 1 MB (the largest file the window shows):
# settings, chips, references, and every tenth a note and a table.
with open(f"{root}/big.vrdl", "w") as f:
    f.write("%vardel 1 bench\n-- A large document.\n")
    for s in range(5000):
        f.write(f"-- Section {s}\n")
        if s % 10 == 0:
            f.write(f"-- What section {s} holds, in a note of `two` lines.\n")
        f.write(f"s{s:04} @s{s} {{\n  name \"Section {s}\"\n")
        f.write(f"  limits {{cpu {s % 8 + 1}, disk {s % 3 + 1}}}\n")
        f.write("  tags [\"alpha\", \"beta\"]\n  next -> @s" + str((s + 1) % 5000) + "\n")
        if s % 10 == 0:
            f.write("  rows [| key value\n")
            for r in range(4):
                f.write(f"    | \"k{r}\" {r * s}\n")
            f.write("  ]\n")
        f.write("}\n")
PY
  for n in 1 2 3 4 5; do
    git -C "$work/repo$n" add -A && git -C "$work/repo$n" commit -q -m "fixture"
  done
  mkdir -p "$work/data/Veltrin"
  python3 -c 'import json,sys; print(json.dumps({"version":1,"repositories":[{"path":p} for p in sys.argv[1:]]}))' \
    "$work"/repo{1,2,3,4,5} > "$work/data/Veltrin/repositories.json"
  touch "$work/ready"
fi

for _ in $(seq "${RUNS:-5}"); do
  XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=offscreen "$bench" "$work"/repo{1,2,3,4,5}
  echo
done
