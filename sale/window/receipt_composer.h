#pragma once
// composeReceipt: prints what a sale needs on paper, from a plain value (sale/receipt_sale.h)
// and the stored receipt layout.
//
// - No line: the message "請先輸入銷售貨品." (owner `owner`), nothing printed.
// - The receipt on the cashier printer (not when its paper width is 0): modes
//   ReceiptAndTickets (a second copy when the remark holds more than blanks, main screen only)
//   and ReceiptOnly.
// - The tickets in modes ReceiptAndTickets and TicketsOnly, one per line on the printer its
//   product names (cashier, kitchen, bar), one print job per ticket when that printer's cut
//   flag is set, else all of a printer's tickets stacked on one page printed after the last
//   line (the 800 x 600 screen prints one job per line whatever the flags).
// - Where everything goes on the paper is planned by sale/receipt_plan.h (planReceipt,
//   planTickets) and drawn by drawPlan. A stored sale printed again (ReceiptSale::reprint)
//   prints no queue text: the receipt's head line ends after the Chinese company name, and its
//   tickets leave the queue line out with everything else where it would be. Any other sale
//   prints its queue label, followed by the number as shown (nothing after the label when the box
//   was emptied).
// - Each printer goes by the queue name kept beside its stored place (model/stored_printers.h),
//   looked up once per call in the queue list: a queue found at another place now takes the job
//   and its stored place follows it; a name no queue has any more prints nothing on another
//   queue ("列印機 <name> 已不存在, 沒有印出."); a printer stored without a name goes by its place.
// - Nothing escapes: a printing failure is recorded in the print run, and the rest still prints; a
//   picture that cannot be decoded is left out (said once a process), and a failure of the
//   printing itself ("無法列印收據: ...") stops it; both are told with the run's failures. A
//   receipt or ticket whose plan is wider than its paper (PagePlan::cut) prints what fits and is
//   recorded as a failure ("紙張太窄, 列印機 <name> 的收據印不全."). Gives true when some job went
//   out and every job did, whole (false when none was to print, e.g. paper width 0 everywhere).
// - The call is one print run (platform/print_run.h) or part of the caller's (a sale's copies):
//   a print server that does not answer is given 10 s in all. Once every job of the run is out,
//   what failed is told (tellPrintFailures): one message a kind of failure, naming every printer
//   that printed nothing or printed cut, e.g. "列印伺服器沒有回應, 列印機 PDF, KITCHEN 沒有印出.";
//   a call that is part of a larger run leaves the telling to its caller.
// - The layout is read from the database's POSReceiptSetup record inside the caller's
//   transaction (the design values when there is none); nothing else is written than a stored
//   place that follows its queue, and the names a file stored before names were kept takes from
//   the list (takeQueueNamesFrom of shell/printer_choice.h). A printer without a stored name is
//   named by its role in what is told ("廚房列印機"). The caller says who commits these (`names`,
//   model/stored_printers.h): NamesCommit::AtOnce stores and commits them at once when nothing else
//   is pending, else leaves them with the work under way (a print asked for, F11);
//   NamesCommit::ByCaller leaves them to the caller, which commits its own work after (a sale's
//   checkout) and tells what fails of that. Storing never stops a job: a failure to store is told
//   with the printing's failures ("無法儲存列印機名稱: ..."), unless it left the caller's transaction
//   failed, which its commit then tells.
#include "model/stored_printers.h"
#include "sale/receipt_sale.h"

class QWidget;

bool composeReceipt(const ReceiptSale& sale, ReceiptMode mode, ReceiptVariant variant, QWidget* owner,
                    NamesCommit names = NamesCommit::AtOnce);
// Tells what the open print run recorded and did not tell yet (see above), each kind once a run.
void tellPrintFailures(QWidget* owner);
