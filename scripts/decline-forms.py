#!/usr/bin/env python3
"""Declines every line of a name list with one build of libDeklinUC.so.

Usage: decline-forms.py LIB.so LIST [DICTIONARY]

A line of LIST is tab-separated:
  fio  m|f|a  Last  First  Middle   GetFIODeklin (a: GetFIODeklinAS)
  fs   m|f|a  Full name             GetFIODeklinFS (a: GetFIODeklinFSAS)
  if   m|f    First names and last  GetIFDeklinFS
  post -      Post                  GetAppointmentDeklin
  office -    Office                GetOfficeDeklin
  nom  -      Full name in any case GetNominativeDeklin
For each line it prints the line, then the forms of cases 1 to 6 and, for
full names, each form of cases 2 to 6 read back to the nominative. With a
DICTIONARY the library loads it first; without one it runs with none.
"""
import ctypes
import sys

CAP = 1024


def main():
    lib = ctypes.CDLL(sys.argv[1])
    if len(sys.argv) > 3 and not lib.SetDictionary(u16(sys.argv[3])):
        sys.exit("the dictionary was refused: " + sys.argv[3])
    buf = (ctypes.c_uint16 * CAP)()
    n = ctypes.c_int32()

    def call(fn, *args):
        n.value = CAP
        rc = fn(*args, buf, ctypes.byref(n))
        text = bytes(buf)[: 2 * n.value].decode("utf-16-le", "replace")
        return text if rc == 0 else "<%d>%s" % (rc, text)

    sexes = {"m": 1, "f": 0}
    out = sys.stdout
    for line in open(sys.argv[2], encoding="utf-8"):
        f = line.rstrip("\n").split("\t")
        kind, sex, args = f[0], f[1], [u16(a) for a in f[2:]]
        forms = []
        for c in range(1, 7):
            if kind == "fio" and sex == "a":
                forms.append(call(lib.GetFIODeklinAS, *args, c))
            elif kind == "fio":
                forms.append(call(lib.GetFIODeklin, *args, ctypes.c_uint8(sexes[sex]), c))
            elif kind == "fs" and sex == "a":
                forms.append(call(lib.GetFIODeklinFSAS, *args, c))
            elif kind == "fs":
                forms.append(call(lib.GetFIODeklinFS, *args, ctypes.c_uint8(sexes[sex]), c))
            elif kind == "if":
                forms.append(call(lib.GetIFDeklinFS, *args, ctypes.c_uint8(sexes[sex]), c))
            elif kind == "post":
                forms.append(call(lib.GetAppointmentDeklin, *args, c))
            elif kind == "office":
                forms.append(call(lib.GetOfficeDeklin, *args, c))
        if kind == "nom":
            forms = [call(lib.GetNominativeDeklin, *args)]
        if kind in ("fio", "fs"):
            forms += ["^" + call(lib.GetNominativeDeklin, u16(t)) for t in forms[1:]]
        out.write(line.rstrip("\n") + "\t" + " | ".join(forms) + "\n")


def u16(s):
    return ctypes.c_char_p(s.encode("utf-16-le") + b"\0\0")


if __name__ == "__main__":
    main()
