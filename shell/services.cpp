#include "shell/services.h"

#include "platform/dialogs.h"
#include "platform/modal_result.h"

namespace {
std::map<WorkWindow, WorkWindowOpener>& openers() {
  static std::map<WorkWindow, WorkWindowOpener> m;
  return m;
}
}  // namespace

void registerWorkWindow(WorkWindow kind, WorkWindowOpener opener) { openers()[kind] = std::move(opener); }

void clearWorkWindows() { openers().clear(); }

bool workWindowAvailable(WorkWindow kind) {
  auto it = openers().find(kind);
  return it != openers().end() && it->second;
}

QString notAvailableMessage() { return "此視窗尚未提供."; }

int openWorkWindow(const WorkWindowRequest& request, QWidget* owner) {
  auto it = openers().find(request.kind);
  if (it == openers().end() || !it->second) {
    showMessageBox(notAvailableMessage(), owner);
    return qb::mrCancel;
  }
  return it->second(request, owner);
}

BackupService& backupService() {
  static BackupService s;
  return s;
}

DeviceOutput& deviceOutput() {
  static DeviceOutput d;
  return d;
}
