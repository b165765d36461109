#pragma once
// Puts the backup window into the shell's backup slots (shell/services.h): the
// daily backup at start, the backup on leaving and the modal backup window, each
// on a window built for the call and deleted after it, on the program's
// database. Nothing runs while the database is not open.

struct ShellContext;

void registerBackupWindow(ShellContext& context);
