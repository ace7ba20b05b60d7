#!/usr/bin/env bash
# Times fetching over smart HTTP against git: an empty repository with one
# remote fetching a large repository from lighttpd + git http-backend on
# loopback, and an incremental fetch after 50 new commits on the server.
# Prints ratios of the median wall times, CPU times and peak memory, with
# the machine's load.
#
#   bench/fetch_bench.sh [--files N] [--commits N] [--runs N] [--work DIR]
#
# Both fetches are checked first: `git for-each-ref` of our repository
# equals git's, and `git fsck` is clean. The server repositories are built
# once with make-repo.py (the second one with 50 more commits on the same
# history) and reused by later runs (delete the work folder to rebuild).
# The binary is $VELTRIN_GIT, else build/release/tools/veltrin-git/
# veltrin-git. Needs git, lighttpd, hyperfine, python3 and /usr/bin/time.
set -euo pipefail

source "$(dirname "$0")/common.sh"
files=2000
commits=20000
runs=5
parse_bench_args "$@"
work="${work:-${TMPDIR:-/tmp}/veltrin-fetch-bench-$files-$commits}"
served="$work/served"
if needs_fixture "$work"; then
  mkdir -p "$served"
  echo "building the server repositories ($files files, $commits and $((commits + 50)) commits)..." >&2
  python3 "$make_repo" "$served/base.git" --files "$files" --commits "$commits" --bare
  python3 "$make_repo" "$served/next.git" --files "$files" --commits "$((commits + 50))" --bare
  git -C "$served/base.git" gc --quiet
  git -C "$served/next.git" gc --quiet
  git -C "$served/next.git" merge-base --is-ancestor \
    "$(git -C "$served/base.git" rev-parse main)" main
  touch "$work/ready"
fi

serve_http "$work" "$served"
base_url="http://127.0.0.1:$port/git/base.git"
next_url="http://127.0.0.1:$port/git/next.git"

# fresh DIR URL: an empty repository with remote origin at URL.
fresh() {
  rm -rf "$1"
  git init -q "$1"
  git -C "$1" remote add origin "$2"
}

# Clients that fetched the base repository, the starting point of the
# incremental fetch (copied afresh before every run).
for who in git ours; do
  fresh "$work/start-$who" "$base_url"
done
git -C "$work/start-git" fetch -q origin
"$veltrin" -C "$work/start-ours" fetch origin > /dev/null 2>&1
for who in git ours; do
  git -C "$work/start-$who" remote set-url origin "$next_url"
  git -C "$work/start-$who" config gc.auto 0
done

check() {  # check: our fetch equals git's and fsck is clean
  if [ "$(git -C "$work/dest-git" for-each-ref)" != "$(git -C "$work/dest-ours" for-each-ref)" ]; then
    echo "FAIL: the refs differ" >&2
    exit 1
  fi
  git -C "$work/dest-ours" fsck --full --no-dangling > /dev/null
}

objects=$(git -C "$served/base.git" count-objects -v | awk '/in-pack/ {print $2}')
echo "server: $commits commits, $objects objects, pack $(du -sh "$served/base.git/objects/pack" | cut -f1)"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"

# The commands take the time spent by the client only (git fetch runs
# git index-pack as a child, which /usr/bin/time and hyperfine include).
# Credential helpers are out of play: the server needs no login.
git_cmd="git -C $work/dest-git fetch -q origin"
our_cmd="$veltrin -C $work/dest-ours fetch origin"

echo "fetch into an empty repository"
prep_git="rm -rf $work/dest-git && git init -q $work/dest-git && git -C $work/dest-git remote add origin $base_url && git -C $work/dest-git config gc.auto 0"
prep_ours="rm -rf $work/dest-ours && git init -q $work/dest-ours && git -C $work/dest-ours remote add origin $base_url"
sh -c "$prep_git && $git_cmd" && sh -c "$prep_ours && $our_cmd > /dev/null 2>&1"
check
hyperfine --warmup 1 --runs "$runs" --output=pipe --export-json "$work/empty.json" \
  --prepare "$prep_git" -n git "$git_cmd" --prepare "$prep_ours" -n veltrin "$our_cmd" >&2
report "$work/empty.json" "$(peak "$prep_git" "$git_cmd")" "$(peak "$prep_ours" "$our_cmd")" 1.5 1.5

echo "incremental fetch of 50 new commits"
prep_git="rm -rf $work/dest-git && cp -a $work/start-git $work/dest-git"
prep_ours="rm -rf $work/dest-ours && cp -a $work/start-ours $work/dest-ours"
sh -c "$prep_git && $git_cmd" && sh -c "$prep_ours && $our_cmd > /dev/null 2>&1"
check
hyperfine --warmup 1 --runs "$runs" --output=pipe --export-json "$work/incremental.json" \
  --prepare "$prep_git" -n git "$git_cmd" --prepare "$prep_ours" -n veltrin "$our_cmd" >&2
report "$work/incremental.json" "$(peak "$prep_git" "$git_cmd")" "$(peak "$prep_ours" "$our_cmd")" 1.5 1.5
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
