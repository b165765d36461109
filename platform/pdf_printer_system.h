#pragma once
// PdfPrinterSystem: printers for tests. A printer list that setPrinters() changes between calls,
// each page job written as the next PDF file of a folder ("job-001.pdf", ...), raw jobs kept in
// memory, and a print server that does not answer simulated without a wait. It follows the same
// rules of the run as the real system (jobStoppedByRun, jobFailed of platform/printers.h).
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "platform/printers.h"

namespace qb {

class PdfPrinterSystem : public PrinterSystem {
 public:
  struct Job {
    QString printer;   // the queue name
    QString title;
    QString pdfFile;   // empty for a raw job
    std::string raw;   // the bytes of a raw job
    QSizeF paperMm;    // the paper size asked for (the PDF holds it in whole points)
  };

  PdfPrinterSystem(QString folder, QStringList names = {QStringLiteral("Receipt")}, int defaultIndex = 0);

  PrinterList listPrinters() override;
  bool printPages(const PageJob& job, QString* error) override;
  bool writeRawJob(const QString& printer, std::string_view bytes) override;
  void setPrinters(QStringList names, int defaultIndex);

  std::vector<Job> jobs;
  bool failPrinting = false;  // page jobs fail with "無法列印"
  bool failRaw = false;       // raw jobs fail
  // The server does not answer: the list and every job fail as they would once its time is
  // over (at once), recorded in the open run.
  bool serverSilent = false;
  int listings = 0;  // how often the list was asked for
  // The PDF files written, in order.
  QStringList pdfFiles() const;

 private:
  // The run's server fault stops a job on `printer` (the silent server's recorded first).
  bool stopped(const QString& printer, bool pageJob, QString* error);

  QString folder_;
  QStringList names_;
  int defaultIndex_;
};

}  // namespace qb
