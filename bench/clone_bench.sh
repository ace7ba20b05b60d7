#!/usr/bin/env bash
# Times `veltrin-git clone` against `git clone` of a make-repo.py repository
# (--files 20000 --commits 2000 by default): from a local path, and over
# smart HTTP from lighttpd + git http-backend on loopback. Prints ratios of
# the median wall times, CPU times and peak memory, with the machine's load.
#
#   bench/clone_bench.sh [--files N] [--commits N] [--runs N] [--work DIR]
#
# Both clones are checked first: `git for-each-ref` of our clone equals
# git's, `git status --porcelain` is empty and `git fsck` is clean. From a
# local path both hard-link the source's object files where they can (and
# copy them where they cannot); over HTTP both receive and index a pack.
# The server repository is built once and reused by later runs (delete the
# work folder to rebuild). The binary is
# $VELTRIN_GIT, else build/release/tools/veltrin-git/veltrin-git. Needs git,
# lighttpd, hyperfine, python3 and /usr/bin/time.
set -euo pipefail

source "$(dirname "$0")/common.sh"
files=20000
commits=2000
runs=5
parse_bench_args "$@"
work="${work:-${TMPDIR:-/tmp}/veltrin-clone-bench-$files-$commits}"
served="$work/served"
if needs_fixture "$work"; then
  mkdir -p "$served"
  echo "building the server repository ($files files, $commits commits)..." >&2
  python3 "$make_repo" "$served/source.git" --files "$files" --commits "$commits" --bare
  git -C "$served/source.git" gc --quiet
  touch "$work/ready"
fi

serve_http "$work" "$served"

check() {  # check: our clone equals git's, its work tree is clean and fsck passes
  if [ "$(git -C "$work/dest-git" for-each-ref)" != "$(git -C "$work/dest-ours" for-each-ref)" ]; then
    echo "FAIL: the refs differ" >&2
    exit 1
  fi
  if [ -n "$(git -C "$work/dest-ours" status --porcelain)" ]; then
    echo "FAIL: our clone's work tree is not clean" >&2
    exit 1
  fi
  git -C "$work/dest-ours" fsck --full --no-dangling > /dev/null
}

objects=$(git -C "$served/source.git" count-objects -v | awk '/in-pack/ {print $2}')
echo "source: $files files, $commits commits, $objects objects, pack $(du -sh "$served/source.git/objects/pack" | cut -f1)"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"

for source in local http; do
  case "$source" in
    local) url="$served/source.git" ;;
    http) url="http://127.0.0.1:$port/git/source.git" ;;
  esac
  echo "clone from $source ($url)"
  git_cmd="git clone -q $url $work/dest-git"
  our_cmd="$veltrin clone $url $work/dest-ours"
  prep_git="rm -rf $work/dest-git"
  prep_ours="rm -rf $work/dest-ours"
  sh -c "$prep_git && $git_cmd" && sh -c "$prep_ours && $our_cmd > /dev/null 2>&1"
  check
  hyperfine --warmup 1 --runs "$runs" --output=pipe --export-json "$work/$source.json" \
    --prepare "$prep_git" -n git "$git_cmd" --prepare "$prep_ours" -n veltrin "$our_cmd" >&2
  report "$work/$source.json" "$(peak "$prep_git" "$git_cmd")" "$(peak "$prep_ours" "$our_cmd")" 1.5 1.5
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
