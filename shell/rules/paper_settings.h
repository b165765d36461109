#pragma once
// Where the print preview keeps its paper: the one PrintPreviewSetup record.
//
// The preview reads the paper when it is built and replaces the record when it closes,
// only while a store is installed (the database is open). replace() removes the stored
// record and inserts the new one without committing: the program's next commit keeps it.
#include <optional>

struct PaperSetting {
  int pageSize = 1;  // 0 A3, 1 A4, 2 A5, 3 A6, 4 B5, 5 C5, 6 Letter, 7 Legal, 8 custom
  double pageHeight = 297;  // millimetres
  double pageWidth = 210;
};

class PaperSettingsStore {
 public:
  virtual ~PaperSettingsStore() = default;
  virtual std::optional<PaperSetting> load() = 0;
  virtual void replace(const PaperSetting& setting) = 0;
};

// The installed store, or nullptr while no database is open.
PaperSettingsStore* paperSettingsStore();
void setPaperSettingsStore(PaperSettingsStore* store);
