#!/usr/bin/env python3
"""Checks that every product header compiles on its own.

Each header of the folders in layers.txt is compiled alone (-fsyntax-only) as the
only include of an otherwise empty C++17 file, with the repository root as the
include root. The compiler is $CXX, or c++. Prints the compiler's report of each
header that does not stand alone and exits with 1 when there is one.

Usage: check_headers.py [-j JOBS]
"""

import argparse
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

ROOT = check_layers.ROOT


def freetype_flags():
    try:
        out = subprocess.run(["pkg-config", "--cflags", "freetype2"], capture_output=True,
                             text=True, check=True).stdout
        return shlex.split(out)
    except (OSError, subprocess.CalledProcessError):
        return ["-I/usr/include/freetype2"]


def product_headers(layers):
    for rel in check_layers.source_files():
        if rel.startswith("tests/") or check_layers.folder_of(rel, layers) is None:
            continue
        ext = os.path.splitext(rel)[1]
        if ext in (".h", ".hpp") or not ext:
            yield rel


def compile_alone(command, header):
    result = subprocess.run(command, input='#include "%s"\n' % header, capture_output=True,
                            text=True, cwd=ROOT)
    return header, result.returncode, result.stdout + result.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()

    layers = check_layers.read_layers(os.path.join(ROOT, "layers.txt"))
    compiler = shlex.split(os.environ.get("CXX") or "c++")
    command = compiler + ["-std=c++17", "-fsyntax-only", "-x", "c++", "-I", ROOT] \
        + freetype_flags() + ["-"]
    headers = sorted(product_headers(layers))
    failed = []
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for header, code, output in pool.map(lambda h: compile_alone(command, h), headers):
            if code != 0:
                failed.append(header)
                print("%s: does not compile on its own" % header)
                print(output.rstrip())
    if failed:
        print("Header check: %d of %d headers do not compile on their own." % (len(failed), len(headers)))
        return 1
    print("Header check: all %d headers compile on their own." % len(headers))
    return 0


if __name__ == "__main__":
    sys.exit(main())
