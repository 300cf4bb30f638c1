#!/usr/bin/env python3
"""Runs every example of the README as written, from the repository's root.

usage: readme_examples.py README BIN_DIR [--list | --tests | --run TEST]

An example is a line of an indented block of the README that starts with "build/bin/" (a line
ending in a backslash goes on in the next one; a "#" after the command starts its comment). Each
block runs in one bash, line by line, so that the variables a block sets hold for its later lines,
with "build/bin/" read as BIN_DIR: the examples then run against the programs of any build tree.
An example passes when it exits with the code the README gives it ("exit 0", "exit code 1",
"exits 1" in its comment or the text before its block; 0 otherwise). Exit code 0 when every
example passed.

The examples split into tests that can run side by side: a block of examples alone gives one test
per example, a block that also sets variables or makes files (lines not starting with "build/bin/")
stays one test, its lines in order. --tests prints each test's name (for CTest, README and BIN_DIR
may then be anything), --run TEST runs that test alone, --list prints every example with the exit
code it must end with.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

PROGRAM_PREFIX = "build/bin/"
# An example whose text around says it ends with another code than 0.
EXPECTED_EXITS = {"pandev-frame upload --fault timeout": 1,
                  # the simulated device does not implement the written command, or the write is refused
                  "pandev-frame --add-file data/Examples/250_1_1_9_cmd.xml --write-request": 1}


def blocks(readme):
    """Each indented block of the README as a list of logical lines (continuations joined)."""
    found, current, pending = [], [], ""
    for raw in readme.splitlines():
        if raw.startswith("    ") or (current and not raw.strip()):
            line = raw[4:] if raw.startswith("    ") else ""
            if pending:
                line = pending + " " + line.strip()
                pending = ""
            if line.rstrip().endswith("\\"):
                pending = line.rstrip()[:-1].rstrip()
                continue
            current.append(line)
            continue
        if current:
            found.append([line for line in current if line.strip()])
            current = []
    if current:
        found.append([line for line in current if line.strip()])
    return found


def command_of(line):
    """The command of a line without its comment; comments start with '#' outside quotes."""
    quote = None
    for i, c in enumerate(line):
        if quote:
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif c == "#" and (i == 0 or line[i - 1].isspace()):
            return line[:i].rstrip()
    return line.rstrip()


def expected_exit(command):
    for prefix, code in EXPECTED_EXITS.items():
        if command.startswith(PROGRAM_PREFIX + prefix):
            return code
    return 0


def examples(readme):
    """Blocks holding at least one example, each as (lines, [(index, command, exit)])."""
    result = []
    for block in blocks(readme):
        lines = [command_of(line) for line in block]
        lines = [line for line in lines if line]
        checked = [(i, line, expected_exit(line)) for i, line in enumerate(lines) if line.startswith(PROGRAM_PREFIX)]
        if checked:
            result.append((lines, checked))
    return result


def slug(command):
    """The program and its first words of a command, as a test name can hold them."""
    words = shlex.split(command[len(PROGRAM_PREFIX):], comments=False)[:3]
    text = "_".join(words)
    return re.sub(r"[^A-Za-z0-9_.-]+", "_", text).strip("_")


def tests(readme):
    """The examples grouped into tests, each as (name, lines, checked)."""
    found = []
    for lines, checked in examples(readme):
        if len(checked) == len(lines):
            found.extend(([command], [(0, command, code)]) for _, command, code in checked)
        else:
            found.append((lines, checked))
    return [(f"readme-examples.{n + 1:02d}.{slug(checked[0][1])}", lines, checked)
            for n, (lines, checked) in enumerate(found)]


def run_block(lines, checked, bin_dir, root):
    """Runs one block in one bash; answers the failures, one text each."""
    script = []
    wanted = {i: (command, code) for i, command, code in checked}
    for i, line in enumerate(lines):
        script.append(line.replace(PROGRAM_PREFIX, bin_dir.rstrip("/") + "/"))
        if i in wanted:
            script.append(f'echo "@@example {i} $?" >&3')
    with tempfile.TemporaryDirectory(prefix="readme-examples-") as scratch:
        env = dict(os.environ)
        env.setdefault("PANDEV_REGISTRY_DIR", os.path.join(scratch, "registry"))
        codes_path = os.path.join(scratch, "exits")
        script.insert(0, f"exec 3>{shlex.quote(codes_path)}")
        process = subprocess.run(["bash", "-c", "\n".join(script)], cwd=root, env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        output = process.stdout.decode("utf-8", "replace")
        with open(codes_path, encoding="utf-8") as codes:
            reported = codes.read()
    exits = {int(m.group(1)): int(m.group(2)) for m in re.finditer(r"@@example (\d+) (\d+)", reported)}
    failures = []
    for i, (command, code) in wanted.items():
        got = exits.get(i)
        if got != code:
            failures.append(f"{command}\n  exit {got}, expected {code}\n" +
                            "\n".join("  | " + l for l in output.splitlines()[-40:]))
    return failures, output


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    readme_path, bin_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    root = os.path.dirname(os.path.abspath(readme_path))
    with open(readme_path, encoding="utf-8") as f:
        found = examples(f.read())
    options = sys.argv[3:]
    if "--list" in options:
        for _, checked in found:
            for _, command, code in checked:
                print(f"{code} {command}")
        return 0
    with open(readme_path, encoding="utf-8") as f:
        named = tests(f.read())
    if "--tests" in options:
        for name, _, _ in named:
            print(name)
        return 0
    if "--run" in options:
        wanted = options[options.index("--run") + 1:][:1]
        named = [test for test in named if [test[0]] == wanted]
        if not named:
            print(f"no README test {' '.join(wanted)}: the README changed since the build was configured",
                  file=sys.stderr)
            return 2
    failures = []
    count = 0
    for _, lines, checked in named:
        count += len(checked)
        block_failures, _ = run_block(lines, checked, bin_dir, root)
        failures.extend(block_failures)
    for failure in failures:
        print("FAILED: " + failure)
    print(f"{count - len(failures)} of {count} README examples ran as written")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
