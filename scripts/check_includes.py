#!/usr/bin/env python3
"""Checks that every library under src/ includes only headers it may see.

Each folder under src/ with a CMakeLists.txt holding an lf_library(...) call is
one library; a header "a/b/c.h" belongs to the library whose folder is the
longest prefix of its path. What a library declares is read from that call:

  DEPS          libraries its public headers use (linked PUBLIC)
  PRIVATE_DEPS  libraries only its sources use (linked PRIVATE)
  TEST_LIBS     extra targets of its tests; the lf_<name> ones count as libraries

The rule. A library's *visible set* through a dependency D is D itself plus
everything D's DEPS reach, transitively (D's PRIVATE_DEPS are D's business and
are not visible through it). Then, for library L:

  - a public header of L (any .h that is not test code) may include L and the
    visible sets of L's DEPS;
  - a source of L (.cpp that is not test code) may also include the visible
    sets of L's PRIVATE_DEPS;
  - test code of L (a file whose name holds `_test`, such as foo_test.cpp or
    foo_test_util.h, or ends in `_peer.h`) may also include the
    visible sets of the libraries named in TEST_LIBS.

The declared graph (DEPS and PRIVATE_DEPS) must be acyclic. Every broken rule is
printed as `file:line: ...`; the exit status is 1 when there is any.

Usage: check_includes.py [SRC_DIR]   (default: the src/ beside this script)
"""

import pathlib
import re
import sys

CALL = re.compile(r"lf_library\s*\(([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
KEYWORDS = {"DEPS", "PRIVATE_DEPS", "LIBS", "PRIVATE_LIBS", "TEST_LIBS"}


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def read_libraries(src):
    """name -> {dir, DEPS, PRIVATE_DEPS, TEST_LIBS}"""
    libs = {}
    for lists in sorted(src.rglob("CMakeLists.txt")):
        match = CALL.search(strip_comments(lists.read_text()))
        if not match:
            continue
        words = match.group(1).split()
        entry = {"dir": lists.parent.relative_to(src).as_posix(), "DEPS": [], "PRIVATE_DEPS": [], "TEST_LIBS": []}
        key = None
        for word in words[1:]:
            if word in KEYWORDS:
                key = word
            elif key in entry:
                entry[key].append(word)
        for lib in list(entry["TEST_LIBS"]):
            entry["TEST_LIBS"].remove(lib)
            if lib.startswith("lf_") or lib.startswith("lf::"):
                entry["TEST_LIBS"].append(lib.split("_", 1)[1] if lib.startswith("lf_") else lib[4:])
        libs[words[0]] = entry
    return libs


def find_cycle(libs):
    state = {}

    def visit(name, path):
        state[name] = 1
        for dep in libs[name]["DEPS"] + libs[name]["PRIVATE_DEPS"]:
            if dep not in libs:
                continue
            if state.get(dep) == 1:
                return path + [name, dep]
            if dep not in state:
                cycle = visit(dep, path + [name])
                if cycle:
                    return cycle
        state[name] = 2
        return None

    for name in sorted(libs):
        if name not in state:
            cycle = visit(name, [])
            if cycle:
                return cycle[cycle.index(cycle[-1]):]
    return None


def visible(libs, names):
    seen, todo = set(), list(names)
    while todo:
        name = todo.pop()
        if name in seen or name not in libs:
            continue
        seen.add(name)
        todo.extend(libs[name]["DEPS"])
    return seen


def owner(libs_by_dir, header):
    parts = header.split("/")
    for n in range(len(parts) - 1, 0, -1):
        name = libs_by_dir.get("/".join(parts[:n]))
        if name:
            return name
    return None


def is_test_code(path):
    return "_test" in path.name or path.name.endswith("_peer.h")


def main():
    here = pathlib.Path(__file__).resolve().parent
    src = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else here.parent / "src"
    libs = read_libraries(src)
    libs_by_dir = {entry["dir"]: name for name, entry in libs.items()}
    problems = []

    for name, entry in sorted(libs.items()):
        for dep in entry["DEPS"] + entry["PRIVATE_DEPS"] + entry["TEST_LIBS"]:
            if dep not in libs:
                problems.append(f"{entry['dir']}/CMakeLists.txt: library {name} declares unknown library {dep}")
    cycle = find_cycle(libs)
    if cycle:
        problems.append("declared library graph has a cycle: " + " -> ".join(cycle))

    for name, entry in sorted(libs.items()):
        root = src / entry["dir"]
        public = visible(libs, entry["DEPS"]) | {name}
        private = public | visible(libs, entry["PRIVATE_DEPS"])
        tests = private | visible(libs, entry["TEST_LIBS"])
        for path in sorted(root.rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            if owner(libs_by_dir, path.relative_to(src).as_posix()) != name:
                continue  # a nested library's file
            if is_test_code(path):
                allowed, what = tests, "its tests"
            elif path.suffix == ".h":
                allowed, what = public, "its public headers (DEPS)"
            else:
                allowed, what = private, "its sources (DEPS, PRIVATE_DEPS)"
            text = path.read_text(errors="replace")
            for match in INCLUDE.finditer(text):
                header = match.group(1)
                lib = owner(libs_by_dir, header)
                if lib is None or lib in allowed:
                    continue
                line = text.count("\n", 0, match.start()) + 1
                rel = path.relative_to(src.parent).as_posix()
                problems.append(f'{rel}:{line}: library {name} includes "{header}" of library {lib}, '
                                f"which {what} may not see")

    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include rule(s) broken")
        return 1
    print(f"includes follow the declared dependencies of {len(libs)} libraries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
