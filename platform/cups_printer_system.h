#pragma once
// CupsPrinterSystem: the system's printers through CUPS (platform/ipp_client.h), each call within
// its print run's time (platform/print_run.h).
//
// - The queues come from one CUPS-Get-Printers request; the default from LPDEST or PRINTER, the
//   lpoptions files, or else a CUPS-Get-Default request.
// - A page job is painted into a PDF of the exact paper size on the caller's thread
//   (platform/pdf_paint.h) and sent as application/pdf with that size as its media (a queue with a
//   driver would otherwise put the page on its default paper); a raw job is sent as
//   application/vnd.cups-raw, titled "My Document".
// - The talk with the server runs off the caller's thread (PrintRun::awaitServer): the caller is
//   back within the run's time whatever the server does.
#include "platform/printers.h"

namespace qb {

class CupsPrinterSystem : public PrinterSystem {
 public:
  PrinterList listPrinters() override;
  bool printPages(const PageJob& job, QString* error) override;
  bool writeRawJob(const QString& printer, std::string_view bytes) override;
};

}  // namespace qb
