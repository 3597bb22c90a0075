#!/usr/bin/env python3
"""Writes the embedded help pages resources/help_*.htm from their sources tools/help/help_*.htm.in.

The sources are ASCII with LF line ends, in the HTML subset the help view understands. Each page is
written with CR LF line ends and a terminating NUL byte, because the program reads it as a C string.
"@SITE_ROOT@" becomes the default of ZT_SITE_ROOT in the root CMakeLists.txt.

The help view joins source lines without a space and keeps one saved style, not a stack; so the pages
are checked for what would show wrongly: words joined across lines, unknown tags, unbalanced or
nested styles, links inside bold or italic text, and link targets that are neither a page nor a plain
https address.

Usage: python3 tools/help/make_help_pages.py
"""
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
PAGES = ["help_0.htm", "help_1.htm", "help_2.htm", "help_4.htm"]
SINGLE_TAGS = {"br", "li", "/li"}
PAIRED_TAGS = {"b", "i", "u", "ul", "h2", "h3", "h4"}
STYLES = {"b", "i", "u"}
HEADINGS = {"h2", "h3", "h4"}
WEB_ADDRESS = re.compile(r"https://[A-Za-z0-9._~:/?#=&%-]+")


def site_root():
    match = re.search(r'set\(ZT_SITE_ROOT "([^"]+)"', (ROOT / "CMakeLists.txt").read_text())
    if match is None:
        sys.exit("make_help_pages: no default for ZT_SITE_ROOT in CMakeLists.txt")
    return match.group(1)


def check_link(tag, open_tags):
    match = re.fullmatch(r'a href="([^"]*)"', tag)
    if match is None:
        return [f"<{tag}>: a link is written <a href=\"target\">"]
    errors = []
    target = match.group(1)
    if target not in PAGES and WEB_ADDRESS.fullmatch(target) is None:
        errors.append(f"{target}: neither a help page nor a plain https address")
    if STYLES & set(open_tags):
        errors.append(f"<{tag}>: a link resets bold, italic and underline, so it cannot stand inside them")
    return errors


def check_tags(text):
    errors = []
    open_tags = []
    position = 0
    for match in re.finditer(r"<([^<>]*)>", text):
        if "<" in text[position : match.start()]:
            errors.append("a '<' without '>' hides the text after it")
        position = match.end()
        tag = match.group(1)
        name = tag.lstrip("/")
        if tag.startswith("a "):
            errors += check_link(tag, open_tags)
            open_tags.append("a")
        elif tag == "/a" or (tag.startswith("/") and name in PAIRED_TAGS):
            if not open_tags or open_tags[-1] != name:
                errors.append(f"<{tag}> closes nothing open")
            else:
                open_tags.pop()
        elif tag in PAIRED_TAGS:
            if tag in open_tags or (tag in HEADINGS and HEADINGS & set(open_tags)):
                errors.append(f"<{tag}> inside itself or another heading")
            open_tags.append(tag)
        elif tag not in SINGLE_TAGS:
            errors.append(f"<{tag}> is not a tag of the help pages")
    if "<" in text[position:]:
        errors.append("a '<' without '>' hides the text after it")
    errors += [f"<{tag}> is never closed" for tag in open_tags]
    return errors


def check(text):
    errors = []
    if not text.isascii() or "\r" in text or "\0" in text:
        errors.append("the source must be ASCII with LF line ends")
    lines = text.split("\n")
    for number, (line, following) in enumerate(zip(lines, lines[1:]), 1):
        if line and following and not line.endswith((" ", ">")) and not following.startswith("<"):
            errors.append(f"line {number}: the line break would join two words")
    return errors + check_tags(text)


def main():
    root = site_root()
    failed = False
    for page in PAGES:
        source = HERE / (page + ".in")
        text = source.read_text(encoding="ascii", errors="replace").replace("@SITE_ROOT@", root)
        errors = check(text)
        for error in errors:
            print(f"{source.relative_to(ROOT)}: {error}", file=sys.stderr)
        failed = failed or bool(errors)
        if not errors:
            data = text.replace("\n", "\r\n").encode("ascii") + b"\0"
            (ROOT / "resources" / page).write_bytes(data)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
