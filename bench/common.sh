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
