#!/usr/bin/env bash
# Times pushing over smart HTTP against git: a large repository pushed to an
# empty bare repository behind lighttpd + git http-backend on loopback, and
# an incremental push of 50 new commits to a server that has the rest.
# Prints ratios of the median wall times, CPU times and peak memory, with
# the machine's load.
#
#   bench/push_bench.sh [--files N] [--commits N] [--runs N] [--work DIR]
#
# Both pushes are checked first: the server's branch equals the client's
# and `git fsck --full` is clean there. The client repositories are built
# once with make-repo.py and `git gc` (the second with 50 more commits on
# the same history) and reused by later runs (delete the work folder to
# rebuild). The binary is $VELTRIN_GIT, else build/release/tools/
# veltrin-git/veltrin-git. Needs git, lighttpd, hyperfine, python3 and
# /usr/bin/time.
set -euo pipefail

source "$(dirname "$0")/common.sh"
files=2000
commits=20000
runs=5
parse_bench_args "$@"
work="${work:-${TMPDIR:-/tmp}/veltrin-push-bench-$files-$commits}"
served="$work/served"
if needs_fixture "$work"; then
  mkdir -p "$served"
  echo "building the client repositories ($files files, $commits and $((commits + 50)) commits)..." >&2
  python3 "$make_repo" "$work/base" --files "$files" --commits "$commits" --no-checkout
  python3 "$make_repo" "$work/next" --files "$files" --commits "$((commits + 50))" --no-checkout
  git -C "$work/base" gc --quiet
  git -C "$work/next" gc --quiet
  git -C "$work/next" merge-base --is-ancestor "$(git -C "$work/base" rev-parse main)" main
  # The server state of the incremental push: the base history, pushed by git.
  git init -q --bare "$work/has-base.git"
  git -C "$work/base" push -q "$work/has-base.git" main
  touch "$work/ready"
fi
git -C "$work/base" config gc.auto 0
git -C "$work/next" config gc.auto 0

serve_http "$work" "$served" push
url() { echo "http://127.0.0.1:$port/git/$1.git"; }
for who in git ours; do
  for client in base next; do
    git -C "$work/$client" remote remove "$who" 2>/dev/null || true
    git -C "$work/$client" remote add "$who" "$(url "dest-$who")"
  done
done

check() {  # check CLIENT WHO: the server's main equals the client's, fsck is clean
  if [ "$(git -C "$served/dest-$2.git" rev-parse main)" != "$(git -C "$work/$1" rev-parse main)" ]; then
    echo "FAIL: $2 did not push $1's main" >&2
    exit 1
  fi
  git -C "$served/dest-$2.git" fsck --full --no-dangling > /dev/null 2>&1 ||
    { echo "FAIL: git fsck after $2's push" >&2; exit 1; }
}

objects=$(git -C "$work/base" count-objects -v | awk '/in-pack/ {print $2}')
echo "client: $commits commits, $objects objects, pack $(du -sh "$work/base/.git/objects/pack" | cut -f1)"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"

# The wall times include the server's work (http-backend, receive-pack,
# index-pack), the same for both; /usr/bin/time measures the client only.
# Credential helpers are out of play: the server needs no login.
run() {  # run SCENARIO CLIENT TEMPLATE: TEMPLATE is the server's starting state
  local prep_git="rm -rf $served/dest-git.git && $3 $served/dest-git.git"
  local prep_ours="rm -rf $served/dest-ours.git && $3 $served/dest-ours.git"
  local git_cmd="git -C $work/$2 push -q git main"
  local our_cmd="$veltrin -C $work/$2 push ours"
  sh -c "$prep_git && $git_cmd" && check "$2" git
  sh -c "$prep_ours && $our_cmd > /dev/null 2>&1" && check "$2" ours
  hyperfine --warmup 1 --runs "$runs" --output=pipe --export-json "$work/$1.json" \
    --prepare "$prep_git" -n git "$git_cmd" --prepare "$prep_ours" -n veltrin "$our_cmd" >&2
  report "$work/$1.json" "$(peak "$prep_git" "$git_cmd")" "$(peak "$prep_ours" "$our_cmd")" 1.5 2
}

echo "push to an empty repository"
run empty base "git init -q --bare"
echo "incremental push of 50 new commits"
run incremental next "cp -a $work/has-base.git"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
