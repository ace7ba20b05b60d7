#!/usr/bin/env python3
"""Replay the merges of a history, ours against `git merge-tree --write-tree`.

    bench/merge_replay.py [--repo PATH | --work DIR --merges N] [--tool PATH] [--verbose]

Every merge commit with two parents is merged again from its parents, by
us (build/release/bench/merge_replay: the merge bases, base tree and path
merge that `merge` runs, without a work tree) and by git, and counted as:

  both clean, equal        the trees are the same
  both clean, different    a fault, unless renames explain it
  clean only for us        a fault, unless git conflicts because of renames
  clean only for git       ours conflicts; the reason is given (renames, ...)
  conflicted for both

We do not detect renames, so a difference counts as explained by renames
when every path it involves (our conflicted paths, git's, or the paths where
the trees differ) was renamed, or lies in a folder renamed, between a merge
base and one of the parents, as `git diff-tree -M` sees it.

Without --repo the history is built once by bench/merge_history.py (--merges
merges, 400 by default) under --work, by default
$TMPDIR/veltrin-merge-replay-N, and reused. Prints the counts and each
unexplained merge (every difference with --verbose); exits 1 when a fault
is found. Needs git and python3; the replay takes a few seconds per hundred
merges.
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def git(repo, *args, text_input=None):
    return subprocess.run(["git", "-C", repo, *args], input=text_input, check=True,
                          stdout=subprocess.PIPE, text=True).stdout


def merges_of(repo):
    pairs = []
    for line in git(repo, "rev-list", "--merges", "--parents", "--all").splitlines():
        ids = line.split()
        if len(ids) == 3:
            pairs.append((ids[0], ids[1], ids[2]))
    return pairs


def gits_merges(repo, pairs):
    """(clean, tree, conflicted paths) for each pair, from one git process."""
    out = git(repo, "merge-tree", "--write-tree", "--stdin", "-z", "--name-only",
              "--no-messages", text_input="".join(f"{a} {b}\n" for _, a, b in pairs))
    fields, results, at = out.split("\0"), [], 0
    for _ in pairs:
        end = fields.index("", at + 2)
        results.append((fields[at] == "1", fields[at + 1], sorted(fields[at + 2:end])))
        at = end + 1
    return results


def our_merges(tool, repo, pairs):
    out = subprocess.run([tool, repo], input="".join(f"{a} {b}\n" for _, a, b in pairs),
                         check=True, stdout=subprocess.PIPE, text=True).stdout.splitlines()
    results = []
    for line in out:
        words = line.split("\t")
        kind, _, tree = words[0].partition(" ")
        results.append((kind, tree, words[1:]))
    return results


def renamed_paths(repo, ours, theirs):
    """Paths renamed on either side since a merge base, and their folders."""
    paths, folders = set(), set()
    for base in git(repo, "merge-base", "--all", ours, theirs).split():
        for side in (ours, theirs):
            out = git(repo, "diff-tree", "-r", "-M", "--name-status", "-z", base, side)
            words = out.split("\0")
            i = 0
            while i < len(words) - 1:
                status = words[i]
                if status.startswith(("R", "C")):
                    old, new = words[i + 1], words[i + 2]
                    paths.update((old, new))
                    if os.path.dirname(old) != os.path.dirname(new):
                        folders.update((os.path.dirname(old), os.path.dirname(new)))
                    i += 3
                else:
                    i += 2
    return paths, folders


def explained_by_renames(repo, ours, theirs, involved):
    paths, folders = renamed_paths(repo, ours, theirs)
    return bool(involved) and all(p in paths or os.path.dirname(p) in folders for p in involved)


def tree_difference(repo, a, b):
    return git(repo, "diff-tree", "-r", "--name-only", "-z", a, b).split("\0")[:-1]


def build_history(work, merges):
    repo = os.path.join(work, "repo")
    if not os.path.exists(os.path.join(work, "ready")):
        subprocess.run(["rm", "-rf", work], check=True)
        os.makedirs(work)
        subprocess.run([sys.executable, os.path.join(HERE, "merge_history.py"), repo,
                        "--merges", str(merges)], check=True)
        open(os.path.join(work, "ready"), "w").close()
    return repo


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--repo")
    parser.add_argument("--work")
    parser.add_argument("--merges", type=int, default=400)
    parser.add_argument("--tool", default=os.path.join(HERE, "..", "build", "release", "bench",
                                                       "merge_replay"))
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if not os.access(args.tool, os.X_OK):
        sys.exit(f"no merge_replay at {args.tool} (build the release preset or set --tool)")
    repo = args.repo or build_history(
        args.work or os.path.join(tempfile.gettempdir(), f"veltrin-merge-replay-{args.merges}"),
        args.merges)

    pairs = merges_of(repo)
    theirs_results = gits_merges(repo, pairs)
    ours_results = our_merges(args.tool, repo, pairs)
    counts = {key: 0 for key in ("equal", "different", "different (renames)", "only ours",
                                 "only ours (renames)", "only git (renames)", "only git",
                                 "neither", "not merged by us")}
    faults = 0
    for (merge, p1, p2), (git_clean, git_tree, git_conflicts), (kind, tree, conflicts) in zip(
            pairs, theirs_results, ours_results):
        ours_clean = kind == "clean"
        if kind not in ("clean", "conflicted"):
            key, detail = "not merged by us", kind
        elif ours_clean and git_clean and tree == git_tree:
            counts["equal"] += 1
            continue
        elif ours_clean and git_clean:
            detail = tree_difference(repo, tree, git_tree)
            key = "different"
        elif ours_clean:
            detail = git_conflicts
            key = "only ours"
        elif git_clean:
            detail = conflicts
            key = "only git"
        else:
            counts["neither"] += 1
            continue
        if key != "not merged by us" and explained_by_renames(repo, p1, p2, detail):
            key += " (renames)"
        counts[key] += 1
        unexplained = key in ("different", "only ours", "not merged by us")
        faults += unexplained
        if unexplained or args.verbose:
            print(f"{key}: merge {merge} ({p1} {p2}): {' '.join(detail) if isinstance(detail, list) else detail}")
    total = len(pairs)
    print(f"replayed {total} merges of {repo}:")
    print(f"  clean for both, equal trees:      {counts['equal']}")
    print(f"  clean for both, different trees:  {counts['different']}"
          f" (+{counts['different (renames)']} explained by renames)")
    print(f"  clean only for us:                {counts['only ours']}"
          f" (+{counts['only ours (renames)']} where git conflicts on renames)")
    print(f"  clean only for git:               {counts['only git (renames)']} renames,"
          f" {counts['only git']} other")
    print(f"  conflicted for both:              {counts['neither']}")
    if counts["not merged by us"]:
        print(f"  not merged by us:                 {counts['not merged by us']}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
