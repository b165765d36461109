#pragma once
// Independent readers (Python's standard library) for the table files the program writes:
// each gives one line per table row, the cells joined by "|", a line break inside a cell
// shown as "\n". A failed read gives "ERROR: ..." (see run_python.h).
#include <QString>
#include <string>

#include "run_python.h"

namespace qbtest {

inline QString csvRows(const std::string& path) {
  return runPython(
      "import csv, sys\n"
      "for r in csv.reader(open(sys.argv[1], encoding='utf-8', newline='')):\n"
      "  print('|'.join(c.replace('\\n', '\\\\n') for c in r))\n",
      {QString::fromStdString(path)});
}

inline QString htmlTableRows(const std::string& path) {
  return runPython(
      "import sys, html.parser\n"
      "class P(html.parser.HTMLParser):\n"
      "  def __init__(s): super().__init__(); s.rows=[]; s.cell=None\n"
      "  def handle_starttag(s, t, a):\n"
      "    if t=='tr': s.rows.append([])\n"
      "    if t in ('td','th'): s.cell=''\n"
      "  def handle_endtag(s, t):\n"
      "    if t in ('td','th'): s.rows[-1].append(s.cell); s.cell=None\n"
      "  def handle_data(s, d):\n"
      "    if s.cell is not None: s.cell+=d\n"
      "p=P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
      "for r in p.rows: print('|'.join(c.replace('\\n', '\\\\n') for c in r))\n",
      {QString::fromStdString(path)});
}

// Rich text tables: \uN? escapes, \line breaks and bold switches decoded.
inline QString documentTableRows(const std::string& path) {
  return runPython(
      "import re, sys\n"
      "t=open(sys.argv[1], encoding='ascii').read()\n"
      "assert t.startswith('{\\\\rtf1')\n"
      "def dec(s):\n"
      "  s=re.sub(r'\\\\u(-?\\d+)\\?', lambda m: chr(int(m.group(1)) % 65536), s)\n"
      "  s=s.replace('\\\\line ', '\\\\n').replace('\\\\b0','').replace('\\\\b ','')\n"
      "  return re.sub(r'\\\\([\\\\{}])', r'\\1', s)\n"
      "for row in t.split('\\\\row')[:-1]:\n"
      "  print('|'.join(dec(c) for c in re.findall(r'\\\\pard\\\\intbl ?(.*?)\\\\cell', row, re.S)))\n",
      {QString::fromStdString(path)});
}

}  // namespace qbtest
