#!/usr/bin/env python3
"""Keeps only the sections of a "tree.log" written right after parsing.

A compiler that generates code writes further sections for each routine
(after the first pass, right before code generation); the tests of what the
parser builds read only the first kind, so that they hold for every
compiler.  `--section TITLE` keeps the sections of another title instead
(the tests of the optimisers read the trees "right before code
generation").  The file is rewritten in place.
"""
import argparse

STARS = '*' * 79


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--section', default='after parsing')
    parser.add_argument('path')
    args = parser.parse_args()
    path = args.path
    with open(path, encoding='latin-1') as f:
        lines = f.read().split('\n')
    out = []
    keep = True
    i = 0
    while i < len(lines):
        # A section header: stars, its title, the routine, stars again.
        if lines[i] == STARS and i + 3 < len(lines) and lines[i + 3] == STARS:
            keep = lines[i + 1] == args.section
            if keep:
                out.extend(lines[i:i + 4])
            i += 4
            continue
        if keep:
            out.append(lines[i])
        i += 1
    with open(path, 'w', encoding='latin-1') as f:
        f.write('\n'.join(out))


if __name__ == '__main__':
    main()
