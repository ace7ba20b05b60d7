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
work=""
while [ $# -gt 0 ]; do
  case "$1" in
    --files) files="$2"; shift 2 ;;
    --commits) commits="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    *) echo "usage: $0 [--files N] [--commits N] [--runs N] [--work DIR]" >&2; exit 2 ;;
  esac
done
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

# lighttpd running git http-backend on a free loopback port, taking pushes.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
backend=$(git --exec-path)/git-http-backend
mkdir -p "$work/http"
cat > "$work/http/lighttpd.conf" <<CONF
server.modules = ("mod_alias", "mod_setenv", "mod_cgi")
server.document-root = "$work/http"
server.bind = "127.0.0.1"
server.port = $port
server.errorlog = "$work/http/error.log"
server.max-request-size = 2097151
alias.url = ("/git/" => "$backend/")
\$HTTP["url"] =~ "^/git/" {
  cgi.assign = ("" => "")
  setenv.add-environment = ("GIT_PROJECT_ROOT" => "$served", "GIT_HTTP_EXPORT_ALL" => "1",
    "GIT_CONFIG_COUNT" => "1", "GIT_CONFIG_KEY_0" => "http.receivepack", "GIT_CONFIG_VALUE_0" => "true")
}
CONF
/usr/sbin/lighttpd -D -f "$work/http/lighttpd.conf" &
server=$!
trap 'kill $server 2>/dev/null' EXIT
git init -q --bare "$served/probe.git"
for _ in $(seq 50); do
  curl -sf -o /dev/null "http://127.0.0.1:$port/git/probe.git/info/refs?service=git-receive-pack" && break
  sleep 0.1
done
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

peak() {  # peak resident memory in KiB of "PREPARE; COMMAND", the largest of three runs
  local best=0 kib
  for _ in 1 2 3; do
    sh -c "$1" > /dev/null 2>&1
    kib=$(/usr/bin/time -v sh -c "$2 > /dev/null 2>&1" 2>&1 >/dev/null |
          awk -F': ' '/Maximum resident set size/ {print $2}')
    [ "$kib" -gt "$best" ] && best=$kib
  done
  echo "$best"
}

report() {  # report JSON GIT_KIB OUR_KIB
  python3 - "$@" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
git, ours = results["git"]["median"], results["veltrin"]["median"]
git_kib, our_kib = int(sys.argv[2]), int(sys.argv[3])
print("  median wall time: git %.3f s, veltrin %.3f s, ratio %.2f (target <= 1.5)" % (git, ours, ours / git))
cpu = lambda r: r["user"] + r["system"]
print("  mean cpu time (user+sys): git %.3f s, veltrin %.3f s, ratio %.2f"
      % (cpu(results["git"]), cpu(results["veltrin"]), cpu(results["veltrin"]) / cpu(results["git"])))
print("  peak memory: git %.1f MiB, veltrin %.1f MiB, ratio %.2f (target <= 2)"
      % (git_kib / 1024, our_kib / 1024, our_kib / git_kib))
PY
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
  report "$work/$1.json" "$(peak "$prep_git" "$git_cmd")" "$(peak "$prep_ours" "$our_cmd")"
}

echo "push to an empty repository"
run empty base "git init -q --bare"
echo "incremental push of 50 new commits"
run incremental next "cp -a $work/has-base.git"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
