#!/usr/bin/env bash
# Times veltrin-git's history walks, divergence count, blame and tree diff
# against git's on a make-repo.py repository (gc'd), once with a commit-graph
# file and once without, and prints the ratio of the median wall times and
# of the CPU times (user + system, means), with the load average: on a
# shared machine the CPU ratio is the steadier figure.
#
#   bench/history_bench.sh [--files N] [--commits N] [--runs N] [--work DIR]
#
# Cases (ours vs git):
#   log200   log -n 200 --format=%H%x09%s      vs git log -n 200 --format=%H%x09%s
#   walk     rev-list --count HEAD             (same for git)
#   diverge  rev-list --left-right --count main~5000...main  (same for git)
#   blame    blame --porcelain-lite HEAD F     vs git blame --first-parent --porcelain HEAD -- F
#            (F: the most-changed file)
#   difftree diff-tree -r -M --name-status main~1000 main (same for git)
#   blamemv  blame of a file moved into src/ 2000 commits ago (same forms as blame)
#   diffmove diff-tree -r -M --name-status across that move of ~3000 files,
#            one in ten edited (same for git)
# Reference cases (no target), to read the ones above:
#   walklog  log --format=%H%x09%s (no limit)  vs git log --format=%H%x09%s
#            (like for like: both read every commit for its subject)
#   divids   rev-list --left-right --count A...B with A and B as full ids
#            (the divergence walk without resolving main~5000)
# Before timing, outputs are compared (log, counts, diff-tree with rename
# scores removed) and the share of blame lines on which both agree is shown.
# The repository is make-repo.py's with 2001 commits fewer, then
# append_move.py's restructuring: ten of its top folders moved into src/ and
# 2000 commits after the move.
# Targets: each <= 1.5 x git; blame, blamemv and diffmove <= 1 x git.
# Without a commit-graph file diverge misses its target by design: the count
# collects both complete ancestor sets (a history of more than 250 000
# commits gets no answer, which a walk stopping early could not tell), so it
# reads all 20 000 commits where git stops after about 5 000 on their dates.
set -euo pipefail

source "$(dirname "$0")/common.sh"
files=5000
commits=20000
runs=10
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
work="${work:-${TMPDIR:-/tmp}/veltrin-history-bench-$files-$commits-moved}"
after=$(( commits > 8000 ? 2000 : commits / 4 ))

if needs_fixture "$work"; then
  echo "building the repository ($files files, $commits commits)..." >&2
  python3 "$make_repo" "$work/graph" --files "$files" --commits "$(( commits - after - 1 ))" --no-checkout
  python3 "$here/append_move.py" "$work/graph" --after "$after" > "$work/moved-file"
  git -C "$work/graph" -c gc.writeCommitGraph=false gc --quiet
  cp -a "$work/graph" "$work/plain"
  rm -f "$work/plain/.git/objects/info/commit-graph"
  git -C "$work/graph" commit-graph write --reachable
  touch "$work/ready"
fi

back=$(( commits > 5001 ? 5000 : commits / 4 ))
span=$(( commits > 1001 ? 1000 : commits / 4 ))
file=$(git -C "$work/plain" log --format= --name-only | sort | uniq -c | sort -rn | awk 'NR==1 {print $2}')
echo "most-changed file: $file" >&2
moved=$(cat "$work/moved-file")
echo "file moved $after commits ago: $moved" >&2

for variant in plain graph; do
  repo="$work/$variant"
  echo "== $variant (commit-graph: $([ -e "$repo/.git/objects/info/commit-graph" ] && echo yes || echo no))"
  # Agreement checks.
  cmp <("$veltrin" -C "$repo" log --format=%H%x09%s -n 200) <(git -C "$repo" log -n 200 --format=%H%x09%s) \
    || { echo "FAIL: log -n 200 differs" >&2; exit 1; }
  [ "$("$veltrin" -C "$repo" log --format=%H%x09%s | wc -l)" = "$(git -C "$repo" rev-list --count HEAD)" ] \
    || { echo "FAIL: log length differs" >&2; exit 1; }
  cmp <("$veltrin" -C "$repo" rev-list --count HEAD) <(git -C "$repo" rev-list --count HEAD) \
    || { echo "FAIL: rev-list --count differs" >&2; exit 1; }
  cmp <("$veltrin" -C "$repo" rev-list --left-right --count "main~$back...main") \
      <(git -C "$repo" rev-list --left-right --count "main~$back...main") \
    || { echo "FAIL: divergence differs" >&2; exit 1; }
  cmp <("$veltrin" -C "$repo" diff-tree -r -M --name-status "main~$span" main | sed 's/^R[0-9]*/R/') \
      <(git -C "$repo" diff-tree -r -M --name-status "main~$span" main | sed 's/^R[0-9]*/R/') \
    || echo "NOTE: diff-tree differs from git's (renames paired differently)"
  cmp <("$veltrin" -C "$repo" diff-tree -r -M --name-status "main~$(( after + 1 ))" "main~$after" | sed 's/^R[0-9]*/R/') \
      <(git -C "$repo" diff-tree -r -M --name-status "main~$(( after + 1 ))" "main~$after" | sed 's/^R[0-9]*/R/') \
    || { echo "FAIL: diff-tree across the move differs" >&2; exit 1; }
  if [ "$variant" = plain ]; then
    for blamed in "$file" "$moved"; do
      "$veltrin" -C "$repo" blame --porcelain-lite HEAD "$blamed" > "$work/ours.blame"
      git -C "$repo" blame --first-parent --porcelain HEAD -- "$blamed" |
        grep -E '^[0-9a-f]{40} [0-9]+ [0-9]+' | cut -d' ' -f1-3 > "$work/git.blame"
      paste -d'|' "$work/ours.blame" "$work/git.blame" |
        awk -F'|' -v f="$blamed" '{ n++; if ($1 == $2) same++ } END { printf "blame agreement on %s: %d of %d lines (%.1f%%)\n", f, same, n, 100 * same / n }'
    done
  fi

  a=$(git -C "$repo" rev-parse "main~$back"); b=$(git -C "$repo" rev-parse main)
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
  hyperfine -N --warmup 2 --runs "$runs" --output=pipe --export-json "$work/$variant.json" \
    -n "log200 veltrin" "$veltrin -C $repo log --format=%H%x09%s -n 200" \
    -n "log200 git" "git -C $repo log -n 200 --format=%H%x09%s" \
    -n "walk veltrin" "$veltrin -C $repo rev-list --count HEAD" \
    -n "walk git" "git -C $repo rev-list --count HEAD" \
    -n "diverge veltrin" "$veltrin -C $repo rev-list --left-right --count main~$back...main" \
    -n "diverge git" "git -C $repo rev-list --left-right --count main~$back...main" \
    -n "blame veltrin" "$veltrin -C $repo blame --porcelain-lite HEAD $file" \
    -n "blame git" "git -C $repo blame --first-parent --porcelain HEAD -- $file" \
    -n "difftree veltrin" "$veltrin -C $repo diff-tree -r -M --name-status main~$span main" \
    -n "difftree git" "git -C $repo diff-tree -r -M --name-status main~$span main" \
    -n "blamemv veltrin" "$veltrin -C $repo blame --porcelain-lite HEAD $moved" \
    -n "blamemv git" "git -C $repo blame --first-parent --porcelain HEAD -- $moved" \
    -n "diffmove veltrin" "$veltrin -C $repo diff-tree -r -M --name-status main~$(( after + 1 )) main~$after" \
    -n "diffmove git" "git -C $repo diff-tree -r -M --name-status main~$(( after + 1 )) main~$after" \
    -n "walklog veltrin" "$veltrin -C $repo log --format=%H%x09%s" \
    -n "walklog git" "git -C $repo log --format=%H%x09%s" \
    -n "divids veltrin" "$veltrin -C $repo rev-list --left-right --count $a...$b" \
    -n "divids git" "git -C $repo rev-list --left-right --count $a...$b" >/dev/null 2>&1
  python3 - "$work/$variant.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
cpu = lambda x: x["user"] + x["system"]
for case, target in (("log200", 1.5), ("walk", 1.5), ("diverge", 1.5), ("blame", 1.0),
                     ("difftree", 1.5), ("blamemv", 1.0), ("diffmove", 1.0),
                     ("walklog", None), ("divids", None)):
    ours, git = r[case + " veltrin"], r[case + " git"]
    ratio = ours["median"] / git["median"]
    print("%-9s git %7.3f s  veltrin %7.3f s  ratio %5.2f  cpu ratio %5.2f  %s"
          % (case, git["median"], ours["median"], ratio, cpu(ours) / cpu(git),
             "(reference)" if target is None else "(target <= %.1f)%s"
             % (target, "" if ratio <= target else "  MISSED")))
PY
done
