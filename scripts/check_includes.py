#!/usr/bin/env python3
"""Checks that every #include of the project stays within its target's declared dependencies.

Reads the manifest that the build writes (include-check.txt: per target its folder, sources,
include folders and link libraries), resolves each quoted include to a file of the project,
finds the target that owns that file, and requires the owner to be the including target itself
or one it depends on (directly, or through a dependency's public ones). An include of libxml2
needs LibXml2 among the dependencies in the same way. Prints every breach and exits 1.
"""
import os
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
HEADER_SUFFIXES = {".h", ".hpp"}
SOURCE_SUFFIXES = {".cpp", ".cc", ".c"} | HEADER_SUFFIXES
# Angle includes of outside libraries whose use the layering confines, and the target that grants it.
EXTERNAL = {"libxml/": "LibXml2::LibXml2"}


class Target:
    def __init__(self, fields):
        self.name, self.type, folder = fields[0], fields[1], fields[2]
        self.folder = Path(folder)
        sources, includes, links, iface_includes, iface_links = (split(f) for f in fields[3:8])
        self.sources = [p if p.is_absolute() else self.folder / p for p in map(Path, sources)]
        self.includes = [Path(p) for p in includes + iface_includes]
        self.links = links
        self.public_links = [l for l in iface_links if not l.startswith("$<LINK_ONLY:")]
        self.library = self.type in ("STATIC_LIBRARY", "INTERFACE_LIBRARY")


def split(field):
    return [part for part in field.split(";") if part]


def read_manifest(path):
    targets = {}
    for line in Path(path).read_text().splitlines():
        fields = line.split("\t")
        if len(fields) >= 8:
            target = Target(fields)
            targets[target.name] = target
    return targets


def closure(target, targets):
    """The target and everything it may use: its own links and, from each, the public ones."""
    allowed = {target.name}
    pending = list(target.links if target.type != "INTERFACE_LIBRARY" else target.public_links)
    while pending:
        name = pending.pop()
        if name in allowed:
            continue
        allowed.add(name)
        if name in targets:
            pending.extend(targets[name].public_links)
    return allowed


def owners(file, targets, compiled_in):
    """The targets a file belongs to: those compiling a source beside it (libraries first),
    else the library whose folder holds it most closely."""
    beside = compiled_in.get(file.parent, set())
    libraries = {t for t in beside if targets[t].library}
    if libraries or beside:
        return libraries or beside
    # A library declared in the project's top folder (the warning flags) holds no headers of its
    # own: a folder whose targets are left out of this build (the benchmarks) has no owner.
    top = min((t.folder for t in targets.values()), key=lambda folder: len(folder.parts))
    best = None
    for t in targets.values():
        if t.library and t.folder != top and file.is_relative_to(t.folder):
            if best is None or len(t.folder.parts) > len(best.folder.parts):
                best = t
    return {best.name} if best else set()


def resolve(name, including_file, roots):
    for folder in [including_file.parent] + roots:
        candidate = (folder / name).resolve()
        if candidate.is_file():
            return candidate
    return None


def project_files(targets):
    """Every source and header below the targets' folders, each once."""
    files = set()
    for t in targets.values():
        files.update(s.resolve() for s in t.sources if s.suffix in SOURCE_SUFFIXES)
    folders = {t.folder for t in targets.values()}
    for folder in folders:
        for path in folder.rglob("*"):
            if path.suffix in HEADER_SUFFIXES and not any(part.startswith("build") for part in path.relative_to(folder).parts):
                files.add(path.resolve())
    return sorted(files)


def main(manifest):
    targets = read_manifest(manifest)
    if not targets:
        print(f"{manifest}: no targets")
        return 1
    roots = sorted({p.resolve() for t in targets.values() for p in t.includes})
    compiled_in = {}
    checked_by = {}
    for t in targets.values():
        for s in t.sources:
            compiled_in.setdefault(s.resolve().parent, set()).add(t.name)
            checked_by.setdefault(s.resolve(), set()).add(t.name)
    allowed = {name: closure(t, targets) for name, t in targets.items()}

    breaches, count = [], 0
    for file in project_files(targets):
        # A source is held to each target that compiles it; a header to what its owners may use
        # together (a header beside several programs serves whichever includes it).
        if file in checked_by:
            users = {name: allowed[name] for name in checked_by[file]}
        else:
            owning = owners(file, targets, compiled_in)
            users = {" or ".join(sorted(owning)): set().union(*(allowed[name] for name in owning))} if owning else {}
        if not users:
            continue
        lines = file.read_text(errors="replace").splitlines()
        for number, text in enumerate(lines, 1):
            match = INCLUDE.match(text)
            if not match:
                continue
            kind, name = match.groups()
            needed = None
            if kind == "<":
                needed = next(({grant} for prefix, grant in EXTERNAL.items() if name.startswith(prefix)), None)
            else:
                header = resolve(name, file, roots)
                if header is None:
                    breaches.append(f"{file}:{number}: #include \"{name}\" names no file of the project")
                    continue
                needed = owners(header, targets, compiled_in)
            if not needed:
                continue
            count += 1
            for user, permitted in sorted(users.items()):
                if not needed & permitted:
                    breaches.append(f"{file}:{number}: #include {kind}{name}{'>' if kind == '<' else chr(34)} belongs to "
                                    f"{', '.join(sorted(needed))}, which {user} does not depend on")
    for breach in breaches:
        print(breach)
    print(f"include layering: {count} includes checked, {len(breaches)} outside their target's dependencies")
    return 1 if breaches or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "build/include-check.txt"))
