#!/usr/bin/env python3
"""Checks every #include of the sources against the layer order of layers.txt.

A source file may include headers of its own layer and of the layers below it
(the lines above it in layers.txt); folders on one line may include each other.
Tests in tests/<folder>/ follow the rule of <folder> and may also use the shared
helpers of tests/common/; no other test folder holds headers. Benchmarks, fuzz
targets and the helpers themselves may use every layer.

Prints each offending include as file:line and exits with 1 when there is one.
"""

import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir))
SOURCE_EXTS = {".h", ".hpp", ".cpp", ".cc", ".inl"}
SKIP_DIRS = {".git", ".cache", "content"}
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def read_layers(path):
    """Returns {folder: layer index} from the layer file, lowest layer 0."""
    layers = {}
    index = 0
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            for folder in line.split():
                layers[folder.strip("/")] = index
            index += 1
    return layers


def folder_of(rel, layers):
    """The longest layer folder that holds the repository path rel, or None."""
    best = None
    for folder in layers:
        if rel == folder or rel.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def is_source(path):
    ext = os.path.splitext(path)[1]
    if ext in SOURCE_EXTS:
        return True
    if ext or not os.path.isfile(path):
        return False
    # Extension-less headers such as QVLib/Map2D.
    with open(path, encoding="utf-8", errors="replace") as f:
        return "#pragma once" in f.read(4096)


def source_files():
    for dirpath, dirnames, filenames in os.walk(ROOT):
        rel_dir = os.path.relpath(dirpath, ROOT)
        dirnames[:] = sorted(d for d in dirnames
                             if d not in SKIP_DIRS and not d.startswith("build")
                             and not (rel_dir == "." and d.startswith(".")))
        for name in sorted(filenames):
            full = os.path.join(dirpath, name)
            if name in ("CMakeLists.txt", "README.md"):
                continue
            if is_source(full):
                yield os.path.relpath(full, ROOT).replace(os.sep, "/")


def resolve(rel, quote, target, in_tests):
    """Finds the repository file an include names the way the compiler does:
    beside the including file first (quoted form only), then in the include
    roots. Returns a repository path, or None for a header outside it."""
    candidates = []
    if quote == '"':
        candidates.append(os.path.join(os.path.dirname(rel), target))
    candidates.append(target)
    if in_tests:
        candidates.append(os.path.join("tests", target))
    for cand in candidates:
        norm = os.path.normpath(cand).replace(os.sep, "/")
        if norm.startswith("../"):
            continue
        if os.path.isfile(os.path.join(ROOT, norm)):
            return norm
    return None


class Rule:
    """What one source file may include."""

    def __init__(self, rel, layers):
        self.layers = layers
        self.in_tests = rel.startswith("tests/")
        self.helper = rel.startswith("tests/common/")
        if self.in_tests:
            self.folder = folder_of(rel[len("tests/"):], layers)
        else:
            self.folder = folder_of(rel, layers)
        # Benchmarks, fuzz targets and the shared helpers may use every layer.
        self.top = self.in_tests and (self.helper or self.folder is None)

    def checked(self):
        return self.in_tests or self.folder is not None

    def fault(self, dep):
        """Why including the repository file dep is not allowed, or None."""
        if dep.startswith("tests/"):
            if not self.in_tests:
                return "a product file includes a test file"
            if not dep.startswith("tests/common/"):
                return "test helpers belong in tests/common/"
            return None
        dep_folder = folder_of(dep, self.layers)
        if dep_folder is None:
            return "the header is in no folder of layers.txt"
        if self.top:
            return None
        if self.layers[dep_folder] > self.layers[self.folder]:
            return "%s/ is above %s/ in layers.txt" % (dep_folder, self.folder)
        return None


def main():
    layers = read_layers(os.path.join(ROOT, "layers.txt"))
    faults = 0
    for rel in source_files():
        rule = Rule(rel, layers)
        if not rule.checked():
            print("%s: the file is in no folder of layers.txt" % rel)
            faults += 1
            continue
        with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE_RE.match(line)
                if not m:
                    continue
                quote, target = m.group(1), m.group(2)
                dep = resolve(rel, quote, target, rule.in_tests)
                if dep is None:
                    continue
                why = rule.fault(dep)
                if why:
                    print('%s:%d: #include %s%s%s: %s' % (
                        rel, number, quote, target, '"' if quote == '"' else ">", why))
                    faults += 1
    if faults:
        print("Layer check: %d offending include%s." % (faults, "" if faults == 1 else "s"))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
