#!/usr/bin/env python3
"""Writes the Windows string tables of quorvel-cli's messages: a resource script with a STRINGTABLE
in US English and one in simplified Chinese, each message under its place in the list of
messages (src/cli/messages.inc), from 1, as the program looks them up.

  string-tables.py MESSAGES.inc ZH_CN.mo OUTPUT.rc

The English texts are the list's own; the Chinese ones come from the catalog that msgfmt made of
po/zh_CN.po, the one translation that the Linux program reads as well.
"""
import ast
import gettext
import re
import sys


def messages(path):
    """The list's (name, English text) pairs, in order."""
    source = open(path, encoding="utf-8").read()
    source = re.sub(r"^\s*//.*$", "", source, flags=re.M)
    found = []
    for name, literals in re.findall(r'QUORVEL_MESSAGE\(\s*(\w+)\s*,((?:\s*"(?:[^"\\]|\\.)*")+)\s*\)',
                                     source):
        text = "".join(ast.literal_eval(literal)
                       for literal in re.findall(r'"(?:[^"\\]|\\.)*"', literals))
        found.append((name, text))
    return found


def rc_string(text):
    """`text` as a wide string literal of a resource script, everything beyond ASCII escaped."""
    out = []
    escaped = False  # whether the last unit was a \x escape, which a hex digit would extend
    for unit in text.encode("utf-16-le").hex(" ", 2).split(" "):
        code = int.from_bytes(bytes.fromhex(unit), "little")
        char = chr(code) if code < 0xD800 or code > 0xDFFF else None
        if escaped and char is not None and char in "0123456789abcdefABCDEF":
            char = None
        escaped = False
        if char == '"':
            out.append('""')
        elif char == "\\":
            out.append("\\\\")
        elif char == "\n":
            out.append("\\n")
        elif char is not None and 0x20 <= code < 0x7F:
            out.append(char)
        else:
            out.append("\\x%04x" % code)
            escaped = True
    return 'L"' + "".join(out) + '"'


def table(language, entries):
    lines = [f"LANGUAGE {language}", "STRINGTABLE", "BEGIN"]
    lines += [f"  {number}, {rc_string(text)}" for number, text in entries]
    return "\n".join(lines + ["END", ""])


def main():
    listed, catalog_path, output = sys.argv[1:4]
    english = messages(listed)
    with open(catalog_path, "rb") as catalog_file:
        chinese = gettext.GNUTranslations(catalog_file)
    numbered = list(enumerate((text for _, text in english), start=1))
    script = ["// Made by po/string-tables.py from src/cli/messages.inc and po/zh_CN.po.", ""]
    script.append(table("LANG_ENGLISH, SUBLANG_ENGLISH_US", numbered))
    script.append(table("LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED",
                        [(number, chinese.gettext(text)) for number, text in numbered]))
    with open(output, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(script))


if __name__ == "__main__":
    main()
