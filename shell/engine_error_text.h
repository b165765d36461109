#pragma once
// The database's errors in the program's language.
//
// engineErrorLead(error): for a dbException, the line the exception box shows above the engine's
// own (English) line, by the error's kind ("資料庫檔案讀寫錯誤." for a failed write, "資料庫檔案已損壞."
// for damage found in the file, ...); an empty text for any other exception.
// installEngineErrorLead(): makes the application's exception box use it (the program entry).

#include <QString>
#include <exception>

QString engineErrorLead(const std::exception& error);
void installEngineErrorLead();
