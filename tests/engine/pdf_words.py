#!/usr/bin/python3
"""Prints the words of EXPECTED that the text of TEXT lacks, one a line. Both are compared after
NFKC normalisation (pdftotext gives Arabic letters in their presentation forms), with the
bidirectional controls pdftotext puts around right-to-left runs as blanks; words are runs of
letters and digits, so that punctuation next to a right-to-left run does not matter.
Usage: pdf_words.py TEXT EXPECTED"""
import re
import sys
import unicodedata

BIDI_CONTROLS = {c: " " for c in [*range(0x202A, 0x202F), *range(0x2066, 0x206A)]}


def words(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    return re.findall(r"\w+", unicodedata.normalize("NFKC", text.translate(BIDI_CONTROLS)))


def main():
    found = set(words(sys.argv[1]))
    for word in dict.fromkeys(words(sys.argv[2])):
        if word not in found:
            print(word)


main()
