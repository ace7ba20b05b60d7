#!/usr/bin/env bash
# Times `veltrin-git checkout` against `git checkout` between two commits
# 1 000 apart on a make-repo.py repository (--files 20000 --commits 2000 by
# default), in both directions. Prints the ratios of the median wall times,
# CPU times and peak memory, with the machine's load.
#
#   bench/checkout_bench.sh [--files N] [--commits N] [--runs N] [--work DIR]
#
# Each timed run starts from the same state: the other commit checked out
# by git (hyperfine --prepare). Before timing, the result of our checkout
# is judged by git: `git status --porcelain` empty and `git ls-files -s`
# equal to git's own index for the commit. The binary is $VELTRIN_GIT,
# else build/release/tools/veltrin-git/veltrin-git. Needs git, hyperfine,
# python3 and /usr/bin/time.
set -euo pipefail

source "$(dirname "$0")/common.sh"
files=20000
commits=2000
runs=5
parse_bench_args "$@"
work="${work:-${TMPDIR:-/tmp}/veltrin-checkout-bench-$files-$commits}"

repo="$work/repo"
if needs_fixture "$work"; then
  echo "building $repo ($files files, $commits commits)..." >&2
  python3 "$make_repo" "$repo" --files "$files" --commits "$commits"
  touch "$work/ready"
fi
far=$((commits > 1000 ? 1000 : commits - 1))
git -C "$repo" branch -f near main
git -C "$repo" branch -f far "main~$far"

measure() {  # $1 = from, $2 = to
  local prepare="git -C $repo checkout -q -f --detach $1"
  local git_cmd="git -C $repo checkout -q --detach $2"
  local our_cmd="$veltrin -C $repo checkout --detach $2"
  echo "== $1 -> $2: checking our result against git..." >&2
  sh -c "$prepare"
  "$veltrin" -C "$repo" checkout --detach "$2" >&2
  [ -z "$(git -C "$repo" status --porcelain)" ] || { echo "FAIL: status not clean" >&2; exit 1; }
  git -C "$repo" ls-files -s > "$work/ours.idx"
  sh -c "$prepare"; git -C "$repo" checkout -q --detach "$2"
  git -C "$repo" ls-files -s > "$work/git.idx"
  cmp -s "$work/ours.idx" "$work/git.idx" || { echo "FAIL: index differs" >&2; exit 1; }
  echo "$1 -> $2: load average before timing: $(cut -d' ' -f1-3 /proc/loadavg)"
  hyperfine --warmup 1 --runs "$runs" --output=pipe --prepare "$prepare" \
    --export-json "$work/times.json" -n git "$git_cmd" -n veltrin "$our_cmd" >&2
  echo "$1 -> $2:"
  report "$work/times.json" "$(peak "$prepare" "$git_cmd")" "$(peak "$prepare" "$our_cmd")" 1.5 1.5
}

measure far near
measure near far
git -C "$repo" checkout -q -f main
