#!/usr/bin/python3
"""Checks that every RFC 2047 encoded word and every RFC 2231 parameter section of a MIME file's
headers decodes on its own: a reader may decode each one apart, and Python's own reader, which
joins the bytes of neighbouring words back, would hide a character cut in two.

Prints "checked <n>" with the number of words and sections read, then one line per failure:
"split: <header>: <word or section>", and "defect: <header>: <defect>" for each undecodable
text Python's email package finds in a header (its other defects are not this script's)."""
import base64
import binascii
import quopri
import re
import sys
import urllib.parse
from email import errors, policy
from email.parser import BytesParser

WORD = re.compile(r"=\?([^?*]+)(?:\*[^?]*)?\?([bBqQ])\?([^?]*)\?=")
# name*0*=charset'language'value, name*1*=value, or name*=charset'language'value.
SECTION = re.compile(r"([A-Za-z0-9_.-]+)\*(?:(\d+)\*|)=\s*([^;\s]*)")


def word_bytes(encoding, text):
    if encoding in "bB":
        return base64.b64decode(text + "=" * (-len(text) % 4), validate=True)
    return quopri.decodestring(text.replace("_", " ").encode("ascii"), header=True)


def check_value(header, value, failures):
    checked = 0
    unfolded = re.sub(r"\r?\n[ \t]", " ", value)
    for match in WORD.finditer(unfolded):
        checked += 1
        charset, encoding, text = match.groups()
        try:
            word_bytes(encoding, text).decode(charset, "strict")
        except (binascii.Error, LookupError, UnicodeDecodeError, ValueError):
            failures.append(f"split: {header}: {match.group(0)}")
    charsets = {}
    for match in SECTION.finditer(unfolded):
        name, number, text = match.groups()
        checked += 1
        if number in (None, "0"):
            charset, _, rest = text.partition("'")
            _, _, text = rest.partition("'")
            charsets[name] = charset or "us-ascii"
        try:
            urllib.parse.unquote_to_bytes(text).decode(charsets.get(name, "us-ascii"), "strict")
        except (LookupError, UnicodeDecodeError):
            failures.append(f"split: {header}: {match.group(0)}")
    return checked


def main():
    with open(sys.argv[1], "rb") as f:
        message = BytesParser(policy=policy.default).parse(f)
    checked = 0
    failures = []
    for part in message.walk():
        for header, value in part.raw_items():
            checked += check_value(header, str(value), failures)
        for header, value in part.items():
            for defect in getattr(value, "defects", ()):
                if isinstance(defect, errors.UndecodableBytesDefect):
                    failures.append(f"defect: {header}: {type(defect).__name__}")
    print(f"checked {checked}")
    for failure in failures:
        print(failure)


main()
