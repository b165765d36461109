#pragma once
// Reading the PDFs that tests print (poppler's command-line tools): page count and size, the
// words of a page with their boxes in millimetres, and a page as a PNG.

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace qbtest {

inline QString runTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return "ERROR: " + QString::fromUtf8(p.readAllStandardError());
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Page size of the first page in millimetres.
inline QSizeF pdfPageSizeMm(const QString& pdf) {
  QRegularExpressionMatch m =
      QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(runTool("pdfinfo", {pdf}));
  if (!m.hasMatch()) return {};
  return QSizeF(m.captured(1).toDouble() * 25.4 / 72.0, m.captured(2).toDouble() * 25.4 / 72.0);
}

struct PdfWord {
  QString text;
  double xMin, yMin, xMax, yMax;  // millimetres from the top-left corner
};

// The words of every page, in reading order, with their boxes (pdftotext -bbox).
inline std::vector<PdfWord> pdfWords(const QString& pdf) {
  const QString html = runTool("pdftotext", {"-bbox", pdf, "-"});
  std::vector<PdfWord> words;
  static const QRegularExpression re(
      "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
  const double k = 25.4 / 72.0;
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    QString text = m.captured(5);
    text.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
    words.push_back({text, m.captured(1).toDouble() * k, m.captured(2).toDouble() * k,
                     m.captured(3).toDouble() * k, m.captured(4).toDouble() * k});
  }
  return words;
}

inline QStringList pdfWordTexts(const QString& pdf) {
  QStringList out;
  for (const PdfWord& w : pdfWords(pdf)) out << w.text;
  return out;
}

// The first word equal to `text`, or nullptr.
inline const PdfWord* findWord(const std::vector<PdfWord>& words, const QString& text) {
  for (const PdfWord& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

// The first page drawn at `dpi` dots per inch (pdftoppm); a null image when it cannot be drawn.
inline QImage pdfPageImage(const QString& pdf, int dpi) {
  const QString base = pdf + QStringLiteral(".page");
  runTool("pdftoppm", {"-r", QString::number(dpi), "-png", "-singlefile", "-f", "1", "-l", "1", pdf, base});
  return QImage(base + QStringLiteral(".png"));
}

// The plain text of the whole file, laid out.
inline QString pdfText(const QString& pdf) { return runTool("pdftotext", {"-layout", pdf, "-"}); }

}  // namespace qbtest
