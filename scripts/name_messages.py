#!/usr/bin/env python3
"""Replaces the bare numbers 0 to 27 of the message table by their names in Msg, at the known call
shapes, in every C++ file under the given folders (default: the whole tree but build folders).
Run from the project root; running it twice changes nothing."""
import pathlib, re, sys

NAMES = {
    0: "OptionsSaved", 1: "FileExists", 2: "Failure", 3: "OverwriteQuestion",
    4: "DeleteShellMapQuestion", 5: "DeleteReplayQuestion", 8: "StartupOptionsSaved",
    9: "DeleteMapQuestion", 10: "ShellMapNeedsZeroHour", 11: "ShellMapNeedsGenerals",
    12: "ShellMapInstallFailed", 13: "NoShellMapFound", 14: "ShellMapInfoNotSaved",
    15: "ShellMapNotDeleted", 16: "NoGameDetected", 17: "ExtractionDone", 18: "CsfUnreadable",
    19: "FileSaved", 20: "MapsInstalled", 21: "NoMapFound", 22: "ReplaysInstalled",
    23: "NoReplayFound", 24: "ShellMapNameMissing", 25: "DeleteModQuestion", 26: "NoModFound",
    27: "ModsInstalled",
}
NUM = r"(?P<n>\d+)\b"
# Shapes where the number is certainly a message number.
SHAPES = [
    r"(?P<p>ShowTableMessage\(\s*)" + NUM,
    r"(?P<p>messageInfo\(\s*)" + NUM,
    r"(?P<p>messageText\(\s*)" + NUM,
    r"(?P<p>expectMessage\(\s*)" + NUM,
    r"(?P<p>\bfailure\.message\s*(?:==|!=|=)\s*)" + NUM,
    r"(?P<p>\bint message\s*=\s*)" + NUM,
]
# In tests only: the number of a message a test saw (elsewhere `number` may be a system error).
TEST_SHAPES = [
    r"(?P<p>\.number,\s*)" + NUM + r"(?=\s*\))",
    r"(?P<p>\.number\s*(?:==|!=)\s*)" + NUM,
    r"(?P<p>\bnumber\s*(?:==|!=)\s*)" + NUM + r"(?=\s*[;)&|])",
]
# Lists of numbers compared with the messages a test saw.
LIST = re.compile(r"(?P<p>std::vector<int>\(?\{)(?P<body>[\d,\s]*)(?=\})")
LIST_LINE = re.compile(r"[Nn]umbers\(|messages\(\)")


def name(match):
    n = int(match.group("n"))
    if n not in NAMES:
        return match.group(0)
    return match.group("p") + "Msg::" + NAMES[n]


def rewrite(text, in_tests):
    for shape in SHAPES + (TEST_SHAPES if in_tests else []):
        text = re.sub(shape, name, text)
    out = []
    for line in text.split("\n"):
        if in_tests and LIST_LINE.search(line):
            def names(m):
                items = [s.strip() for s in m.group("body").split(",") if s.strip()]
                if not items or any(int(i) not in NAMES for i in items):
                    return m.group(0)
                return m.group("p") + ", ".join("Msg::" + NAMES[int(i)] for i in items)
            line = LIST.sub(names, line)
        out.append(line)
    return "\n".join(out)


def main():
    roots = [pathlib.Path(p) for p in (sys.argv[1:] or ["."])]
    for root in roots:
        for path in sorted(list(root.rglob("*.cpp")) + list(root.rglob("*.h"))):
            if any(part.startswith("build") for part in path.parts) or path.name == "messages.cpp":
                continue
            old = path.read_text(encoding="utf-8")
            new = rewrite(old, "tests" in path.parts)
            if new != old:
                path.write_text(new, encoding="utf-8")
                print(path)


if __name__ == "__main__":
    main()
