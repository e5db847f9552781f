#!/usr/bin/env python3
"""Checks that every file a README names in backquotes exists.

A backquoted text names a file when it is one word of path characters that
holds a slash or ends in an extension some file of the repository has
(".h", ".cpp", ".k", ".ini", ...); "X.h/.cpp" names X.h and X.cpp. Commands,
options, identifiers, numbers, quoted texts, patterns ("<name>", "*", "...")
and benchmark names with their argument ("BM_Name/500") name no file, and a
name ending in "/" names a folder, not a file (a folder named without the
slash passes).

A name is found as a path from the repository root, as a path from the
README's folder, as a path from the folder the game runs from (content/: the
READMEs name its data files as the game does, "Data/game.ini"), or, without a
slash, as the name of exactly one file of the repository (one outside tests/
when tests/ keeps copies, as the fuzz seeds do). A name in a place that
.gitignore leaves out (build trees, the game's saves) is a file that runs
make and is not looked for.

A folder README's layer paragraph (the one that begins "Layer:") must be true
of the folder's sources (below it, but not below a subfolder with a README of
its own): every other folder of layers.txt that they include is named in the
paragraph, as a backquoted folder with its slash ("`engine/`"), before any
"never", "not" or "nothing" of its sentence; and none that they include is
named after one. A paragraph that says the folder may include "every folder"
allows them all.

Prints each name that is not found, and each untrue layer paragraph, as
README:line and exits with 1 when there is one.
"""

import fnmatch
import os
import re
import sys

import check_layers

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir))
# The folder the game runs from: the READMEs name its data files as the game does ("Data/game.ini").
RUN_FOLDER = "content"
SKIP_DIRS = {".git", ".cache"}

SPAN_RE = re.compile(r"`([^`]+)`")
FENCE_RE = re.compile(r"^\s*```")
WORD_RE = re.compile(r"^[A-Za-z0-9_./+-]+$")
BOTH_RE = re.compile(r"^(.+)\.([A-Za-z0-9]+)/\.([A-Za-z0-9]+)$")
PATTERN_MARKS = ("<", ">", "*", "?", "%", "...", "\u2026", "{", "$")
FOLDER_SPAN_RE = re.compile(r"`([A-Za-z0-9_./-]+)/`")
NEGATION_RE = re.compile(r"\b(never|not|nothing)\b")
SENTENCE_END_RE = re.compile(r"(?<=[.;])\s")


def repository_files():
    """Repository paths of every file, and the paths by bare name."""
    files, by_name = set(), {}
    for dirpath, dirnames, filenames in os.walk(ROOT):
        rel_dir = os.path.relpath(dirpath, ROOT).replace(os.sep, "/")
        dirnames[:] = sorted(d for d in dirnames
                             if d not in SKIP_DIRS and not (rel_dir == "." and d.startswith("build")))
        for name in filenames:
            rel = name if rel_dir == "." else rel_dir + "/" + name
            files.add(rel)
            by_name.setdefault(name, []).append(rel)
    return files, by_name


def ignore_patterns():
    """The patterns of the top .gitignore (comments and negations left out)."""
    patterns = []
    try:
        with open(os.path.join(ROOT, ".gitignore"), encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line and not line.startswith(("#", "!")):
                    patterns.append(line)
    except OSError:
        pass
    return patterns


def ignored(path, patterns):
    """Whether the repository path or a folder above it matches a .gitignore pattern."""
    parts = path.split("/")
    for i in range(1, len(parts) + 1):
        sub = "/".join(parts[:i])
        is_folder = i < len(parts)
        for pattern in patterns:
            folder_only = pattern.endswith("/")
            pat = pattern.rstrip("/")
            if folder_only and not is_folder:
                continue
            if pat.startswith("/") or "/" in pat:
                if fnmatch.fnmatchcase(sub, pat.lstrip("/")):
                    return True
            elif fnmatch.fnmatchcase(parts[i - 1], pat):
                return True
    return False


def readmes(files):
    return sorted(f for f in files if os.path.basename(f) == "README.md")


def spans(text):
    """(line, text) of every backquoted span outside fenced code blocks."""
    lines = text.split("\n")
    kept = []
    fenced = False
    for line in lines:
        if FENCE_RE.match(line):
            fenced = not fenced
            kept.append("")
        else:
            kept.append("" if fenced else line)
    joined = "\n".join(kept)
    for m in SPAN_RE.finditer(joined):
        yield joined.count("\n", 0, m.start()) + 1, m.group(1).strip()


def file_names(span, extensions):
    """The file names a backquoted span gives, none when it names no file."""
    if not span or not WORD_RE.match(span) or span.startswith("-"):
        return []
    if any(mark in span for mark in PATTERN_MARKS):
        return []
    both = BOTH_RE.match(span)
    if both:
        return [both.group(1) + "." + both.group(2), both.group(1) + "." + both.group(3)]
    if span.endswith("/") or span.rsplit("/", 1)[-1].isdigit():
        return []
    if "/" in span:
        return [span]
    stem, ext = os.path.splitext(span)
    if stem and ext[1:].lower() in extensions:
        return [span]
    return []


def found(name, readme_dir, files, by_name, patterns):
    for base in ("", readme_dir, RUN_FOLDER):
        cand = os.path.normpath(os.path.join(base, name)).replace(os.sep, "/")
        if cand.startswith("../"):
            continue
        if cand in files or ignored(cand, patterns) or os.path.isdir(os.path.join(ROOT, cand)):
            return True
    if "/" not in name:
        matches = by_name.get(name, [])
        outside_tests = [m for m in matches if not m.startswith("tests/")]
        return len(matches) == 1 or len(outside_tests) == 1
    return False


def layer_paragraph(text):
    """(first line, text) of the paragraph that begins "Layer:", or None."""
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if line.startswith("Layer:"):
            end = i
            while end < len(lines) and lines[end].strip():
                end += 1
            return i + 1, " ".join(lines[i:end])
    return None


def named_folders(paragraph):
    """The folders a layer paragraph allows and those it rules out."""
    allowed, ruled_out = set(), set()
    for sentence in SENTENCE_END_RE.split(paragraph):
        negation = NEGATION_RE.search(sentence)
        cut = negation.start() if negation else len(sentence)
        for m in FOLDER_SPAN_RE.finditer(sentence):
            (allowed if m.start() < cut else ruled_out).add(m.group(1))
    return allowed, ruled_out


def included_folders(readme_dir, files, layers):
    """The layer folders that the sources of a README's folder include, other than their own."""
    own_readmes = {os.path.dirname(f) for f in files if os.path.basename(f) == "README.md"}
    found_in = {}
    for rel in sorted(files):
        folder = os.path.dirname(rel)
        if not (folder == readme_dir or folder.startswith(readme_dir + "/")):
            continue
        # A subfolder with a README of its own is that README's.
        sub, owner = folder, None
        while sub and owner is None:
            if sub in own_readmes:
                owner = sub
            sub = os.path.dirname(sub)
        if owner != readme_dir or not check_layers.is_source(os.path.join(ROOT, rel)):
            continue
        own = check_layers.folder_of(rel, layers)
        with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = check_layers.INCLUDE_RE.match(line)
                if not m:
                    continue
                dep = check_layers.resolve(rel, m.group(1), m.group(2), False)
                dep_folder = dep and check_layers.folder_of(dep, layers)
                if dep_folder and dep_folder != own:
                    found_in.setdefault(dep_folder, "%s:%d" % (rel, number))
    return found_in


def check_layer_lines(files):
    """Prints each untrue layer paragraph; returns how many there are."""
    layers = check_layers.read_layers(os.path.join(ROOT, "layers.txt"))
    faults = 0
    for readme in readmes(files):
        readme_dir = os.path.dirname(readme)
        if not readme_dir:
            continue
        with open(os.path.join(ROOT, readme), encoding="utf-8") as f:
            found = layer_paragraph(f.read())
        if not found:
            continue
        line, paragraph = found
        allowed, ruled_out = named_folders(paragraph)
        every = "every folder" in paragraph
        for folder, where in sorted(included_folders(readme_dir, files, layers).items()):
            if folder in ruled_out:
                print("%s:%d: the layer line rules out `%s/`, which %s includes" % (readme, line, folder, where))
                faults += 1
            elif folder not in allowed and not every:
                print("%s:%d: the layer line leaves out `%s/`, which %s includes" % (readme, line, folder, where))
                faults += 1
    return faults


def main():
    files, by_name = repository_files()
    patterns = ignore_patterns()
    extensions = {os.path.splitext(f)[1][1:].lower() for f in files if os.path.splitext(f)[1]}
    missing = 0
    checked = 0
    for readme in readmes(files):
        readme_dir = os.path.dirname(readme)
        with open(os.path.join(ROOT, readme), encoding="utf-8") as f:
            text = f.read()
        for line, span in spans(text):
            for name in file_names(span, extensions):
                checked += 1
                if not found(name, readme_dir, files, by_name, patterns):
                    print("%s:%d: `%s` names no file of the repository" % (readme, line, name))
                    missing += 1
    untrue = check_layer_lines(files)
    if missing:
        print("README check: %d of %d named files not found." % (missing, checked))
    if untrue:
        print("README check: %d layer line%s untrue." % (untrue, "" if untrue == 1 else "s"))
    if missing or untrue:
        return 1
    print("README check: all %d named files found, the layer lines true." % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
