#!/usr/bin/env python3
"""Prints the line and function coverage per folder of a gcovr JSON report, then the functions never run.

The folders are those of layers.txt; a file belongs to the longest of them its path starts with.
Usage: coverage_report.py build-cov/coverage.json
"""
import json
import os
import sys


def layer_folders(root):
    folders = []
    with open(os.path.join(root, "layers.txt"), encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                folders.extend(line.split())
    return folders


def folder_of(path, folders):
    best = None
    for folder in folders:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


SHORT_NAMES = [
    ("std::__cxx11::basic_string<wchar_t, std::char_traits<wchar_t>, std::allocator<wchar_t> >", "std::wstring"),
    ("std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >", "std::string"),
    ("[abi:cxx11]", ""),
]


def short_name(name):
    for long_form, short_form in SHORT_NAMES:
        name = name.replace(long_form, short_form)
    return name


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folders = layer_folders(root)
    with open(sys.argv[1], encoding="utf-8") as f:
        report = json.load(f)

    totals = {folder: [0, 0, 0, 0] for folder in folders}  # lines run, lines, functions run, functions
    never = []
    for entry in report["files"]:
        path = entry["file"]
        folder = folder_of(path, folders)
        if folder is None:
            continue
        counts = totals[folder]
        for line in entry["lines"]:
            if line.get("gcovr/noncode") or line.get("gcovr/excluded"):
                continue
            counts[1] += 1
            counts[0] += line["count"] > 0
        # A function inlined into several programs is listed once per name and line.
        functions = {}
        for function in entry.get("functions", []):
            key = (function["name"], function["lineno"])
            functions[key] = functions.get(key, 0) + function["execution_count"]
        for (name, lineno), count in functions.items():
            counts[3] += 1
            counts[2] += count > 0
            if count == 0:
                never.append((path, lineno, name))

    def percent(done, total):
        return "%6.1f %%" % (100.0 * done / total) if total else "     -  "

    print("%-16s %12s %10s %12s %10s" % ("folder", "lines", "", "functions", ""))
    sums = [0, 0, 0, 0]
    for folder in folders:
        counts = totals[folder]
        if not counts[1]:
            continue
        sums = [a + b for a, b in zip(sums, counts)]
        print("%-16s %5d/%-6d %s %5d/%-6d %s" % (folder, counts[0], counts[1], percent(counts[0], counts[1]),
                                                  counts[2], counts[3], percent(counts[2], counts[3])))
    print("%-16s %5d/%-6d %s %5d/%-6d %s" % ("all", sums[0], sums[1], percent(sums[0], sums[1]),
                                              sums[2], sums[3], percent(sums[2], sums[3])))
    print()
    print("Functions never run (%d):" % len(never))
    for path, lineno, name in sorted(never):
        print("  %s:%d  %s" % (path, lineno, short_name(name)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
