/*
 * Paints a page job into a PDF with QPdfWriter at the job's exact paper size and with no margins.
 * paintPages() does the painting into a named file. pdfOfPages() runs it into a temporary file and
 * hands back the bytes. printPagesToPdf() runs it under a temporary name through
 * replaceFileSafely, so the target file appears only when complete. Every failure goes through
 * paintFailed(), which gives false and sets a message naming the job's printer, or the no-printer
 * message when the job has none.
 */
#include "platform/pdf_paint.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include "platform/safe_file_write.h"

namespace qb {

namespace {

// The resolution pages are painted at, dots per inch.
constexpr int kPaintDpi = 1200;

bool paintFailed(const PageJob& job, QString* error) {
  if (error)
    *error = printFailureText(job.printer.isEmpty() ? PrintFailure::NoPrinter : PrintFailure::Other,
                              job.printer.isEmpty() ? QStringList() : QStringList{job.printer});
  return false;
}

// Fails before painting when there are no pages or the paper has no width or height; pages are
// numbered from 1, and each page after the first begins with newPage().
bool paintPages(const PageJob& job, const QString& pdfFile, QString* error) {
  if (job.pageCount < 1 || job.paperMm.width() <= 0 || job.paperMm.height() <= 0) return paintFailed(job, error);
  QPdfWriter out(pdfFile);
  out.setResolution(kPaintDpi);
  const QPageSize size(job.paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  if (!out.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter)))
    return paintFailed(job, error);
  out.setTitle(job.title);
  QPainter p;
  if (!p.begin(&out)) return paintFailed(job, error);
  // With the 1200 dpi set above this is 1200 / 25.4 ≈ 47.24 dots per millimetre, which drawPage
  // uses to turn millimetres into device dots.
  const double dotsPerMm = out.resolution() / 25.4;
  for (int page = 1; page <= job.pageCount; ++page) {
    if (page > 1) out.newPage();
    if (job.drawPage) job.drawPage(p, page, dotsPerMm);
  }
  if (!p.end()) return paintFailed(job, error);
  return true;
}

}  // namespace

bool pdfOfPages(const PageJob& job, QByteArray* pdf, QString* error) {
  QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("qb-print-XXXXXX.pdf")));
  if (!file.open()) return paintFailed(job, error);
  // The painter writes through the file's own path while this handle stays open; any message
  // paintPages set is kept as it is.
  if (!paintPages(job, file.fileName(), error)) return false;
  *pdf = file.readAll();  // the painted file, read through the handle that keeps it private
  // An empty read counts as a failure even when painting reported success.
  if (!pdf->isEmpty()) return true;
  return paintFailed(job, error);
}

bool printPagesToPdf(const PageJob& job, const QString& pdfFile, QString* error) {
  return replaceFileSafely(
      pdfFile, [&](const QString& temp, QString* err) { return paintPages(job, temp, err); }, error);
}

}  // namespace qb
