#!/usr/bin/env python3
"""Fails when a module of the data generator imports one of a layer that is not below its own, when
imports go round in a circle, or when a module belongs to no layer. The layers, their modules and what
each stands on are the table tools/gendata/layers.txt (--table names another).

Every import counts, at the top of a module or inside a function: "from ..things import quay",
"from . import sea_chest", "from gendata.kit.save import save_png". An import of a package's name
(from ..things import quay) is an import of that module; an import of a name from a module, of the
module.

    scripts/check-data-layers.py [tools folder] [--table FILE]
"""
import argparse
import ast
import os
import sys


class TableError(Exception):
    pass


def read_table(path):
    """[(layer, [patterns], [layers it stands on])], lowest first."""
    layers, known = [], set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if len(words) != 3:
                raise TableError(f"{path}:{number}: a line is: layer, its modules (by commas), what it stands on")
            layer, patterns, stands = words
            below = [] if stands == "-" else stands.split(",")
            for lower in below:
                if lower not in known:
                    raise TableError(f"{path}:{number}: {layer} stands on {lower}, which is no layer of an earlier line")
            layers.append((layer, patterns.split(","), below))
            known.add(layer)
    if not layers:
        raise TableError(f"{path}: no layers")
    return layers


def layer_of(rel, layers):
    """The layer of a module's path (relative, with /): "dir/" holds everything under dir, "dir/*" the files
    right in it, anything else one file; the most precise pattern wins."""
    best, best_len = None, -1
    for layer, patterns, _ in layers:
        for p in patterns:
            if p.endswith("/*"):
                hit = os.path.dirname(rel) == p[:-2]
            elif p.endswith("/"):
                hit = rel.startswith(p)
            else:
                hit = rel == p
            if hit and len(p) > best_len:
                best, best_len = layer, len(p)
    return best


def module_files(root):
    out = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "__pycache__")))
        for name in sorted(files):
            if name.endswith(".py"):
                out.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return out


def module_path(root, dotted):
    """The file of a dotted module below root (a module file or a package's __init__.py), or None."""
    base = os.path.join(root, *dotted.split("."))
    if os.path.isfile(base + ".py"):
        return os.path.relpath(base + ".py", root).replace(os.sep, "/")
    if os.path.isfile(os.path.join(base, "__init__.py")):
        return os.path.relpath(os.path.join(base, "__init__.py"), root).replace(os.sep, "/")
    return None


def imports_of(root, rel, package):
    """(line, what it writes, target file or None) for each import of the generator's own modules."""
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        tree = ast.parse(f.read(), rel)
    here = rel.split("/")[:-1]
    out = []
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            for alias in node.names:
                if alias.name == package or alias.name.startswith(package + "."):
                    out.append((node.lineno, alias.name, module_path(root, alias.name)))
        elif isinstance(node, ast.ImportFrom):
            if node.level:
                if node.level - 1 > len(here):
                    out.append((node.lineno, "." * node.level + (node.module or ""), None))
                    continue
                base = here[:len(here) - (node.level - 1)]
                dotted = ".".join(base + ([node.module] if node.module else []))
                written = "." * node.level + (node.module or "")
            elif node.module and (node.module == package or node.module.startswith(package + ".")):
                dotted, written = node.module, node.module
            else:
                continue
            for alias in node.names:
                sub = module_path(root, dotted + "." + alias.name if dotted else alias.name)
                if sub:
                    out.append((node.lineno, written + ("" if written.endswith(".") else ".") + alias.name, sub))
                else:
                    out.append((node.lineno, written, module_path(root, dotted) if dotted else None))
    return out


def circles(graph):
    """The strongly connected groups of more than one module (or a module importing itself)."""
    index, low, stack, on, found, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1 or v in graph.get(v, ()):
                found.append(sorted(group))

    sys.setrecursionlimit(max(10000, sys.getrecursionlimit()))
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def one_circle(graph, group):
    """The shortest way round the group from its first module back to it."""
    members, start = set(group), group[0]
    came = {}
    todo = [start]
    while todo:
        v = todo.pop(0)
        for w in sorted(graph[v]):
            if w == start:
                path = [v]
                while path[-1] != start:
                    path.append(came[path[-1]])
                return [start] + path[::-1][1:] + [start] if len(path) > 1 else [start, start]
            if w in members and w not in came:
                came[w] = v
                todo.append(w)
    return [start, start]


def check(root, table_path, package="gendata"):
    layers = read_table(table_path)
    below = {}
    for layer, _, stands in layers:
        under = set()
        for lower in stands:
            under |= {lower} | below[lower]
        below[layer] = under
    failures = []
    files = module_files(root)
    graph, lines = {}, {}
    count = 0
    for rel in files:
        if not (rel.startswith(package + "/") or layer_of(rel, layers)):
            continue
        mine = layer_of(rel, layers)
        if mine is None:
            failures.append(f"{rel}: belongs to no layer ({os.path.basename(table_path)})")
            continue
        graph.setdefault(rel, set())
        for line, written, target in imports_of(root, rel, package):
            if target is None:
                failures.append(f"{rel}:{line}: imports {written}, which is no module of the generator")
                continue
            graph[rel].add(target)
            lines.setdefault((rel, target), line)
            theirs = layer_of(target, layers)
            if theirs is None:
                failures.append(f"{rel}:{line}: {mine} imports {written} ({target}), which belongs to no layer")
            elif theirs != mine and theirs not in below[mine]:
                failures.append(f"{rel}:{line}: {mine} imports {written} ({target}), of {theirs}, which is not below it")
    count = sum(len(targets) for targets in graph.values())
    for group in circles(graph):
        path = one_circle(graph, group)
        steps = " -> ".join(f"{a}:{lines[(a, b)]}" for a, b in zip(path, path[1:])) + f" -> {path[-1]}"
        failures.append(f"import circle among {', '.join(group)}: {steps}")
    return failures, len(graph), count


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default=os.path.join(here, "..", "tools"))
    parser.add_argument("--table")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    table = args.table or os.path.join(root, "gendata", "layers.txt")
    if not os.path.isfile(table):
        print(f"check-data-layers: no layer table {table}", file=sys.stderr)
        return 2
    try:
        failures, modules, count = check(root, table)
    except TableError as e:
        print(f"check-data-layers: {e}", file=sys.stderr)
        return 2
    except SyntaxError as e:
        print(f"check-data-layers: {e.filename}:{e.lineno}: {e.msg}", file=sys.stderr)
        return 2
    if failures:
        print(f"Imports of the data generator that go against its layer order ({os.path.relpath(table, root)}):",
              file=sys.stderr)
        for f in failures:
            print("  " + f, file=sys.stderr)
        return 1
    print(f"data layers: the {count} imports between the {modules} modules keep to the layer order, none goes round")
    return 0


if __name__ == "__main__":
    sys.exit(main())
