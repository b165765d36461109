/*
 * Keeps the cashier, kitchen and bar printers in two records: places in POSReceiptSetup and names
 * in ReceiptPrinters. Both are reached through the storedPrinterFields table, indexed by
 * PrinterRole. storedQueueName and queueNameOf convert queue names between UTF-8 and their stored
 * form. findPrinter resolves a stored printer against the current queue list. The store functions
 * write through writable cursors. writeAsSaid wraps those writes with the commit rule that
 * followPrinterPlace and takeQueueNames pass in.
 */
#include "model/stored_printers.h"

#include <functional>

#include "engine286/database.h"
#include "engine286/insert_record.h"
#include "model/cp950_text.h"
#include "model/pos_receipt_setup.h"
#include "model/receipt_printers.h"
#include "model/vexal_cursor.h"

namespace {

constexpr char kEscaped = '#';  // starts a name kept as escaped UTF-8; never in a queue's name

// Printable ASCII other than the blank and '%' goes into the escaped form as is. '%' is excluded
// so that every '%' starts a hex pair.
bool keptLiterally(unsigned char byte) { return byte > 0x20 && byte < 0x7F && byte != '%'; }

// Only capital hex digits count, matching the kHex table that storedQueueName writes, so '%2a' is
// not decoded.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string storedQueueName(std::string_view queue) {
  if (queue.empty()) return {};
  // A name is kept as code page 950 only when the conversion reports it stored and it reads back
  // as the same UTF-8. A leading '#' always takes the escaped form.
  if (queue.front() != kEscaped) {
    const qb::Cp950Written w = qb::writeCp950FromUtf8(queue);
    if (w.stored() && qb::utf8FromCp950(w.bytes) == queue) return w.bytes;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(1, kEscaped);
  // Example: "#A b" becomes "##A%20b": the marker, a literal '#', 'A', the blank as %20, then 'b'.
  for (const char c : queue) {
    const auto u = static_cast<unsigned char>(c);
    if (keptLiterally(u)) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    }
  }
  return out;
}

std::string queueNameOf(std::string_view stored) {
  // Only what storedQueueName writes for some name reads back as that name; any other text that
  // starts with "#" ("#" alone, a name code page 950 holds, a byte escaped otherwise) reads as
  // code page 950.
  if (!stored.empty() && stored.front() == kEscaped) {
    std::string name;
    for (std::size_t i = 1; i < stored.size(); ++i) {
      // A '%' not followed by two capital hex digits is copied as text. The round-trip check below
      // then decides whether the result stands.
      if (stored[i] == '%' && i + 2 < stored.size() && hexDigit(stored[i + 1]) >= 0 && hexDigit(stored[i + 2]) >= 0) {
        name += static_cast<char>(hexDigit(stored[i + 1]) * 16 + hexDigit(stored[i + 2]));
        i += 2;
      } else {
        name += stored[i];
      }
    }
    // Accepted only when the decoded bytes are UTF-8 and encode back to exactly `stored`. For
    // example, "#" alone decodes to an empty name, which encodes to nothing, so it reads as code
    // page 950.
    if (qb::isUtf8(name) && storedQueueName(name) == stored) return name;
  }
  return qb::utf8FromCp950(stored);
}

const std::array<StoredPrinterFields, 3>& storedPrinterFields() {
  // The order must match PrinterRole's values, because storePrinterPlace indexes this table by the
  // role cast to size_t.
  static const std::array<StoredPrinterFields, 3> fields = {{
      {&POSReceiptSetup::printer, &ReceiptPrinters::printerName},
      {&POSReceiptSetup::kPrinter, &ReceiptPrinters::kPrinterName},
      {&POSReceiptSetup::bPrinter, &ReceiptPrinters::bPrinterName},
  }};
  return fields;
}

// A stored name wins outright: it is decoded and matched by exact equality. With no match the
// result is Missing, carrying the decoded name, even when the stored place or the default is
// valid.
PrinterFound findPrinter(const StoredPrinter& printer, const std::vector<std::string>& queues, int defaultPlace) {
  const auto at = [&](int place) {
    return PrinterFound{PrinterFound::Queue, queues[static_cast<std::size_t>(place)], place};
  };
  const int count = static_cast<int>(queues.size());
  if (!printer.name.empty()) {
    const std::string name = queueNameOf(printer.name);
    for (int i = 0; i < count; ++i)
      if (queues[static_cast<std::size_t>(i)] == name) return at(i);
    return {PrinterFound::Missing, name, -1};
  }
  // Without a name: place 5 with three queues is out of range, so a default of 1 gives queues[1]
  // at place 1. Neither in range gives NoPrinter.
  if (printer.place >= 0 && printer.place < count) return at(printer.place);
  if (defaultPlace >= 0 && defaultPlace < count) return at(defaultPlace);
  return {};
}

StoredPrinters storedPrinters() {
  StoredPrinters out;
  vexalCursor<POSReceiptSetup> setup;
  // Only the first record of each table is read. Without a set-up record the places stay -1, and a
  // null name pointer reads as empty.
  if (setup.selectAll() > 0) {
    const POSReceiptSetup* r = setup.fetchFirst();
    for (std::size_t i = 0; i < out.size(); ++i) out[i].place = r->*storedPrinterFields()[i].place;
  }
  vexalCursor<ReceiptPrinters> names;
  if (names.selectAll() > 0) {
    const ReceiptPrinters* r = names.fetchFirst();
    for (std::size_t i = 0; i < out.size(); ++i) {
      const char* name = r->*storedPrinterFields()[i].name;
      out[i].name = name ? name : "";
    }
  }
  return out;
}

void storePrinterNames(const std::array<std::string, 3>& names) {
  vexalCursor<ReceiptPrinters> c(cursorWritable);
  ReceiptPrinters fresh;
  // Without an existing record the names go into a default-constructed one that is then inserted.
  // The c_str pointers borrow from `names`, which stays valid for the whole call.
  ReceiptPrinters* r = c.selectAll() > 0 ? c.fetchFirst() : &fresh;
  for (std::size_t i = 0; i < names.size(); ++i) r->*storedPrinterFields()[i].name = names[i].c_str();
  if (r == &fresh)
    insertRecord(fresh);
  else
    c.storeCurrent();
}

void storePrinterPlace(PrinterRole role, int place) {
  vexalCursor<POSReceiptSetup> c(cursorWritable);
  // Without a set-up record the place is dropped and no record is created.
  if (c.selectAll() == 0) return;
  c.fetchFirst()->*storedPrinterFields()[static_cast<std::size_t>(role)].place = place;
  c.storeCurrent();
}

namespace {

// The open database when it takes changes, else null.
dbDatabase* writableDatabase() {
  dbDatabase* db = ReceiptPrinters::dbDescriptor.boundDatabase();
  return db && db->isOpened() && !db->isReadOnly() ? db : nullptr;
}

// Writes what printing stores of the printers as `commit` says (see the header); whether it wrote.
bool writeAsSaid(NamesCommit commit, const std::function<void()>& write) {
  dbDatabase* db = writableDatabase();
  if (!db) return false;
  // With ByCaller, or with other changes already pending, the write joins the open transaction and
  // this function neither commits nor rolls back.
  if (commit == NamesCommit::ByCaller || db->isModified()) {  // stays with the work pending
    write();
    return true;
  }
  // Nothing else was pending here, so the commit covers only this write.
  try {
    write();
    db->commit();
  } catch (...) {
    // Nothing but this write was pending: whatever the failure left goes, and the failure is told.
    try {
      if (db->isModified() || db->transactionFailed()) db->rollback();
    } catch (const std::exception&) {
    }
    // The original exception is rethrown even when the rollback itself threw a std::exception,
    // which is swallowed.
    throw;
  }
  return true;
}

}  // namespace

void followPrinterPlace(PrinterRole role, int place, NamesCommit commit) {
  writeAsSaid(commit, [&] { storePrinterPlace(role, place); });
}

bool takeQueueNames(const std::vector<std::string>& queues, NamesCommit commit) {
  // Returns false without reading anything when the database is unbound, closed or read-only.
  if (!writableDatabase()) return false;
  const StoredPrinters stored = storedPrinters();
  std::array<std::string, 3> names;
  bool taken = false;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    names[i] = stored[i].name;
    const int place = stored[i].place;
    // A printer keeps any name it already has. One whose place lies outside the list, such as -1,
    // or 4 with four queues, takes none.
    if (!names[i].empty() || place < 0 || place >= static_cast<int>(queues.size())) continue;
    names[i] = storedQueueName(queues[static_cast<std::size_t>(place)]);
    // taken turns true only when some name was actually filled in, so nothing is written when no
    // printer gained a name.
    taken = taken || !names[i].empty();
  }
  if (!taken) return false;
  return writeAsSaid(commit, [&] { storePrinterNames(names); });
}

void chooseDefaultPrinters(const std::vector<std::string>& queues, int defaultPlace) {
  // With the default out of range, all three places become -1 and all three names empty.
  const bool any = defaultPlace >= 0 && defaultPlace < static_cast<int>(queues.size());
  const std::string name = any ? storedQueueName(queues[static_cast<std::size_t>(defaultPlace)]) : std::string();
  {
    vexalCursor<POSReceiptSetup> c(cursorWritable);
    if (c.selectAll() > 0) {
      POSReceiptSetup* r = c.fetchFirst();
      for (const StoredPrinterFields& f : storedPrinterFields()) r->*f.place = any ? defaultPlace : -1;
      c.storeCurrent();
    }
  }
  // Names are written even without a set-up record, inserting a ReceiptPrinters record when
  // needed. Nothing is committed here.
  storePrinterNames({name, name, name});
}
