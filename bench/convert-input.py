#!/usr/bin/env python3
"""Writes a text file of about the given size in megabytes to standard output,
every line ended by carriage return and line feed, in one of these shapes:

  mixed      lines of 0 to 110 characters, mostly prose, some with tabs,
             parentheses and backslashes, a form feed now and then (the default)
  short      prose lines of 0 to 14 words
  marked     lines of 0 to 14 words drawn from ten words, of which three
             hold a parenthesis, a backslash or a tab (source code, prose
             with markup: most lines have a byte to escape or expand)
  escapes    lines of 0 to 110 bytes that are all backslashes and parentheses
  tabs       lines of 0 to 110 tabs
  empty      empty lines
  escapes:N  lines of 240 bytes of prose, N of them (0 to 240) parentheses and
             backslashes spread evenly over the line
  oneline    one line of mixed text as long as the whole file, with no line
             end (a file whose line ends the reader does not know)

  convert-input.py MEGABYTES [SHAPE]

The same arguments always give the same bytes."""
import random
import sys

megabytes = float(sys.argv[1]) if len(sys.argv) > 1 else 50
shape = sys.argv[2] if len(sys.argv) > 2 else "mixed"
target = int(megabytes * 1024 * 1024)
rng = random.Random(1)
words = ("the quick brown fox jumps over a lazy dog while printers warm up and "
         "pages of Courier text scroll past in columns of seventy five lines").split()
extras = ["\t", "(note)", "C:\\DOCS\\A.TXT", "x = f(y)", "\t\t"]


def mixed_line():
    length = rng.randint(0, 110)
    line = []
    while sum(len(w) + 1 for w in line) < length:
        line.append(rng.choice(words) if rng.random() > 0.05 else rng.choice(extras))
    text = " ".join(line)[:length]
    if rng.random() < 0.002:
        text += "\f"
    return text


def short_line():
    return " ".join(rng.choice(words) for _ in range(rng.randint(0, 14)))


marked_words = ["the", "quick", "brown", "fox", "jumps", "over", "lazy", "f(x)", "C:\\DOS", "\tdog"]


def marked_line():
    return " ".join(rng.choice(marked_words) for _ in range(rng.randint(0, 14)))


def escapes_line():
    return "".join(rng.choice("\\()") for _ in range(rng.randint(0, 110)))


def tabs_line():
    return "\t" * rng.randint(0, 110)


def escapes_per_line(count):
    width = 240
    if not 0 <= count <= width:
        sys.exit(f"escapes:N takes N from 0 to {width}")

    def line():
        prose = []
        while sum(len(w) + 1 for w in prose) <= width:
            prose.append(rng.choice(words))
        text = list(" ".join(prose)[:width])
        # Every width / count bytes from a random start, so that the escapes
        # are spread over the line and stand elsewhere in every line.
        start = rng.randrange(width)
        for i in range(count):
            text[(start + i * width // count) % width] = rng.choice("\\()")
        return "".join(text)
    return line


makers = {"mixed": mixed_line, "short": short_line, "marked": marked_line, "escapes": escapes_line, "tabs": tabs_line,
          "empty": lambda: ""}
if shape.startswith("escapes:"):
    make_line = escapes_per_line(int(shape.split(":", 1)[1]))
elif shape == "oneline":
    make_line = mixed_line
elif shape in makers:
    make_line = makers[shape]
else:
    sys.exit(f"unknown shape {shape!r}")

if shape == "oneline":
    # The mixed lines joined by blanks instead of line ends.
    make_line = makers["mixed"]
    block = []
    size = 0
    while size < 4 * 1024 * 1024:
        encoded = (make_line().replace("\f", " ") + " ").encode("ascii")
        block.append(encoded)
        size += len(encoded)
    chunk = b"".join(block)
    out = sys.stdout.buffer
    written = 0
    while written < target:
        piece = chunk[: target - written]
        out.write(piece)
        written += len(piece)
    sys.exit(0)

# A block of lines built once and repeated keeps generation fast; it is large
# enough that the converter cannot gain from any short repetition.
block = []
size = 0
while size < 4 * 1024 * 1024:
    encoded = (make_line() + "\r\n").encode("ascii")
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
