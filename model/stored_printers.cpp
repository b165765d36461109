#include "model/stored_printers.h"

#include "engine286/database.h"
#include "engine286/insert_record.h"
#include "model/cp950_text.h"
#include "model/pos_receipt_setup.h"
#include "model/receipt_printers.h"
#include "model/vexal_cursor.h"

namespace {

// The name as stored: empty when code page 950 cannot hold it.
std::string storable(const std::string& utf8) {
  const qb::Cp950Written w = qb::writeCp950FromUtf8(utf8);
  return w.stored() ? w.bytes : std::string();
}

}  // namespace

const std::array<StoredPrinterFields, 3>& storedPrinterFields() {
  static const std::array<StoredPrinterFields, 3> fields = {{
      {&POSReceiptSetup::printer, &ReceiptPrinters::printerName},
      {&POSReceiptSetup::kPrinter, &ReceiptPrinters::kPrinterName},
      {&POSReceiptSetup::bPrinter, &ReceiptPrinters::bPrinterName},
  }};
  return fields;
}

PrinterFound findPrinter(const StoredPrinter& printer, const std::vector<std::string>& queues, int defaultPlace) {
  const auto at = [&](int place) {
    return PrinterFound{PrinterFound::Queue, queues[static_cast<std::size_t>(place)], place};
  };
  const int count = static_cast<int>(queues.size());
  if (!printer.name.empty()) {
    const std::string name = qb::utf8FromCp950(printer.name);
    for (int i = 0; i < count; ++i)
      if (queues[static_cast<std::size_t>(i)] == name) return at(i);
    return {PrinterFound::Missing, name, -1};
  }
  if (printer.place >= 0 && printer.place < count) return at(printer.place);
  if (defaultPlace >= 0 && defaultPlace < count) return at(defaultPlace);
  return {};
}

StoredPrinters storedPrinters() {
  StoredPrinters out;
  vexalCursor<POSReceiptSetup> setup;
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
  ReceiptPrinters* r = c.selectAll() > 0 ? c.fetchFirst() : &fresh;
  for (std::size_t i = 0; i < names.size(); ++i) r->*storedPrinterFields()[i].name = names[i].c_str();
  if (r == &fresh)
    insertRecord(fresh);
  else
    c.storeCurrent();
}

void storePrinterPlace(PrinterRole role, int place) {
  vexalCursor<POSReceiptSetup> c(cursorWritable);
  if (c.selectAll() == 0) return;
  c.fetchFirst()->*storedPrinterFields()[static_cast<std::size_t>(role)].place = place;
  c.storeCurrent();
}

bool takeQueueNames(const std::vector<std::string>& queues, NamesCommit commit) {
  dbDatabase* db = ReceiptPrinters::dbDescriptor.boundDatabase();
  if (!db || !db->isOpened() || db->isReadOnly()) return false;
  const StoredPrinters stored = storedPrinters();
  std::array<std::string, 3> names;
  bool taken = false;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    names[i] = stored[i].name;
    const int place = stored[i].place;
    if (!names[i].empty() || place < 0 || place >= static_cast<int>(queues.size())) continue;
    names[i] = storable(queues[static_cast<std::size_t>(place)]);
    taken = taken || !names[i].empty();
  }
  if (!taken) return false;
  const bool pending = db->isModified();  // before the names are written
  storePrinterNames(names);
  if (commit == NamesCommit::AtOnce && !pending) db->commit();
  return true;
}

void chooseDefaultPrinters(const std::vector<std::string>& queues, int defaultPlace) {
  const bool any = defaultPlace >= 0 && defaultPlace < static_cast<int>(queues.size());
  const std::string name = any ? storable(queues[static_cast<std::size_t>(defaultPlace)]) : std::string();
  {
    vexalCursor<POSReceiptSetup> c(cursorWritable);
    if (c.selectAll() > 0) {
      POSReceiptSetup* r = c.fetchFirst();
      for (const StoredPrinterFields& f : storedPrinterFields()) r->*f.place = any ? defaultPlace : -1;
      c.storeCurrent();
    }
  }
  storePrinterNames({name, name, name});
}
