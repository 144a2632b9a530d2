"""Runs the examples of the project's documents and compares their output
byte for byte: in every fenced block, each line that starts with "$ " is a
command for /bin/sh, and the lines under it, up to the next "$ " line or
the block's end, are what it writes (standard output, then standard error).
The commands find synthplan and synthplan-sweep on PATH as the build made
them. Each block runs in a scratch folder of its own; a "$ cat FILE" of a
file that is not there yet makes it, with the lines shown as its content, so
an example can show the file it reads.

A ```c or ```cpp block is a whole program: it is compiled with --cc or
--cxx (and --cflags or --cxxflags) against the library (--include DIR,
--library FILE), run, and must exit with 0; a ```python block is run by
--python with the package's folder on PYTHONPATH (--pythonpath), where
--python is given, and is left to pytest where it is not. A fenced block
right after a line <!-- examples: output of the program above --> is what
the program before it writes, compared byte for byte.

A block right after a line <!-- examples: not run --> is skipped (a
fragment of a program, or a command that needs what a test cannot give);
so is every block of a section whose heading is followed by
<!-- examples: not run section -->.

    python3 run_examples.py --path DIR [--path DIR ...] [--cc CC --cflags FLAGS
        --cxx CXX --cxxflags FLAGS --include DIR --library FILE]
        [--python PYTHON --pythonpath DIR] FILE...

Exit status 0 when every example wrote what its document shows, 1 when any
did not (each difference said), 2 for bad arguments."""
import os
import re
import subprocess
import sys
import tempfile

NOT_RUN = "<!-- examples: not run -->"
NOT_RUN_SECTION = "<!-- examples: not run section -->"
OUTPUT = "<!-- examples: output of the program above -->"


def blocks_of(text):
    """(line number, language, lines, output) of each fenced block to run:
    output is the block after it that shows what it writes, or None."""
    found = []
    lines = text.split("\n")
    skip_section = False
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("#"):
            skip_section = i + 1 < len(lines) and lines[i + 1].strip() == NOT_RUN_SECTION
        if line.startswith("```"):
            start = i
            body = []
            i += 1
            while i < len(lines) and not lines[i].startswith("```"):
                body.append(lines[i])
                i += 1
            language = line[3:].strip()
            told = start > 0 and lines[start - 1].strip() == NOT_RUN
            shown_by = start > 0 and lines[start - 1].strip() == OUTPUT
            if shown_by and found and found[-1][1] in PROGRAMS:
                found[-1] = found[-1][:3] + ("".join(b + "\n" for b in body),)
            elif not told and not skip_section:
                found.append((start + 1, language, body, None))
        i += 1
    return found


PROGRAMS = ("c", "cpp", "python")


def run_program(language, body, tools, scratch):
    """What a program block writes (standard output, then error) and
    whether it ran with status 0; None where it is not run here."""
    source = "".join(line + "\n" for line in body)
    if language == "python":
        if not tools.get("python"):
            return None
        env = dict(os.environ, PYTHONPATH=tools.get("pythonpath", ""))
        result = subprocess.run([tools["python"], "-c", source], cwd=scratch, env=env,
                                stdin=subprocess.DEVNULL, capture_output=True)
    else:
        c = language == "c"
        path = os.path.join(scratch, "example.c" if c else "example.cpp")
        with open(path, "w", encoding="utf-8") as f:
            f.write(source)
        compiler = tools["cc" if c else "cxx"]
        flags = tools.get("cflags" if c else "cxxflags", "").split()
        standard = "-std=c99" if c else "-std=c++17"
        library = tools["library"]
        build = subprocess.run([compiler, standard, *flags, "-I", tools["include"], path, library,
                                "-Wl,-rpath," + os.path.dirname(os.path.abspath(library)), "-o",
                                os.path.join(scratch, "example")], capture_output=True)
        if build.returncode != 0:
            return build.stderr.decode("utf-8", "replace"), False
        result = subprocess.run([os.path.join(scratch, "example")], cwd=scratch,
                                stdin=subprocess.DEVNULL, capture_output=True)
    return (result.stdout + result.stderr).decode("utf-8", "replace"), result.returncode == 0


def examples_of(body):
    """(command, the text it writes) of each "$ " line of a block."""
    examples = []
    i = 0
    while i < len(body):
        if body[i].startswith("$ "):
            command = body[i][2:]
            shown = []
            i += 1
            while i < len(body) and not body[i].startswith("$ "):
                shown.append(body[i])
                i += 1
            examples.append((command, "".join(line + "\n" for line in shown)))
        else:
            i += 1
    return examples


def main(argv):
    paths, files, tools = [], [], {}
    args = iter(argv)
    for arg in args:
        if arg == "--path":
            paths.append(os.path.abspath(next(args, "")))
        elif arg in ("--cc", "--cflags", "--cxx", "--cxxflags", "--include", "--library", "--python",
                     "--pythonpath"):
            tools[arg[2:]] = next(args, "")
        else:
            files.append(arg)
    if any(name in tools for name in ("cc", "cxx", "include", "library")) and not all(
            name in tools for name in ("cc", "cxx", "include", "library")):
        print("--cc, --cxx, --include and --library go together", file=sys.stderr)
        return 2
    if not paths or not files:
        print(__doc__.split("\n\n")[2], file=sys.stderr)
        return 2
    env = dict(os.environ, PATH=os.pathsep.join(paths + [os.environ.get("PATH", "")]), LC_ALL="C")
    ran = failed = 0
    for name in files:
        with open(name, encoding="utf-8") as document:
            text = document.read()
        for line, language, body, output in blocks_of(text):
            if language in ("c", "cpp") and "cc" not in tools:
                continue
            with tempfile.TemporaryDirectory() as scratch:
                if language in PROGRAMS:
                    made = run_program(language, body, tools, scratch)
                    if made is None:
                        continue
                    written, good = made
                    ran += 1
                    if not good or (output is not None and written != output):
                        failed += 1
                        print(f"{name}:{line}: the {language} program"
                              f"{'' if good else ' failed'}\n--- the document shows\n{output or ''}"
                              f"--- it writes\n{written}")
                    continue
                for command, shown in examples_of(body):
                    made = re.fullmatch(r"cat (\S+)", command)
                    if made and not os.path.exists(os.path.join(scratch, made.group(1))):
                        with open(os.path.join(scratch, made.group(1)), "w", encoding="utf-8") as f:
                            f.write(shown)
                    result = subprocess.run(["/bin/sh", "-c", command], cwd=scratch, env=env,
                                            stdin=subprocess.DEVNULL, capture_output=True)
                    written = (result.stdout + result.stderr).decode("utf-8", "replace")
                    ran += 1
                    if written != shown:
                        failed += 1
                        print(f"{name}:{line}: $ {command}\n--- the document shows\n{shown}--- it writes\n{written}")
    print(f"{ran - failed} of {ran} examples write what their documents show")
    return 1 if failed or ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
