#!/usr/bin/env python3
"""Appends a restructuring to a benchmark repository's "main" branch.

    append_move.py REPO [--folders N] [--after N] [--edit-every N]

One commit moves the first N top-level folders under "src/" (every
--edit-every-th moved file also gets a new first line), then --after commits
edit moved files: the first moved file in every fourth commit (its blame
reaches back through the move), others in turn. Prints the blamed file's
new path. Deterministic: the same repository and arguments give the same
commits. Uses only the installed git (fast-import, cat-file).
"""
import argparse
import subprocess


def git(repo, *args, data=None):
    return subprocess.run(["git", "-C", repo, *args], input=data, check=True,
                          capture_output=True).stdout


def blob(content):
    return b"data %d\n%s\n" % (len(content), content)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("repo")
    parser.add_argument("--folders", type=int, default=10)
    parser.add_argument("--after", type=int, default=2000)
    parser.add_argument("--edit-every", type=int, default=10)
    args = parser.parse_args()
    repo = args.repo

    folders = git(repo, "ls-tree", "--name-only", "main").decode().split()
    folders = [f for f in folders if git(repo, "cat-file", "-t", "main:" + f).strip() == b"tree"]
    moved = folders[: args.folders]
    files = git(repo, "ls-tree", "-r", "--name-only", "main", "--", *moved).decode().split("\n")
    files = [f for f in files if f]
    edited = files[:: args.edit_every]
    touched = files[:64]
    wanted = sorted(set(edited) | set(touched))
    batch = git(repo, "cat-file", "--batch",
                data="".join("main:%s\n" % f for f in wanted).encode())
    contents, pos = {}, 0
    for name in wanted:
        header_end = batch.index(b"\n", pos)
        size = int(batch[pos:header_end].split()[2])
        contents[name] = batch[header_end + 1: header_end + 1 + size]
        pos = header_end + 1 + size + 1

    time = int(git(repo, "log", "-1", "--format=%ct", "main").strip())
    stream = bytearray()

    def commit(message, body):
        nonlocal time
        time += 60
        stream.extend(b"commit refs/heads/main\n")
        stream.extend(b"committer Bench <bench@example.com> %d +0000\n" % time)
        stream.extend(blob(message.encode()))
        stream.extend(body)
        stream.extend(b"\n")

    body = bytearray(b"from refs/heads/main^0\n")
    for folder in moved:
        body.extend(b"R %s src/%s\n" % (folder.encode(), folder.encode()))
    for name in edited:
        contents[name] = b"// moved into src/\n" + contents[name]
        body.extend(b"M 100644 inline src/%s\n" % name.encode())
        body.extend(blob(contents[name]))
    commit("Move %d folders into src/" % len(moved), body)

    for k in range(args.after):
        name = touched[0] if k % 4 == 0 else touched[1 + k % (len(touched) - 1)]
        lines = contents[name].split(b"\n")
        at = (k * 13) % max(1, len(lines) - 1)
        lines[at] = b"edited after the move, commit %d" % k
        contents[name] = b"\n".join(lines)
        body = b"M 100644 inline src/%s\n%s" % (name.encode(), blob(contents[name]))
        commit("Edit %s" % name, body)

    git(repo, "fast-import", "--quiet", data=bytes(stream))
    print("src/" + touched[0])


if __name__ == "__main__":
    main()
