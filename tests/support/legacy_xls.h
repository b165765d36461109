#pragma once
// Legacy binary workbooks (.xls) for tests, built byte by byte by a short Python script: a
// compound file holding one "Workbook" stream with one sheet, a shared-string table, text and
// number cells.
//
//   qbtest::writeLegacyXls(dir.file("products.xls"), "[(0,0,'編號'),(1,0,'A01'),(1,2,12.5)]");
//
// The cells are a Python list of (row, column, value), both 0-based; a str value is a text
// cell, a float a number cell. Gives "ok\n", or the script's errors.

#include <QString>
#include <string>

#include "run_python.h"

namespace qbtest {

inline const char* kMakeXls = R"py(
import struct, sys
def rec(t, data): return struct.pack('<HH', t, len(data)) + data
def xlstr(s):  # XLUnicodeString, UTF-16
    return struct.pack('<HB', len(s), 1) + s.encode('utf-16-le')
cells = eval(sys.argv[2])
strings = [v for _,_,v in cells if isinstance(v,str)]
bof = lambda dt: rec(0x0809, struct.pack('<HHHHII', 0x0600, dt, 0x0DBB, 0x07CC, 0, 6))
xf = rec(0x00E0, struct.pack('<HHHBBBBIIH', 0, 0, 0xFFF5, 0x20, 0, 0, 0, 0, 0, 0x20C0))
sst = rec(0x00FC, struct.pack('<II', len(strings), len(strings)) + b''.join(xlstr(s) for s in strings))
name = b'Sheet1'
def globals_(pos):
    bs = rec(0x0085, struct.pack('<IBB', pos, 0, 0) + struct.pack('<BB', len(name), 0) + name)
    return bof(5) + rec(0x0042, struct.pack('<H', 1200)) + xf * 16 + bs + sst + rec(0x000A, b'')
g = globals_(0); g = globals_(len(g))
sheet = bof(0x10) + rec(0x0200, struct.pack('<IIHHH', 0, max(r for r,_,_ in cells) + 1, 0, max(c for _,c,_ in cells) + 1, 0))
for r, c, v in cells:
    if isinstance(v, str): sheet += rec(0x00FD, struct.pack('<HHHI', r, c, 15, strings.index(v)))
    else: sheet += rec(0x0203, struct.pack('<HHHd', r, c, 15, v))
sheet += rec(0x000A, b'')
stream = g + sheet
size = len(stream)
data = stream + b'\0' * (max(4096, (size + 511) // 512 * 512) - size)
nsect = len(data) // 512
fat = [0xFFFFFFFD, 0xFFFFFFFE] + [3 + i for i in range(nsect - 1)] + [0xFFFFFFFE]
fat += [0xFFFFFFFF] * (128 - len(fat))
def dirent(nm, typ, child, start, sz):
    n = nm.encode('utf-16-le') + b'\0\0'
    return n.ljust(64, b'\0') + struct.pack('<HBBIII', len(n), typ, 1, 0xFFFFFFFF, 0xFFFFFFFF, child) + b'\0' * 16 + b'\0' * 20 + struct.pack('<III', start, sz, 0)
d = dirent('Root Entry', 5, 1, 0xFFFFFFFE, 0) + dirent('Workbook', 2, 0xFFFFFFFF, 2, size)
d = d.ljust(512, b'\0')
hdr = bytes.fromhex('D0CF11E0A1B11AE1') + b'\0' * 16 + struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6) + b'\0' * 6
hdr += struct.pack('<IIIIIIIII', 0, 1, 1, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
hdr += struct.pack('<I', 0) + struct.pack('<I', 0xFFFFFFFF) * 108
open(sys.argv[1], 'wb').write(hdr + struct.pack('<128I', *fat) + d + data)
print('ok')
)py";

inline QString writeLegacyXls(const std::string& path, const QString& cells) {
  return runPython(kMakeXls, {QString::fromStdString(path), cells});
}

}  // namespace qbtest
