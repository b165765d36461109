#pragma once
// The cashier, kitchen and bar printers as stored, and where each prints now.
//
// POSReceiptSetup keeps each printer's place in the print system's sorted list of queues (-1 =
// none chosen); ReceiptPrinters keeps the queue's name beside it (storedQueueName(); empty in a file
// stored before names were kept, and when none is chosen). The name decides where a job goes,
// whatever the list holds; the place only when there is no name.
//
// - storedQueueName() is how a queue's name (UTF-8) is kept, whatever characters it holds: as code
//   page 950 text when that reads back as the same name, otherwise (a Korean queue name, an emoji)
//   as "#" and the name's UTF-8 bytes, every byte outside printable ASCII (the blank too) and every
//   "%" written as "%XX" (capital hex). A print server's queue name never holds "#", so no name kept
//   as code page 950 text reads as that form; a name that itself starts with "#" is kept in that
//   form too. queueNameOf() reads either back: a text that is not exactly what storedQueueName()
//   writes for some name reads as code page 950, as every name stored before did.
// - findPrinter(): where a stored printer prints now, given the queues (UTF-8 names in the print
//   system's order) and the default queue's place (-1 = none). With a name: the queue of that name
//   wherever it stands now, or Missing (never another queue) when there is none, whatever else the
//   list holds. Without a name: the queue at the stored place, else the default queue, else
//   NoPrinter.
// - storedPrinters() reads the three from the open database (-1 and no name without a set-up
//   record). storePrinterNames() writes the three names as stored (the record is inserted when
//   missing); storePrinterPlace() writes one printer's place. These three commit nothing: the
//   caller does.
// - What printing stores of the printers is written as the caller says (NamesCommit): ByCaller
//   leaves it in the open transaction, for a caller that commits its own work after (a sale's
//   checkout, which tells what fails); AtOnce writes and commits it when the database has nothing
//   else pending (a failure to write or commit it then leaves nothing pending and is thrown), and
//   otherwise leaves it in the open transaction with the work under way, so that the work (an open
//   sale) is never committed half-way.
// - takeQueueNames(), for a file stored before names were kept, given the queues of a listing that
//   answered (UTF-8 names in the print system's order): each printer stored without a name takes
//   the name of the queue at its stored place, whatever its characters, so that no listing after it
//   moves the printer. A place outside the list (or -1) takes none. Writes the names as `commit`
//   says (storePrinterNames) when one was taken, and tells whether it wrote.
// - followPrinterPlace() writes, as `commit` says, the place where a printer's queue stands now
//   when it was found by its name elsewhere, so that the stored place follows the name.
// - chooseDefaultPrinters() sets all three to the default queue (place and name), or to none (-1,
//   no name) when there is no default: what a new database starts with.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct POSReceiptSetup;
struct ReceiptPrinters;

enum class PrinterRole { Cashier = 0, Kitchen = 1, Bar = 2 };

// Where a printer is stored: its place in POSReceiptSetup and its name in ReceiptPrinters.
struct StoredPrinterFields {
  std::int32_t POSReceiptSetup::*place;
  const char* ReceiptPrinters::*name;
};
// By PrinterRole: the one table of which fields hold which printer.
const std::array<StoredPrinterFields, 3>& storedPrinterFields();

struct StoredPrinter {
  int place = -1;
  std::string name;  // as stored (storedQueueName); empty: go by the place
  bool operator==(const StoredPrinter&) const = default;
};

using StoredPrinters = std::array<StoredPrinter, 3>;  // by PrinterRole

struct PrinterFound {
  enum Kind { Queue, Missing, NoPrinter };
  Kind kind = NoPrinter;
  std::string queue;  // Queue: the queue's name; Missing: the stored name (UTF-8 both)
  int place = -1;     // Queue: its place in the list now
};

std::string storedQueueName(std::string_view queue);
std::string queueNameOf(std::string_view stored);

PrinterFound findPrinter(const StoredPrinter& printer, const std::vector<std::string>& queues, int defaultPlace);

StoredPrinters storedPrinters();
void storePrinterNames(const std::array<std::string, 3>& names);
void storePrinterPlace(PrinterRole role, int place);
enum class NamesCommit { AtOnce, ByCaller };
bool takeQueueNames(const std::vector<std::string>& queues, NamesCommit commit = NamesCommit::AtOnce);
void followPrinterPlace(PrinterRole role, int place, NamesCommit commit);
void chooseDefaultPrinters(const std::vector<std::string>& queues, int defaultPlace);
