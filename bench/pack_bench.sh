#!/usr/bin/env bash
# Times pack indexing and pack writing against git on a large packed
# repository and prints ratios of the median wall times, CPU times, peak
# memory and (for writing) pack sizes, with the machine's load.
#
#   bench/pack_bench.sh [--files N] [--commits N] [--runs N] [--work DIR]
#
# - `veltrin-git index-pack P` against `git index-pack -o I P` on the
#   repository's pack; the indexes must be byte-for-byte equal.
# - `veltrin-git pack-objects --stdout REVS` against `git pack-objects
#   --revs --window=10 --depth=50 --stdout` given every branch and tag; our
#   pack must pass `git index-pack --strict` and hold as many objects.
#
# The repository is built once with make-repo.py and `git gc` and reused by
# later runs (delete the work folder to rebuild). The binary is
# $VELTRIN_GIT, else build/release/tools/veltrin-git/veltrin-git. Needs git,
# hyperfine, python3 and /usr/bin/time.
set -euo pipefail

source "$(dirname "$0")/common.sh"
files=5000
commits=20000
runs=5
parse_bench_args "$@"
work="${work:-${TMPDIR:-/tmp}/veltrin-pack-bench-$files-$commits}"

repo="$work/repo.git"
if needs_fixture "$work"; then
  echo "building $repo ($files files, $commits commits)..." >&2
  python3 "$make_repo" "$repo" --files "$files" --commits "$commits" --bare
  git -C "$repo" gc --quiet
  touch "$work/ready"
fi
pack=$(ls "$repo"/objects/pack/pack-*.pack | head -n 1)
mkdir -p "$work/git" "$work/ours" "$work/check"
cp "$pack" "$work/git/bench.pack"
cp "$pack" "$work/ours/bench.pack"
echo "pack: $(stat -c %s "$pack") bytes, $(git -C "$repo" count-objects -v | awk '/in-pack/ {print $2}') objects"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"

echo "index-pack"
git index-pack -o "$work/git/bench.idx" "$work/git/bench.pack" > /dev/null
"$veltrin" index-pack "$work/ours/bench.pack" > /dev/null
if ! cmp -s "$work/git/bench.idx" "$work/ours/bench.idx"; then
  echo "FAIL: the indexes differ" >&2
  exit 1
fi
git_cmd="git index-pack -o $work/git/bench.idx $work/git/bench.pack"
our_cmd="$veltrin index-pack $work/ours/bench.pack"
hyperfine --warmup 1 --runs "$runs" --output=pipe --export-json "$work/index.json" \
  --prepare "rm -f $work/git/bench.idx" -n git "$git_cmd" \
  --prepare "rm -f $work/ours/bench.idx" -n veltrin "$our_cmd" >&2
git_kib=$(peak "rm -f $work/git/bench.idx; $git_cmd")
our_kib=$(peak "$our_cmd")
report "$work/index.json" "$git_kib" "$our_kib" 1.5 1.5

echo "pack-objects"
revs=$(git -C "$repo" for-each-ref --format='%(refname)' refs/heads refs/tags | tr '\n' ' ')
git -C "$repo" for-each-ref --format='%(refname)' refs/heads refs/tags > "$work/revs"
git_cmd="git -C $repo pack-objects --revs --window=10 --depth=50 --stdout < $work/revs"
our_cmd="$veltrin -C $repo pack-objects --stdout $revs"
sh -c "$git_cmd" > "$work/check/git.pack"
sh -c "$our_cmd" > "$work/check/ours.pack"
git index-pack --strict -o "$work/check/ours.idx" "$work/check/ours.pack" > /dev/null
git index-pack -o "$work/check/git.idx" "$work/check/git.pack" > /dev/null
git_count=$(git show-index < "$work/check/git.idx" | wc -l)
our_count=$(git show-index < "$work/check/ours.idx" | wc -l)
if [ "$git_count" != "$our_count" ]; then
  echo "FAIL: git packs $git_count objects, veltrin $our_count" >&2
  exit 1
fi
hyperfine --warmup 1 --runs "$runs" --output=pipe --export-json "$work/pack.json" \
  -n git "$git_cmd" -n veltrin "$our_cmd" >&2
git_kib=$(peak "$git_cmd")
our_kib=$(peak "$our_cmd")
report "$work/pack.json" "$git_kib" "$our_kib" 2.0 -
git_size=$(stat -c %s "$work/check/git.pack")
our_size=$(stat -c %s "$work/check/ours.pack")
python3 -c "import sys; g, o = int(sys.argv[1]), int(sys.argv[2]); print('  pack size: git %d, veltrin %d bytes, ratio %.2f (target <= 1.3), %s objects' % (g, o, o / g, sys.argv[3]))" \
  "$git_size" "$our_size" "$our_count"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
