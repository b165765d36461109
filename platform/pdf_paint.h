#pragma once
// Painting a page job (platform/printers.h) into a PDF document of its exact paper size, with
// QPdfWriter, which asks no print server.
//
// - pdfOfPages() paints into a private temporary file, removed after, and gives its bytes.
// - printPagesToPdf() writes the PDF file `pdfFile` whole under a temporary name and puts it in
//   place once complete.
// Both give false with `error` set (the job's printer named, or "沒有列印機, 無法列印." without one)
// when the pages could not be painted.
#include <QByteArray>
#include <QString>

#include "platform/printers.h"

namespace qb {

bool pdfOfPages(const PageJob& job, QByteArray* pdf, QString* error);
bool printPagesToPdf(const PageJob& job, const QString& pdfFile, QString* error);

}  // namespace qb
