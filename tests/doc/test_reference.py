"""The options, settings, exit codes and process modes are written once, in the programs'
tables (common/reference.cpp). README.md's modes, doc/REFERENCE.md's tables, TUNELORE.DOC,
the man pages and --help
must say them word for word; each check is also shown to fail on a copy of its place with
one word changed."""

import json
import os
import re
import subprocess
import unittest

SOURCE_DIR = os.environ["TUNELORE_SOURCE_DIR"]
BIN_DIR = os.environ["BIN_DIR"]
TABLES = json.loads(subprocess.run([os.environ["REFERENCE_DUMP"]], capture_output=True,
                                   text=True, check=True).stdout)
PROGRAMS = {p["program"]: p for p in TABLES["programs"]}
MAN_PAGES = {"tunelore": "tunelore.1", "tunelore-setup": "tunelore-setup.1",
             "dirview": "dirview.1"}


def read(*path):
    with open(os.path.join(SOURCE_DIR, *path), encoding="utf-8") as f:
        return f.read()


def words(text):
    """The words of a text in any of the places: Markdown's code marks and roff's escapes
    left out."""
    text = text.replace("`", "").replace("\\-", "-").replace("\\&", "").replace("\\|", "|")
    return text.split()


def entry_words(entries, prefix=""):
    out = []
    for name, meaning in entries:
        out += words(prefix + name) + words(meaning)
    return out


def first_difference(found, expected):
    """'' when the word lists agree, else where they part."""
    if found == expected:
        return ""
    at = next((i for i, (a, b) in enumerate(zip(found, expected)) if a != b),
              min(len(found), len(expected)))
    return (f"at word {at}: found {' '.join(found[max(0, at - 5):at + 8])!r}, "
            f"the table says {' '.join(expected[max(0, at - 5):at + 8])!r}")


def contains(found, expected):
    """expected within found, word for word; the last word may be followed by a sign."""
    return f" {' '.join(expected)}" in f" {' '.join(found)}"


# README.md, the front: its modes; doc/REFERENCE.md: its tables, by the section they are in.

def markdown_section(text, heading):
    lines = text.split("\n")
    start = lines.index(heading)
    level = len(heading) - len(heading.lstrip("#"))
    end = next((i for i in range(start + 1, len(lines))
                if re.match(r"#{1,%d} " % level, lines[i])), len(lines))
    return "\n".join(lines[start + 1:end])


def markdown_tables(section):
    """The tables of a section, each a list of (first cell, second cell)."""
    tables, rows = [], None
    for line in section.split("\n") + [""]:
        if line.startswith("|"):
            cells = [c.strip() for c in re.split(r"(?<!\\)\|", line.strip())[1:-1]]
            if rows is None:
                rows = []  # the header row
            elif not set(cells[0]) <= set("-:"):
                rows.append((cells[0], cells[1]))
        elif rows is not None:
            tables.append(rows)
            rows = None
    return tables


def check_table(rows, entries):
    problems = []
    if [words(r[0]) for r in rows] != [words(e[0]) for e in entries]:
        problems.append(f"names {[r[0] for r in rows]}, the table has {[e[0] for e in entries]}")
    for (name, meaning), (_, expected) in zip(rows, entries):
        difference = first_difference(words(meaning), words(expected))
        if difference:
            problems.append(f"{name}: {difference}")
    return problems


def readme_problems(front, text):
    """front is README.md, text doc/REFERENCE.md."""
    problems = []
    tunelore = PROGRAMS["tunelore"]
    settings = markdown_section(text, "## Settings")
    tables = markdown_tables(settings)
    problems += ["settings: " + p for p in check_table(tables[0], TABLES["all_settings"])]
    problems += ["tunelore's options: " + p for p in check_table(tables[1], tunelore["options"])]
    setup_tables = markdown_tables(markdown_section(text, "### setup's options"))
    problems += ["setup's options: " + p
                 for p in check_table(setup_tables[0], PROGRAMS["tunelore-setup"]["options"])]
    exit_tables = markdown_tables(markdown_section(text, "## Exit codes"))
    for program, table in zip(PROGRAMS, exit_tables):
        problems += [f"{program}'s exit codes: " + p
                     for p in check_table(table, PROGRAMS[program]["exit_codes"])]
    if len(exit_tables) != len(PROGRAMS):
        problems.append(f"{len(exit_tables)} tables of exit codes, one per program wanted")
    for name, meaning in tunelore["modes"]:
        if not contains(words(front), words(f"mode {name} {meaning}")):
            problems.append(f"mode {name} is not said as the table says it")
    return problems


# TUNELORE.DOC: sections 3, 7 and 8.

def doc_section(text, number):
    match = re.search(r"^%d\. [^\n]*\n(.*?)(?=^\d+\. |\Z)" % number, text, re.S | re.M)
    return match.group(1)


def doc_problems(text):
    problems = []
    options = []
    for program in PROGRAMS:
        options += words(f"{program} options:") + entry_words(PROGRAMS[program]["options"])
    expected = options + words("Settings (environment variables):") + \
        entry_words(TABLES["all_settings"])
    difference = first_difference(words(doc_section(text, 7)), expected)
    if difference:
        problems.append("7, options and settings: " + difference)
    expected = []
    for program in PROGRAMS:
        expected += words(f"{program}:") + entry_words(PROGRAMS[program]["exit_codes"])
    difference = first_difference(words(doc_section(text, 8)), expected)
    if difference:
        problems.append("8, exit codes: " + difference)
    for name, meaning in PROGRAMS["tunelore"]["modes"]:
        if not contains(words(doc_section(text, 3)), words(f"Mode {name} {meaning}")):
            problems.append(f"3: mode {name} is not said as the table says it")
    return problems


# The man pages: OPTIONS, ENVIRONMENT and EXIT STATUS, and tunelore's modes.

def man_section(text, name):
    match = re.search(r"^\.Sh %s\n(.*?)(?=^\.Sh |\Z)" % name, text, re.S | re.M)
    return match.group(1) if match else ""


def man_words(section):
    """The words of a section as it reads: list macros left out, and in an item's tag the
    macros' names (Fl adds its dash)."""
    out = []
    for line in section.split("\n"):
        if re.match(r"\.(Bl|El|Pp)\b", line):
            continue
        if line.startswith(".It"):
            tag = []
            tokens = line.split()[1:]
            for i, token in enumerate(tokens):
                if token in ("Fl", "Ev", "Ar", "Cm", "Pa"):
                    continue
                tag.append(("-" if i and tokens[i - 1] == "Fl" else "") + token)
            out += words(" ".join(tag))
        else:
            out += words(line)
    return out


def man_problems(program, text):
    problems = []
    reference = PROGRAMS[program]
    for section, key in [("OPTIONS", "options"), ("ENVIRONMENT", "settings"),
                         ("EXIT STATUS", "exit_codes")]:
        difference = first_difference(man_words(man_section(text, section)),
                                      entry_words(reference[key]))
        if difference:
            problems.append(f"{section}: {difference}")
    for name, meaning in reference["modes"]:
        if not contains(man_words(man_section(text, "DESCRIPTION")), words(f"{name} {meaning}")):
            problems.append(f"DESCRIPTION: mode {name} is not said as the table says it")
    return problems


def help_problems(program, text):
    reference = PROGRAMS[program]
    problems = []
    for heading, key in [("Options:", "options"), ("Settings (environment variables):", "settings"),
                         ("Exit codes:", "exit_codes")]:
        if not contains(words(text), words(heading) + entry_words(reference[key])):
            problems.append(f"{heading} is not the table")
    return problems


def help_of(program):
    return subprocess.run([os.path.join(BIN_DIR, program), "--help"], capture_output=True,
                          text=True, check=True).stdout


def changed(text, pattern, replacement):
    """The text with the first match of pattern replaced; the pattern must be there."""
    new, count = re.subn(pattern, replacement, text, count=1)
    assert count == 1, pattern
    return new


class PlacesAgreeWithTheTables(unittest.TestCase):
    def test_readme(self):
        self.assertEqual(readme_problems(read("README.md"), read("doc", "REFERENCE.md")), [])

    def test_manual(self):
        self.assertEqual(doc_problems(read("doc", "TUNELORE.DOC")), [])

    def test_man_pages(self):
        for program, page in MAN_PAGES.items():
            with self.subTest(page=page):
                self.assertEqual(man_problems(program, read("doc", page)), [])

    def test_help(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                self.assertEqual(help_problems(program, help_of(program)), [])


class OneWordChangedIsFound(unittest.TestCase):
    """Each check fails when its place says one thing otherwise: a setting's meaning, an
    exit code's, an option's, a mode's."""

    CASES = [
        ("REFERENCE.md setting", lambda: readme_problems(read("README.md"), changed(
            read("doc", "REFERENCE.md"), r"\| `TUNELORE_LOG` \| the run log's", "| `TUNELORE_LOG` | a run log's"))),
        ("REFERENCE.md exit code", lambda: readme_problems(read("README.md"), changed(
            read("doc", "REFERENCE.md"), r"another run using `?temp`?", "another run in temp"))),
        ("README.md mode 1", lambda: readme_problems(
            changed(read("README.md"), r"second\s+copy", "copy"), read("doc", "REFERENCE.md"))),
        ("TUNELORE.DOC setting", lambda: doc_problems(
            changed(read("doc", "TUNELORE.DOC"), r"268435456", "268435457"))),
        ("TUNELORE.DOC exit code", lambda: doc_problems(
            changed(read("doc", "TUNELORE.DOC"), r"a\s+wrong\s+command\s+line", "a bad command line"))),
        ("TUNELORE.DOC mode 1", lambda: doc_problems(
            changed(read("doc", "TUNELORE.DOC"), r"second\s+copy", "copy"))),
        ("tunelore.1 option", lambda: man_problems("tunelore", changed(
            read("doc", "tunelore.1"), r"tracker\s+format", "tracker kind"))),
        ("tunelore.1 mode 1", lambda: man_problems("tunelore", changed(
            read("doc", "tunelore.1"), r"second\s+copy", "copy"))),
        ("tunelore-setup.1 setting", lambda: man_problems("tunelore-setup", changed(
            read("doc", "tunelore-setup.1"), r"map\s+to\s+host", "map onto host"))),
        ("dirview.1 exit code", lambda: man_problems("dirview", changed(
            read("doc", "dirview.1"), r"layout\s+is\s+not\s+clear", "layout is unclear"))),
    ]

    def test_each_place_fails_on_a_changed_word(self):
        for name, problems in self.CASES:
            with self.subTest(place=name):
                self.assertNotEqual(problems(), [])


if __name__ == "__main__":
    unittest.main()
