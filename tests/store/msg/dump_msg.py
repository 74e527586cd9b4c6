#!/usr/bin/python3
"""Lists an MSG file as olefile reads it, one line per storage or stream:
  clsid <path> <class id>          for each storage with a class id (the root is "/")
  stream <path> <size> <hex>       for each stream up to 1 MB
  large <path> <size> <sha256>     for each larger stream
  text <path> <text>               for each Unicode string stream, decoded (escapes for CR/LF)
Paths join names with "/"."""
import hashlib
import sys

import olefile


def main():
    # Large storages come as long chains of siblings, which olefile walks recursively.
    sys.setrecursionlimit(100000)
    ole = olefile.OleFileIO(sys.argv[1])
    out = []
    root_clsid = ole.root.clsid
    if root_clsid:
        out.append("clsid / " + root_clsid)
    for entry in ole.listdir(streams=True, storages=True):
        path = "/".join(entry)
        kind = ole.get_type(entry)
        if kind == olefile.STGTY_STORAGE:
            clsid = ole.getclsid(entry)
            if clsid:
                out.append("clsid " + path + " " + clsid)
            continue
        data = ole.openstream(entry).read()
        if len(data) > 1 << 20:
            out.append("large %s %d %s" % (path, len(data), hashlib.sha256(data).hexdigest()))
            continue
        out.append("stream %s %d %s" % (path, len(data), data.hex()))
        if path.endswith("001F") and "__substg1.0_" in entry[-1]:
            text = data.decode("utf-16-le")
            text = text.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")
            out.append("text " + path + " " + text)
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


main()
