#!/usr/bin/env python3
"""Sort `cat-file --batch` or `--batch-check` output by object id.

    sort_batch.py [--check] < batch-output > sorted-output

git prints --batch-all-objects in id order, veltrin-git in pack order; the
sorted forms of the two must be byte-for-byte equal. With --check every
record is one header line; otherwise each header "<id> <type> <size>" is
followed by <size> content bytes and a line feed. "<name> missing" lines
are records of one line either way.
"""
import sys

def records(data, contents):
    i = 0
    while i < len(data):
        eol = data.index(b"\n", i)
        header = data[i:eol]
        parts = header.split(b" ")
        if contents and len(parts) == 3 and parts[1] != b"missing":
            size = int(parts[2])
            end = eol + 1 + size
            if data[end:end + 1] != b"\n":
                sys.exit("sort_batch: content of %s not followed by a line feed" % parts[0].decode())
            yield parts[0], data[i:end + 1]
            i = end + 1
        else:
            yield parts[0], data[i:eol + 1]
            i = eol + 1

def main():
    contents = "--check" not in sys.argv[1:]
    data = sys.stdin.buffer.read()
    out = sys.stdout.buffer
    for _, record in sorted(records(data, contents), key=lambda r: r[0]):
        out.write(record)

if __name__ == "__main__":
    main()
