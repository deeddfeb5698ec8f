#!/usr/bin/env python3
"""The conversion of filter.tmp as a user might write it in Python:
convert.py IN OUT reads IN and writes the converted bytes to OUT."""
import sys

BLANKS = b" \t\n\v\f\r"


def convert(data):
    if not data.strip(BLANKS):
        return b""
    for word in (b"Tenant", b"Landlord", b"Location"):
        data = data.replace(word, b"")
    data = data.replace(b"\t", b":")
    lines = [line for line in data.split(b"\0", 1)[0].split(b"\n") if line]
    names, values = [], []
    for number, line in enumerate(lines):
        if line.find(b":") < 1:
            continue
        pieces = line.split(b":")
        separator = b"," if number else b""
        names.append(separator + b'"' + pieces[0].strip(BLANKS) + b'"')
        values.append(separator + b'"' + pieces[1].strip(BLANKS) + b'"')
    return b"".join(names) + b"\n" + b"".join(values) + b"\n"


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    with open(sys.argv[2], "wb") as f:
        f.write(convert(data))


if __name__ == "__main__":
    main()
