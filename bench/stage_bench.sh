#!/usr/bin/env bash
# Times staging 10 000 new files: `veltrin-git add .` against `git add .`
# on the same folder, and prints the ratio of the median wall times.
#
#   bench/stage_bench.sh [--files N] [--runs N] [--work DIR]
#
# The files are those of make-repo.py's first commit, written out once and
# reused (delete the work folder to rebuild). Before every timed run the
# folder gets a fresh, empty repository (no index, no objects), so both
# programs hash, compress and write every file as a new loose object. The
# binary is $VELTRIN_GIT, else build/release/tools/veltrin-git/veltrin-git.
# Before timing, both indexes must list the same entries (git ls-files -s).
# Needs git, hyperfine and python3.
set -euo pipefail

source "$(dirname "$0")/common.sh"
files=10000
runs=10
parse_bench_args "$@"
work="${work:-${TMPDIR:-/tmp}/veltrin-stage-bench-$files}"

tree="$work/tree"
if needs_fixture "$work"; then
  echo "building $files files..." >&2
  python3 "$make_repo" "$work/source" --files "$files" --commits 1 --no-checkout
  mkdir -p "$tree"
  git -C "$work/source" archive HEAD | tar -x -C "$tree"
  rm -rf "$work/source"
  touch "$work/ready"
fi
echo "$(find "$tree" -type f -not -path '*/.git/*' | wc -l) files, $(du -sh --exclude=.git "$tree" | cut -f1)" >&2

# A fresh repository around the files: no index, no objects.
fresh="rm -rf $tree/.git && git init -q $tree"
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null

echo "checking that both stage the same entries..." >&2
sh -c "$fresh" && git -C "$tree" add . && git -C "$tree" ls-files -s | sha1sum > "$work/git.sum"
sh -c "$fresh" && "$veltrin" -C "$tree" add . && git -C "$tree" ls-files -s | sha1sum > "$work/veltrin.sum"
git -C "$tree" fsck --no-progress --no-dangling >&2
if ! cmp -s "$work/git.sum" "$work/veltrin.sum"; then
  echo "FAIL: the indexes differ" >&2
  exit 1
fi

hyperfine --warmup 1 --runs "$runs" --prepare "$fresh" --export-json "$work/times.json" \
  -n git "git -C $tree add ." -n veltrin "$veltrin -C $tree add ." >&2

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
git, ours = results["git"]["median"], results["veltrin"]["median"]
print("median wall time: git %.3f s, veltrin %.3f s, ratio %.2f (target <= 1.50)" % (git, ours, ours / git))
PY
