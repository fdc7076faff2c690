#!/usr/bin/env python3
"""Writes a text file of about the given size in megabytes to standard output:
lines of 0 to 110 characters ended by carriage return and line feed, mostly
prose, some with tabs, parentheses and backslashes, a form feed now and then.
The same arguments always give the same bytes."""
import random
import sys

megabytes = float(sys.argv[1]) if len(sys.argv) > 1 else 50
target = int(megabytes * 1024 * 1024)
rng = random.Random(1)
words = ("the quick brown fox jumps over a lazy dog while printers warm up and "
         "pages of Courier text scroll past in columns of seventy five lines").split()
extras = ["\t", "(note)", "C:\\DOCS\\A.TXT", "x = f(y)", "\t\t"]

# A block of lines built once and repeated keeps generation fast; it is large
# enough that the converter cannot gain from any short repetition.
block = []
size = 0
while size < 4 * 1024 * 1024:
    length = rng.randint(0, 110)
    line = []
    while sum(len(w) + 1 for w in line) < length:
        line.append(rng.choice(words) if rng.random() > 0.05 else rng.choice(extras))
    text = " ".join(line)[:length]
    if rng.random() < 0.002:
        text += "\f"
    encoded = (text + "\r\n").encode("ascii")
    block.append(encoded)
    size += len(encoded)
chunk = b"".join(block)
out = sys.stdout.buffer
written = 0
while written + len(chunk) <= target:
    out.write(chunk)
    written += len(chunk)
rest = target - written
cut = chunk.rfind(b"\r\n", 0, rest)
out.write(chunk[: cut + 2] if cut >= 0 else b"")
