#pragma once
// The process-wide state of the shell and what its windows share.
//
// `mainDatabase` is the one database object of the process (read-write, initial size 1 MiB,
// extension quantum 4 MiB, 65536 object index entries, one thread); the start-up opens it.
// `currentEmployee` (the logged-in employee; null while none, and after that employee is deleted)
// and `shopName` (the title of the main window and of every report) are set by the login window;
// the settings window sets `shopName` anew when it stores another name.
// `priceDecimals` lives with the number formatting (shell/number_format.h).
//
// ShellContext ties the windows to the database session (open, refusal, root path) and to the
// records kept in that session's database. The session owns the one open transaction: commit()
// and rollback() end it (a rollback also tells the rollback listeners).

#include <QString>

class QWidget;
struct Employee;

#include "engine286/reference.h"
#include "model/vexal_database.h"
#include "shell/database_session.h"
#include "shell/rules/shell_records.h"

extern vexalDatabase mainDatabase;
extern dbReference<Employee> currentEmployee;
extern QString shopName;

struct ShellContext {
  DatabaseSession& session;
  ShellRecords& records;

  bool databaseOpen() const { return session.isOpened(); }
  const QString& rootPath() const { return session.rootPath(); }
  void commit() { session.commit(); }
  void rollback() { session.rollback(); }
};

// Opens a help page below the root path ("\help\login.htm") when it exists.
void openHelpPage(ShellContext& ctx, const QString& page, QWidget* owner);
