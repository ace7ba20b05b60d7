#!/usr/bin/env python3
"""Build a merge-heavy Git history for replaying merges.

    bench/merge_history.py DEST [--merges N] [--branches N] [--seed S]

Several branches make overlapping changes to the same files and merge each
other round by round, criss-cross merges included: line edits in shared hot
regions (some identical on two branches), files added at the same path on
two branches, deletions, renames into other folders, binary files, CRLF
files, files without a final line feed, executable bits switched, symbolic
links retargeted, and files turned into folders and back.

Every merge commit is git's own merge of the two tips (`git merge-tree
--write-tree`); where git reports conflicts, a conflicted text file keeps
both sides' lines (ours' then theirs' in each conflict, as a union merge),
any other conflicted path is settled in favour of the branch merged into
(its entry, or no entry), and when that leaves a file where a folder is
needed the merge keeps that branch's tree (as `git merge -s ours`). A round's merges are independent of
each other (they merge the tips as the round found them), so one `git
merge-tree --stdin` answers them all; one `git fast-import` writes every
commit and one `git cat-file --batch` reads back the merged trees and blobs:
400 merges take well under a minute. The same
arguments always give the same commit ids. DEST must not exist; the
repository is left without a checkout, its branches named main, b1, b2...
"""

import argparse
import hashlib
import os
import random
import subprocess
import sys

REGULAR, EXECUTABLE, LINK = "100644", "100755", "120000"
AUTHOR = b"A U Thor <author@example.com>"


def blob_id(data):
    return hashlib.sha1(b"blob %d\0" % len(data) + data).hexdigest()


class Git:
    """The three long-running git processes and the objects read back."""

    def __init__(self, repo):
        self.repo = repo
        self.importer = subprocess.Popen(
            ["git", "-C", repo, "-c", "fastimport.unpackLimit=1000000", "fast-import", "--quiet", "--done"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.reader = subprocess.Popen(
            ["git", "-C", repo, "cat-file", "--batch"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.blobs = {}   # id -> bytes
        self.trees = {}   # id -> {path: (mode, id)}, flattened

    def send(self, data):
        self.importer.stdin.write(data)

    def sync(self, tag):
        """Writes everything imported so far to disk and waits for it."""
        self.send(b"checkpoint\nprogress %s\n" % tag.encode())
        self.importer.stdin.flush()
        want = b"progress %s\n" % tag.encode()
        while (line := self.importer.stdout.readline()) != want:
            if not line:
                sys.exit("git fast-import stopped")

    def mark_id(self, mark):
        self.send(b"get-mark :%d\n" % mark)
        self.importer.stdin.flush()
        return self.importer.stdout.readline().strip().decode()

    def merge(self, pairs):
        """(clean, tree id, conflicted paths) of git's merge of each pair of
        commits; one process for all, as it answers only at the end."""
        text = "".join(f"{ours} {theirs}\n" for ours, theirs in pairs)
        out = subprocess.run(
            ["git", "-C", self.repo, "merge-tree", "--write-tree", "--stdin", "-z",
             "--name-only", "--no-messages"],
            input=text.encode(), stdout=subprocess.PIPE, check=True).stdout.decode()
        results, fields = [], out.split("\0")
        at = 0
        for _ in pairs:
            end = fields.index("", at + 2)
            results.append((fields[at] == "1", fields[at + 1], set(fields[at + 2:end])))
            at = end + 1
        return results

    def read(self, oid):
        self.reader.stdin.write(oid.encode() + b"\n")
        self.reader.stdin.flush()
        header = self.reader.stdout.readline().split()
        if len(header) != 3:
            sys.exit(f"cannot read {oid}")
        data = self.reader.stdout.read(int(header[2]))
        self.reader.stdout.read(1)
        return data

    def blob(self, oid):
        if oid not in self.blobs:
            self.blobs[oid] = self.read(oid)
        return self.blobs[oid]

    def flat_tree(self, oid):
        if oid in self.trees:
            return self.trees[oid]
        data, flat, at = self.read(oid), {}, 0
        while at < len(data):
            space = data.index(b" ", at)
            nul = data.index(b"\0", space)
            mode = data[at:space].decode().rjust(6, "0")
            name = data[space + 1:nul].decode()
            entry = data[nul + 1:nul + 21].hex()
            at = nul + 21
            if mode == "040000":
                for path, sub in self.flat_tree(entry).items():
                    flat[name + "/" + path] = sub
            else:
                flat[name] = (mode, entry)
        self.trees[oid] = flat
        return flat

    def close(self):
        self.send(b"done\n")
        self.importer.stdin.close()
        self.reader.stdin.close()
        for process in (self.importer, self.reader):
            if process.wait() != 0:
                sys.exit(f"{process.args[3]} failed")


class Branch:
    def __init__(self, name, files, mark, ancestry):
        self.name = name
        self.files = dict(files)  # path -> (mode, blob id)
        self.mark = mark          # fast-import mark of the tip
        self.ancestry = ancestry  # bit set of the tip's ancestors, itself included


class HistoryMaker:
    def __init__(self, repo, seed, branch_count):
        self.git = Git(repo)
        self.random = random.Random(seed)
        self.branch_count = branch_count
        self.marks = 0
        self.time = 1_700_000_000
        self.counter = 0
        self.merges = 0

    # ---- contents -------------------------------------------------------

    def store(self, data):
        oid = blob_id(data)
        self.git.blobs[oid] = data
        return oid

    def text(self, name, lines, crlf=False, final_newline=True):
        eol = "\r\n" if crlf else "\n"
        body = eol.join(f"{name} line {i}" for i in range(lines))
        return (body + (eol if final_newline else "")).encode()

    def initial_files(self):
        files = {}
        folders = ["src", "src/util", "lib", "docs", "docs/guide"]
        for i in range(30):
            path = f"{folders[i % len(folders)]}/file{i}.txt"
            files[path] = (REGULAR, self.store(self.text(path, 80, final_newline=i % 10 != 9)))
        for i in range(6):
            path = f"win/dos{i}.txt"
            files[path] = (REGULAR, self.store(self.text(path, 60, crlf=True)))
        for i in range(5):
            path = f"assets/image{i}.bin"
            files[path] = (REGULAR, self.store(bytes(self.random.randrange(256) for _ in range(300))))
        for i in range(3):
            path = f"tools/run{i}.sh"
            files[path] = (EXECUTABLE, self.store(b"#!/bin/sh\n" + self.text(path, 40)))
        files["links/latest"] = (LINK, self.store(b"../src/file0.txt"))
        files["links/guide"] = (LINK, self.store(b"../docs/guide"))
        files["README"] = (REGULAR, self.store(self.text("README", 60)))
        return files

    # ---- edits on one branch ----------------------------------------------

    @staticmethod
    def blocks_file(files, path):
        """Whether `path` cannot be a file: a parent is a file or it is a folder."""
        parts = path.split("/")
        for i in range(1, len(parts)):
            if "/".join(parts[:i]) in files:
                return True
        return any(other.startswith(path + "/") for other in files)

    def is_text(self, entry):
        return entry[0] != LINK and b"\0" not in self.git.blob(entry[1])

    def edit(self, files):
        """Makes one random change to `files`, answering a short description."""
        r = self.random
        paths = sorted(files)
        texts = [p for p in paths if self.is_text(files[p])]
        hot = [p for p in texts if p.endswith(("file0.txt", "file1.txt", "file2.txt", "dos0.txt",
                                               "README", "run0.sh"))]
        kind = r.choices(
            ["lines", "fix", "add", "delete", "rename", "chmod", "binary", "link", "to_folder",
             "to_file", "final_newline"],
            weights=[50, 8, 8, 4, 5, 5, 3, 3, 2, 2, 3])[0]
        if len(paths) < 25:
            kind = "add"
        if kind in ("lines", "fix") and texts:
            path = r.choice(hot) if hot and r.random() < 0.25 else r.choice(texts)
            self.edit_lines(files, path, kind == "fix")
        elif kind == "add":
            self.counter += 1
            path = f"new/n{r.randrange(40)}.txt"
            if self.blocks_file(files, path) or path in files:
                return
            # Two branches adding the same path often add the same content.
            content = f"new file {path}\n" if r.random() < 0.5 else f"new {self.counter}\n"
            files[path] = (REGULAR, self.store(content.encode()))
        elif kind == "delete":
            del files[r.choice(paths)]
        elif kind == "rename":
            old = r.choice(paths)
            folder = r.choice(["src", "lib", "moved", "docs/guide", "src/util"])
            new = f"{folder}/{os.path.basename(old)}"
            if r.random() < 0.3:
                new = f"{os.path.dirname(old) or 'top'}/renamed{self.counter}.txt"
                self.counter += 1
            if new == old or new in files or self.blocks_file({p: 0 for p in files if p != old}, new):
                return
            files[new] = files.pop(old)
            if r.random() < 0.3 and self.is_text(files[new]):
                self.edit_lines(files, new, False)
        elif kind == "chmod":
            path = r.choice(texts or paths)
            mode, oid = files[path]
            if mode != LINK:
                files[path] = (EXECUTABLE if mode == REGULAR else REGULAR, oid)
        elif kind == "binary":
            binaries = [p for p in paths if p.endswith(".bin")]
            if not binaries:
                return
            path = r.choice(binaries)
            data = bytearray(self.git.blob(files[path][1]))
            for _ in range(3):
                data[r.randrange(len(data))] = r.randrange(256)
            data[0] = 0
            files[path] = (files[path][0], self.store(bytes(data)))
        elif kind == "link":
            targets = ["../src/file0.txt", "../README", "../lib", f"../missing{r.randrange(3)}"]
            path = r.choice(["links/latest", "links/guide", "links/other"])
            if path in files and files[path][0] != LINK or self.blocks_file(files, path):
                return
            files[path] = (LINK, self.store(r.choice(targets).encode()))
        elif kind == "to_folder":
            path = r.choice([p for p in texts if "part" not in p] or texts)
            entry = files.pop(path)
            files[path + "/part0.txt"] = entry
            files[path + "/part1.txt"] = (REGULAR, self.store(f"part of {path}\n".encode()))
        elif kind == "to_file":
            folders = sorted({p.rsplit("/", 1)[0] for p in paths if "/" in p})
            small = [f for f in folders if sum(p.startswith(f + "/") for p in paths) <= 3]
            if not small:
                return
            folder = r.choice(small)
            for p in [p for p in paths if p.startswith(folder + "/")]:
                del files[p]
            files[folder] = (REGULAR, self.store(f"{folder} is a file now\n".encode()))
        elif kind == "final_newline" and texts:
            path = r.choice(texts)
            data = self.git.blob(files[path][1])
            data = data.rstrip(b"\r\n") if data.endswith(b"\n") else data + b"\n"
            files[path] = (files[path][0], self.store(data))

    def edit_lines(self, files, path, shared_fix):
        r = self.random
        mode, oid = files[path]
        data = self.git.blob(oid)
        eol = b"\r\n" if b"\r\n" in data else b"\n"
        final = data.endswith(b"\n")
        lines = data.split(eol)
        if final:
            lines.pop()
        # Some edits go to a few hot spots so that branches touch the same
        # regions; a shared fix is the same change on every branch.
        spot = r.choice([3, 12, 20, 30]) if r.random() < 0.1 else r.randrange(max(1, len(lines)))
        at = max(0, min(len(lines) - 1, spot)) if lines else 0
        if shared_fix:
            if lines:
                lines[at] = b"fixed line %d" % at
        else:
            self.counter += 1
            change = r.randrange(4)
            if change == 0 or not lines:
                lines.insert(at, b"added %d" % self.counter)
            elif change == 1:
                del lines[at:at + 1 + r.randrange(2)]
            elif change == 2:
                lines[at] = b"changed %d" % self.counter
            else:
                lines[at:at + 2] = [b"rewritten %d a" % self.counter, b"rewritten %d b" % self.counter]
        text = eol.join(lines) + (eol if final and lines else b"")
        files[path] = (mode, self.store(text))

    # ---- commits ------------------------------------------------------------

    def commit(self, branch, message, files, merge=None):
        """Writes a commit of `files` on `branch`; with `merge`, a merge commit."""
        self.marks += 1
        self.time += 60
        out = [b"commit refs/heads/%s\nmark :%d\n" % (branch.name.encode(), self.marks)]
        for who in (b"author", b"committer"):
            out.append(b"%s %s %d +0000\n" % (who, AUTHOR, self.time))
        out.append(b"data %d\n%s\n" % (len(message), message.encode()))
        if branch.mark:
            out.append(b"from :%d\n" % branch.mark)
        if merge:
            out.append(b"merge :%d\n" % merge.mark)
        for path in sorted(branch.files):
            if path not in files:
                out.append(b"D %s\n" % path.encode())
        for path, (mode, oid) in sorted(files.items()):
            if branch.files.get(path) != (mode, oid):
                data = self.git.blob(oid)
                out.append(b"M %s inline %s\ndata %d\n%s\n" % (
                    mode.encode(), path.encode(), len(data), data))
        self.git.send(b"".join(out))
        branch.files = files
        branch.mark = self.marks
        branch.ancestry |= (1 << self.marks) | (merge.ancestry if merge else 0)

    @staticmethod
    def union(text):
        """Conflicted text with every conflict settled as ours' lines followed
        by theirs' (base lines dropped), or None when the markers are not
        plain."""
        out, part = [], None
        for line in text.splitlines(keepends=True):
            bare = line.rstrip(b"\r\n")
            if bare.startswith(b"<<<<<<< ") and part is None:
                part = "ours"
            elif bare.startswith(b"||||||| ") and part == "ours":
                part = "base"
            elif bare == b"=======" and part in ("ours", "base"):
                part = "theirs"
            elif bare.startswith(b">>>>>>> ") and part == "theirs":
                part = None
            elif part != "base":
                out.append(line)
        return b"".join(out) if part is None else None

    def settle(self, ours, theirs, clean, tree, conflicted):
        """The merge commit's files: git's result, each conflicted text file
        settled by keeping both sides' lines, any other conflicted path as
        ours has it."""
        gits = self.git.flat_tree(tree)
        merged = dict(gits)
        if clean:
            return merged
        # Paths git made up to show a conflict (such as "a~main") go.
        for path in [p for p in merged if "~" in p and p not in ours.files]:
            del merged[path]
        for path in conflicted:
            merged.pop(path, None)
            entry = gits.get(path)
            if entry and path in ours.files and path in theirs.files and entry[0] != LINK \
                    and self.is_text(ours.files[path]) and self.is_text(theirs.files[path]):
                settled = self.union(self.git.blob(entry[1]))
                if settled is not None:
                    merged[path] = (entry[0], self.store(settled))
                    continue
            if path in ours.files:
                merged[path] = ours.files[path]
        paths = sorted(merged)
        for i in range(len(paths) - 1):
            if paths[i + 1].startswith(paths[i] + "/"):
                return dict(ours.files)
        return merged

    def make(self, merge_count):
        root = Branch("main", {}, None, 0)
        self.commit(root, "root", self.initial_files())
        branches = [root] + [Branch(f"b{i}", root.files, root.mark, root.ancestry)
                             for i in range(1, self.branch_count)]
        for branch in branches[1:]:
            self.git.send(b"reset refs/heads/%s\nfrom :%d\n" % (branch.name.encode(), root.mark))
        rounds = 0
        while self.merges < merge_count:
            rounds += 1
            for branch in branches:
                if self.random.random() < 0.5:
                    continue
                for c in range(1 + self.random.randrange(2)):
                    files = dict(branch.files)
                    for _ in range(1 + self.random.randrange(2)):
                        self.edit(files)
                    self.commit(branch, f"{branch.name} round {rounds} commit {c}", files)
            self.merge_round(branches)
        self.git.close()
        return rounds

    def merge_round(self, branches):
        """Merges pairs of the round's tips; a pair and its reverse is a criss-cross."""
        self.git.sync(f"round{self.marks}")
        r = self.random
        pairs = []
        into_used = set()
        for _ in range(2 + r.randrange(4)):
            into, source = r.sample(branches, 2)
            if into.name in into_used:
                continue
            pairs.append((into, source))
            into_used.add(into.name)
            if r.random() < 0.35 and source.name not in into_used:
                pairs.append((source, into))
                into_used.add(source.name)
        tips = {b.name: Branch(b.name, b.files, b.mark, b.ancestry) for b in branches}
        # Only real merges: neither tip contains the other.
        pairs = [(into, tips[source.name]) for into, source in pairs
                 if not (into.ancestry >> source.mark & 1 or source.ancestry >> into.mark & 1)]
        results = self.git.merge([(self.git.mark_id(into.mark), self.git.mark_id(theirs.mark))
                                  for into, theirs in pairs])
        plans = [(into, theirs, self.settle(tips[into.name], theirs, *result))
                 for (into, theirs), result in zip(pairs, results)]
        for into, theirs, files in plans:
            self.commit(into, f"Merge {theirs.name} into {into.name}", files, merge=theirs)
            self.merges += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("dest")
    parser.add_argument("--merges", type=int, default=400)
    parser.add_argument("--branches", type=int, default=8)
    parser.add_argument("--seed", type=int, default=23)
    args = parser.parse_args()
    if os.path.exists(args.dest):
        sys.exit(f"{args.dest} exists")
    subprocess.run(["git", "init", "-q", "-b", "main", args.dest], check=True)
    maker = HistoryMaker(args.dest, args.seed, max(2, args.branches))
    rounds = maker.make(args.merges)
    # What git merge-tree wrote for the conflicted merges is left unreferenced.
    subprocess.run(["git", "-C", args.dest, "repack", "-adq"], check=True)
    subprocess.run(["git", "-C", args.dest, "prune", "--expire=now"], check=True)
    print(f"{args.dest}: {maker.merges} merges in {rounds} rounds, {maker.marks} commits",
          file=sys.stderr)


if __name__ == "__main__":
    main()
