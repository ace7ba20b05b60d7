#!/usr/bin/env bash
# Times `veltrin-git cat-file --batch-all-objects --batch` against git's on
# an aggressively packed repository (deep delta chains) and prints the ratio
# of the median wall times and both peak memory figures.
#
#   bench/cat_file_bench.sh [--files N] [--commits N] [--runs N] [--work DIR]
#
# The repository is built once with make-repo.py and `git gc --aggressive`
# and reused by later runs (delete the work folder to rebuild). The binary
# is $VELTRIN_GIT, else build/release/tools/veltrin-git/veltrin-git.
# Before timing, the sorted outputs of both programs must be byte-for-byte
# equal. Needs git, hyperfine, python3 and /usr/bin/time.
set -euo pipefail

source "$(dirname "$0")/common.sh"
files=20000
commits=3000
runs=10
parse_bench_args "$@"
work="${work:-${TMPDIR:-/tmp}/veltrin-cat-file-bench-$files-$commits}"

repo="$work/repo"
if needs_fixture "$work"; then
  echo "building $repo ($files files, $commits commits)..." >&2
  python3 "$make_repo" "$repo" --files "$files" --commits "$commits" --no-checkout
  git -C "$repo" gc --aggressive --quiet
  touch "$work/ready"
fi
git -C "$repo" count-objects -v | grep -E '^(in-pack|packs|size-pack)' | tr '\n' ' '
echo

echo "checking that both print the same objects..." >&2
git -C "$repo" cat-file --batch-all-objects --batch | python3 "$here/sort_batch.py" | sha1sum > "$work/git.sum"
"$veltrin" -C "$repo" cat-file --batch-all-objects --batch | python3 "$here/sort_batch.py" | sha1sum > "$work/veltrin.sum"
if ! cmp -s "$work/git.sum" "$work/veltrin.sum"; then
  echo "FAIL: outputs differ" >&2
  exit 1
fi

git_cmd="git -C $repo cat-file --batch-all-objects --batch"
our_cmd="$veltrin -C $repo cat-file --batch-all-objects --batch"
hyperfine --warmup 2 --runs "$runs" --output=pipe --export-json "$work/times.json" \
  -n git "$git_cmd" -n veltrin "$our_cmd" >&2

git_kib=$(peak "$git_cmd")
our_kib=$(peak "$our_cmd")

python3 - "$work/times.json" "$git_kib" "$our_kib" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
git, ours = results["git"]["median"], results["veltrin"]["median"]
git_kib, our_kib = int(sys.argv[2]), int(sys.argv[3])
print("median wall time: git %.3f s, veltrin %.3f s, ratio %.2f (target <= 1.30)" % (git, ours, ours / git))
cpu = lambda r: r["user"] + r["system"]
print("mean cpu time (user+sys): git %.3f s, veltrin %.3f s, ratio %.2f"
      % (cpu(results["git"]), cpu(results["veltrin"]), cpu(results["veltrin"]) / cpu(results["git"])))
print("peak memory: git %.1f MiB, veltrin %.1f MiB, ratio %.2f (target <= 2.00)"
      % (git_kib / 1024, our_kib / 1024, our_kib / git_kib))
PY
