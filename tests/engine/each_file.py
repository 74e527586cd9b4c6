#!/usr/bin/python3
"""Runs a one-file reader script (dump_msg.py, read_eml.py) on every file of a list in one
interpreter, so that a test of many files pays for one start. The list file holds the paths
separated by NUL bytes; each file's output follows a line "== <index>", and a script that fails
prints "== error <text>" instead of its lines.
Usage: each_file.py SCRIPT LIST"""
import os
import runpy
import sys


def main():
    script, listing = sys.argv[1], sys.argv[2]
    with open(listing, "rb") as f:
        names = [n for n in f.read().split(b"\0") if n]
    for index, name in enumerate(names):
        sys.stdout.flush()
        sys.stdout.buffer.write(b"== %d\n" % index)
        sys.stdout.buffer.flush()
        sys.argv = [script, os.fsdecode(name)]
        try:
            runpy.run_path(script, run_name="__main__")
        except BaseException as e:  # noqa: BLE001 - a reader's failure is the file's finding
            sys.stdout.flush()
            sys.stdout.buffer.write(("== error %r\n" % e).replace("\n", " ").encode() + b"\n")
        sys.stdout.flush()


main()
