#pragma once
// DatabasePaperSettings: the print preview's paper kept in the one PrintPreviewSetup record
// of the program's database. load() reads the first record (none: nothing); replace()
// removes every stored record and inserts the new one inside the open transaction, without
// committing. Install it (setPaperSettingsStore) while the database is open.
#include "shell/rules/paper_settings.h"

class vexalDatabase;

class DatabasePaperSettings : public PaperSettingsStore {
 public:
  explicit DatabasePaperSettings(vexalDatabase& db) : db_(db) {}
  std::optional<PaperSetting> load() override;
  void replace(const PaperSetting& setting) override;

 private:
  vexalDatabase& db_;
};
