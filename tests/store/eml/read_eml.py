#!/usr/bin/python3
"""Reads a MIME file with Python's email package and prints what a mail program would see, one
fact a line, so that a test can compare it: headers decoded, the tree of parts, file names,
content ids, the text of each text part and the decoded bytes of every leaf part.

Lines: "<path> <key>: <value>", path "m" for the top message, "m.2" for its second part,
"m.3.m" for a message inside the third part."""
import json
import sys
from email import policy
from email.parser import BytesParser


def addresses(header):
    out = []
    for group in header.groups:
        if group.display_name is not None and not group.addresses:
            out.append(group.display_name + ":;")
        for a in group.addresses:
            # A name before an empty address ("Name <>") reads as the address "<>".
            spec = "" if a.addr_spec == "<>" else a.addr_spec
            out.append(f"{a.display_name} <{spec}>" if a.display_name else spec)
    return "; ".join(out)


def show_message(msg, path):
    print(f"{path} header-names: {','.join(msg.keys())}")
    for name in ("From", "Sender", "To", "Cc", "Bcc"):
        if msg[name] is not None:
            print(f"{path} {name}: {addresses(msg[name])}")
    for name in ("Subject", "Date", "Message-ID", "In-Reply-To", "References", "MIME-Version",
                 "Importance", "X-Priority", "Priority", "Sensitivity"):
        if msg[name] is not None:
            print(f"{path} {name}: {msg[name]}")
    # The id as written, for ids this package's parser cuts (an "@" in the left part).
    for name, value in msg.raw_items():
        if name.lower() == "message-id":
            print(f"{path} message-id-text: {value.strip()}")
    # The subject as it stands, blanks at the ends included.
    if msg["Subject"] is not None:
        print(f"{path} subject-text: {json.dumps(str(msg['Subject']), ensure_ascii=False)}")
    show_part(msg, path)


def show_part(part, path):
    print(f"{path} type: {part.get_content_type()}")
    defects = len(part.defects)
    if defects:
        print(f"{path} defects: {defects}")
    if part.get_content_type() == "message/rfc822":
        print(f"{path} filename: {part.get_filename()}")
        show_message(part.get_payload(0), path + ".m")
        return
    if part.is_multipart():
        for i, child in enumerate(part.get_payload(), 1):
            show_part(child, f"{path}.{i}")
        return
    if part.get_content_disposition():
        print(f"{path} disposition: {part.get_content_disposition()}")
    if part.get_filename() is not None:
        print(f"{path} filename: {part.get_filename()}")
    for name in ("Content-ID", "Content-Location"):
        if part[name] is not None:
            print(f"{path} {name.lower()}: {part[name]}")
    if part.get_content_maintype() == "text":
        print(f"{path} charset: {part.get_content_charset()}")
        text = part.get_content()
        if "\n" in text.replace("\r\n", ""):
            print(f"{path} bare-line-ends: yes")
        print(f"{path} text: {json.dumps(text.replace(chr(13) + chr(10), chr(10)), ensure_ascii=False)}")
    print(f"{path} bytes: {(part.get_payload(decode=True) or b'').hex()}")


with open(sys.argv[1], "rb") as f:
    show_message(BytesParser(policy=policy.default).parse(f), "m")
