#!/usr/bin/env python3
"""Checks the habits the compiler does not: no include that reaches a layer above its own
(the layer tables of docs/architecture.md) and no connection without a context object (Qt
before 6.7 does not refuse one under QT_NO_CONTEXTLESS_CONNECT).

Usage: scripts/check-code.py [FILE...]   (default: every C++ file git knows)
Prints one line per finding and exits 1 when there is one.
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TABLE_ROW = re.compile(r'^\|\s*(\d+)\s*\|\s*`((?:src|server)/[^`]+)`\s*\|', re.M)
# What a server folder may take from the client's tree: the shared wire layer and the
# version header.
SERVER_FROM_SRC = ("remote/", "common/version.h")


def layer_tables():
    """{'src': {folder: layer}, 'server': {folder: layer}} from the architecture map."""
    text = (ROOT / "docs/architecture.md").read_text(encoding="utf-8")
    tables = {"src": {}, "server": {}}
    for layer, path in TABLE_ROW.findall(text):
        tree, _, folder = path.partition("/")
        tables[tree][folder] = int(layer)
    if not tables["src"] or not tables["server"]:
        sys.exit("check-code: no layer table found in docs/architecture.md")
    return tables


def blank_comments_and_strings(source):
    """The source with comments and literals blanked, offsets and line breaks kept."""
    out = []
    i, n = 0, len(source)
    while i < n:
        if source.startswith("//", i):
            j = source.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif source.startswith("/*", i):
            j = source.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", source[i:j]))
            i = j
        elif source[i] in "\"'":
            quote, j = source[i], i + 1
            while j < n and source[j] != quote and source[j] != "\n":
                j += 2 if source[j] == "\\" else 1
            out.append(quote + " " * (j - i - 1) + quote)
            i = j + 1
        else:
            out.append(source[i])
            i += 1
    return "".join(out)


def layer_findings(path, source, tables):
    parts = path.parts
    if parts[0] not in tables or len(parts) < 2:
        return []
    tree = parts[0]
    own = parts[1]  # a folder, or server/main.cpp, a layer of its own
    layers = tables[tree]
    if own not in layers:
        return []
    findings = []
    for match in INCLUDE.finditer(source):
        target = match.group(1)
        line = source.count("\n", 0, match.start()) + 1
        folder = target.split("/", 1)[0] if "/" in target else None
        if folder is None or folder == own:
            continue
        if tree == "server" and folder not in layers:
            if not target.startswith(SERVER_FROM_SRC):
                findings.append(f"{path}:{line}: server code includes client code \"{target}\"")
            continue
        if folder not in layers:
            continue
        if layers[folder] >= layers[own]:
            where = "above" if layers[folder] > layers[own] else "beside"
            findings.append(
                f"{path}:{line}: \"{target}\" is a layer {where} {tree}/{own} "
                f"({layers[folder]} vs {layers[own]})")
    return findings


def top_level_arguments(code, start):
    """Number of arguments of the call whose '(' is just before start."""
    depth, count, i = 0, 1, start
    while i < len(code):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return count
            depth -= 1
        elif c == "," and depth == 0:
            count += 1
        i += 1
    return count


def connect_findings(path, source):
    code = blank_comments_and_strings(source)
    findings = []
    for match in re.finditer(r"(?<![\w.>:])(?:QObject::)?connect\s*\(", code):
        # connect(sender, signal, functor): nothing disconnects it when what the functor uses
        # is gone.
        if top_level_arguments(code, match.end()) == 3:
            line = code.count("\n", 0, match.start()) + 1
            findings.append(f"{path}:{line}: connect without a context object")
    return findings


def main(argv):
    if argv:
        files = [pathlib.Path(f) for f in argv]
    else:
        listed = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], cwd=ROOT, check=True,
                                capture_output=True, text=True).stdout.split()
        files = [pathlib.Path(f) for f in listed]
    tables = layer_tables()
    findings = []
    for relative in files:
        path = relative if not relative.is_absolute() else relative.relative_to(ROOT)
        source = (ROOT / path).read_text(encoding="utf-8", errors="replace")
        findings += layer_findings(path, source, tables)
        findings += connect_findings(path, source)
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
