#!/usr/bin/env python3
# Writes a small PDF (Helvetica text pages) without any tools beyond Python.
import sys

title = "NK-4630 Instrument Suite"
pages = [[
    ("H", "NK-4630 Instrument Suite"),
    ("h", "User's Manual (short edition)"),
    ("p", ""),
    ("s", "Starting"),
    ("p", "Start Benchware from the desktop menu or with the command Benchware."),
    ("p", "A splash window shows the program version while the settings and the"),
    ("p", "windows load; the main window then opens with its menus."),
    ("p", ""),
    ("s", "Your data folder"),
    ("p", "Everything the program writes lives in ~/.local/share/Nardek/InstrumentSuite:"),
    ("p", "  settings.dat   your settings, written when the program closes"),
    ("p", "  Graphics       pictures used by the windows"),
    ("p", "  DemoData       demonstration files"),
    ("p", "  Manual         this manual"),
    ("p", "  ComData        device-parameter files and the communication dump"),
    ("p", "The four folders are refreshed from the installation at every start, so"),
    ("p", "keep your own files elsewhere."),
    ("p", ""),
    ("s", "Closing"),
    ("p", "File > Exit, or the window's close box, asks whether to close the suite."),
    ("p", "Your settings are saved when you answer Yes."),
    ("p", ""),
    ("s", "Resetting the settings"),
    ("p", "Restoring the default settings restarts the program about one second"),
    ("p", "later; nothing of the old settings is written back."),
    ("p", ""),
    ("s", "About"),
    ("p", "Help > About shows the version, the maker and a link to its web site."),
    ("p", "Click it or switch to another window to close it."),
]]

fonts = {"H": ("F2", 22), "h": ("F1", 13), "s": ("F2", 14), "p": ("F1", 11)}

def esc(t):
    return t.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")

objs = []
def add(body):
    objs.append(body)
    return len(objs)

catalog = add(None)
pages_obj = add(None)
f1 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
f2 = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>")
kids = []
for page in pages:
    y = 780
    ops = ["BT"]
    for kind, text in page:
        font, size = fonts[kind]
        y -= size + 6
        ops.append("/%s %d Tf 1 0 0 1 64 %d Tm (%s) Tj" % (font, size, y, esc(text)))
    ops.append("ET")
    stream = "\n".join(ops).encode("cp1252")
    content = add(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream")
    kids.append(add(("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] "
                     "/Resources << /Font << /F1 %d 0 R /F2 %d 0 R >> >> /Contents %d 0 R >>"
                     % (pages_obj, f1, f2, content)).encode()))
objs[catalog - 1] = ("<< /Type /Catalog /Pages %d 0 R >>" % pages_obj).encode()
objs[pages_obj - 1] = ("<< /Type /Pages /Kids [%s] /Count %d >>"
                       % (" ".join("%d 0 R" % k for k in kids), len(kids))).encode()
info = add(("<< /Title (%s - User's Manual) /Producer (Benchware) >>" % esc(title)).encode())

out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
offsets = []
for i, body in enumerate(objs, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
for o in offsets:
    out += b"%010d 00000 n \n" % o
out += b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, catalog, info, xref)
open(sys.argv[1], "wb").write(out)
