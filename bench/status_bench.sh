#!/usr/bin/env bash
# Times `veltrin-git status --porcelain` against `git status --porcelain` on
# a work tree of many files, in two states: clean, and after changing the
# content of 1 % of the files and creating 1 000 untracked files in new
# folders. Prints, per state, the ratio of the median wall times and both
# peak memory figures.
#
#   bench/status_bench.sh [--files N] [--runs N] [--work DIR]
#
# The repository is built once with make-repo.py (--commits 5 --fanout 32)
# and reused by later runs (delete the work folder to rebuild); the script
# puts it back in the clean state when it ends. The binary is $VELTRIN_GIT,
# else build/release/tools/veltrin-git/veltrin-git. Before timing,
# both outputs must hold the same lines (compared sorted). Needs git,
# hyperfine, python3 and /usr/bin/time.
set -euo pipefail

source "$(dirname "$0")/common.sh"
files=100000
runs=10
parse_bench_args "$@"
work="${work:-${TMPDIR:-/tmp}/veltrin-status-bench-$files}"

repo="$work/repo"
if needs_fixture "$work"; then
  echo "building $repo ($files files)..." >&2
  python3 "$make_repo" "$repo" --files "$files" --commits 5 --fanout 32
  touch "$work/ready"
fi

restore() {
  git -C "$repo" checkout -q -- .
  rm -rf "$repo"/untracked-*
}
trap restore EXIT
restore

dirty() {  # changes 1 % of the tracked files and adds 1 000 untracked files
  git -C "$repo" ls-files -z | python3 -c '
import sys, os
paths = sys.stdin.buffer.read().split(b"\0")[:-1]
step = 100
for p in paths[::step]:
    with open(os.path.join(sys.argv[1].encode(), p), "ab") as f:
        f.write(b"changed for the benchmark\n")
for d in range(20):
    folder = os.path.join(sys.argv[1], "untracked-%02d" % d, "inner")
    os.makedirs(folder, exist_ok=True)
    for i in range(50):
        with open(os.path.join(folder, "file-%02d.txt" % i), "w") as f:
            f.write("untracked %d %d\n" % (d, i))
' "$repo"
}

measure() {  # $1 = state name
  local git_cmd="git -C $repo status --porcelain"
  local our_cmd="$veltrin -C $repo status --porcelain"
  echo "== $1: checking that both print the same lines..." >&2
  git -C "$repo" status --porcelain --no-renames | LC_ALL=C sort > "$work/git.out"
  "$veltrin" -C "$repo" status --porcelain | LC_ALL=C sort > "$work/veltrin.out"
  if ! cmp -s "$work/git.out" "$work/veltrin.out"; then
    echo "FAIL: outputs differ ($1)" >&2
    diff "$work/git.out" "$work/veltrin.out" | head -20 >&2
    exit 1
  fi
  echo "$(wc -l < "$work/git.out") lines" >&2
  # Other work on the machine stretches wall times; the CPU ratio below is
  # the steadier figure when the load is high.
  echo "$1: load average before timing: $(cut -d' ' -f1-3 /proc/loadavg)"
  hyperfine --warmup 2 --runs "$runs" --output=pipe --export-json "$work/times-$1.json" \
    -n git "$git_cmd" -n veltrin "$our_cmd" >&2
  local git_kib our_kib
  git_kib=$(peak "$git_cmd")
  our_kib=$(peak "$our_cmd")
  python3 - "$1" "$work/times-$1.json" "$git_kib" "$our_kib" <<'PY'
import json, sys
state = sys.argv[1]
results = {r["command"]: r for r in json.load(open(sys.argv[2]))["results"]}
git, ours = results["git"]["median"], results["veltrin"]["median"]
git_kib, our_kib = int(sys.argv[3]), int(sys.argv[4])
cpu = lambda r: r["user"] + r["system"]
print("%s: median wall time git %.3f s, veltrin %.3f s, ratio %.2f (target <= 1.50)"
      % (state, git, ours, ours / git))
print("%s: mean cpu time (user+sys) git %.3f s, veltrin %.3f s, ratio %.2f"
      % (state, cpu(results["git"]), cpu(results["veltrin"]),
         cpu(results["veltrin"]) / cpu(results["git"])))
print("%s: peak memory git %.1f MiB, veltrin %.1f MiB, ratio %.2f (target <= 2.00)"
      % (state, git_kib / 1024, our_kib / 1024, our_kib / git_kib))
PY
}

measure clean
dirty
measure changed
