"""Runs the examples of the project's documents and compares their output
byte for byte: in every fenced block, each line that starts with "$ " is a
command for /bin/sh, and the lines under it, up to the next "$ " line or
the block's end, are what it writes (standard output, then standard error).
The commands find synthplan and synthplan-sweep on PATH as the build made
them. Each block runs in a scratch folder of its own; a "$ cat FILE" of a
file that is not there yet makes it, with the lines shown as its content, so
an example can show the file it reads. A block right after a line
<!-- examples: not run --> is skipped; so is every block of a section whose
heading is followed by <!-- examples: not run section -->.

    python3 run_examples.py --path DIR [--path DIR ...] FILE...

Exit status 0 when every example wrote what its document shows, 1 when any
did not (each difference said), 2 for bad arguments."""
import os
import re
import subprocess
import sys
import tempfile

NOT_RUN = "<!-- examples: not run -->"
NOT_RUN_SECTION = "<!-- examples: not run section -->"


def blocks_of(text):
    """(line number, lines) of each fenced block to run."""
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
            told = start > 0 and lines[start - 1].strip() == NOT_RUN
            if not told and not skip_section:
                found.append((start + 1, body))
        i += 1
    return found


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
    paths, files = [], []
    args = iter(argv)
    for arg in args:
        if arg == "--path":
            paths.append(os.path.abspath(next(args, "")))
        else:
            files.append(arg)
    if not paths or not files:
        print(__doc__.split("\n\n")[2], file=sys.stderr)
        return 2
    env = dict(os.environ, PATH=os.pathsep.join(paths + [os.environ.get("PATH", "")]), LC_ALL="C")
    ran = failed = 0
    for name in files:
        with open(name, encoding="utf-8") as document:
            text = document.read()
        for line, body in blocks_of(text):
            with tempfile.TemporaryDirectory() as scratch:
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
