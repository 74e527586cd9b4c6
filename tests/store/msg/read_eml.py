#!/usr/bin/python3
"""Reads an .eml file with Python's email package, one line per fact:
  subject <text> / from <text> / to <text> / cc <text>
  part <content type> <file name or -> <payload hex>   for each leaf part"""
import email
import email.policy
import sys


def main():
    with open(sys.argv[1], "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    out = []
    for name in ("subject", "from", "to", "cc"):
        out.append("%s %s" % (name, message.get(name, "")))
    for part in message.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        out.append("part %s %s %s" % (part.get_content_type(), part.get_filename() or "-",
                                      payload.hex()))
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


main()
