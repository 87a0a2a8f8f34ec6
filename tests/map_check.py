# The map and the head comments cover the compiler's sources: every folder of
# compiler/ has its line in the folder table of docs/architecture.md (and
# every line there names a folder that exists), and every file of compiler/
# opens with a comment saying what it holds.
#
#   python3 tests/map_check.py SOURCE_ROOT
import os
import re
import sys

# The comment that opens a file, by the file's suffix.
COMMENT_STARTS = {'.h': '//', '.cpp': '//', '.def': '//', '.inc': '//', '.dat': '#', '.s': '#'}


def folder_table(map_path):
    """The folders the map's folder table names, without their trailing slash."""
    folders, in_table = set(), False
    with open(map_path, encoding='utf-8') as text:
        for line in text:
            if line.startswith('## '):
                in_table = line.strip() == '## Folders'
                continue
            found = re.match(r'\| `([^`]+)/` \|', line) if in_table else None
            if found:
                folders.add(found.group(1))
    return folders


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    compiler = os.path.join(root, 'compiler')
    mapped = folder_table(os.path.join(root, 'docs', 'architecture.md'))
    errors = []
    for folder, dirs, files in os.walk(compiler):
        dirs.sort()
        rel = os.path.relpath(folder, compiler)
        if rel != '.' and rel not in mapped:
            errors.append('compiler/%s/ has no line in the folder table of docs/architecture.md' % rel)
        mapped.discard(rel)
        for name in sorted(files):
            start = COMMENT_STARTS.get(os.path.splitext(name)[1])
            if start is None:
                continue
            with open(os.path.join(folder, name), encoding='utf-8', errors='replace') as text:
                first = text.readline()
            if not first.startswith(start):
                errors.append('compiler/%s does not open with a comment saying what it holds'
                              % os.path.normpath(os.path.join(rel, name)))
    for rel in sorted(mapped):
        errors.append('docs/architecture.md names compiler/%s/, which does not exist' % rel)
    for error in errors:
        print('map_check: ' + error, file=sys.stderr)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
