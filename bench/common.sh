# Sourced by the benchmark scripts: where the tools are, and the fixture
# folder that is built once and reused.
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
veltrin="${VELTRIN_GIT:-$root/build/release/tools/veltrin-git/veltrin-git}"
make_repo="${MAKE_REPO:-$root/../shared/bench/make-repo.py}"
[ -x "$veltrin" ] || { echo "no veltrin-git at $veltrin (set VELTRIN_GIT)" >&2; exit 1; }

# needs_fixture DIR: succeeds, with DIR emptied, when the fixture must be
# built; the caller marks it done with `touch DIR/ready`.
needs_fixture() {
  [ -e "$1/ready" ] && return 1
  rm -rf "$1"
  mkdir -p "$1"
}

# parse_bench_args "$@": the options the benchmarks share, over the defaults
# the script set beforehand; --commits only where the script set commits.
# Sets work to the given folder, else "".
parse_bench_args() {
  work=""
  while [ $# -gt 0 ]; do
    case "$1" in
      --files) files="$2"; shift 2 ;;
      --commits) [ -n "${commits+set}" ] || bench_usage; commits="$2"; shift 2 ;;
      --runs) runs="$2"; shift 2 ;;
      --work) work="$2"; shift 2 ;;
      *) bench_usage ;;
    esac
  done
}

bench_usage() {
  echo "usage: $0 [--files N]${commits+ [--commits N]} [--runs N] [--work DIR]" >&2
  exit 2
}

# peak [PREPARE] COMMAND: peak resident memory in KiB of COMMAND (after
# PREPARE, when given), the largest of three runs.
peak() {
  local prepare="" best=0 kib
  if [ $# -eq 2 ]; then prepare="$1"; shift; fi
  for _ in 1 2 3; do
    [ -z "$prepare" ] || sh -c "$prepare" > /dev/null 2>&1
    kib=$(/usr/bin/time -v sh -c "$1 > /dev/null 2>&1" 2>&1 >/dev/null |
          awk -F': ' '/Maximum resident set size/ {print $2}')
    [ "$kib" -gt "$best" ] && best=$kib
  done
  echo "$best"
}

# report JSON GIT_KIB OUR_KIB WALL_TARGET MEMORY_TARGET: the ratios of the
# hyperfine results named "git" and "veltrin" (a target of "-" is not shown).
report() {
  python3 - "$@" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
git, ours = results["git"]["median"], results["veltrin"]["median"]
git_kib, our_kib = int(sys.argv[2]), int(sys.argv[3])
target = lambda t: " (target <= %s)" % t if t != "-" else ""
print("  median wall time: git %.3f s, veltrin %.3f s, ratio %.2f%s"
      % (git, ours, ours / git, target(sys.argv[4])))
cpu = lambda r: r["user"] + r["system"]
print("  mean cpu time (user+sys): git %.3f s, veltrin %.3f s, ratio %.2f"
      % (cpu(results["git"]), cpu(results["veltrin"]), cpu(results["veltrin"]) / cpu(results["git"])))
print("  peak memory: git %.1f MiB, veltrin %.1f MiB, ratio %.2f%s"
      % (git_kib / 1024, our_kib / 1024, our_kib / git_kib, target(sys.argv[5])))
PY
}

# serve_http WORK SERVED [PUSH]: lighttpd running git http-backend for the
# repositories in SERVED on a free loopback port (taking pushes when PUSH
# is "push"), stopped when the script exits. Sets port.
serve_http() {
  local work="$1" served="$2" push="${3:-}" backend env probe
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  backend=$(git --exec-path)/git-http-backend
  env='"GIT_PROJECT_ROOT" => "'"$served"'", "GIT_HTTP_EXPORT_ALL" => "1"'
  probe="$served/probe.git"
  rm -rf "$probe"
  git init -q --bare "$probe"
  if [ "$push" = push ]; then
    env="$env"', "GIT_CONFIG_COUNT" => "1", "GIT_CONFIG_KEY_0" => "http.receivepack", "GIT_CONFIG_VALUE_0" => "true"'
  fi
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
  setenv.add-environment = ($env)
}
CONF
  /usr/sbin/lighttpd -D -f "$work/http/lighttpd.conf" &
  http_server=$!
  trap 'kill $http_server 2>/dev/null' EXIT
  for _ in $(seq 50); do
    curl -sf -o /dev/null "http://127.0.0.1:$port/git/probe.git/info/refs?service=git-upload-pack" && return 0
    sleep 0.1
  done
  echo "lighttpd did not start on port $port" >&2
  exit 1
}
