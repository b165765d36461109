/*
 * Keeps a table of work-window openers by kind plus the product picker and editor factories, and
 * opens windows through them; a kind or factory that is missing or empty shows a not-available
 * message and yields mrCancel or null.
 */
#include "shell/services.h"

#include "platform/dialogs.h"
#include "platform/modal_result.h"

namespace {
// A function-local static, constructed on its first call.
std::map<WorkWindow, WorkWindowOpener>& openers() {
  static std::map<WorkWindow, WorkWindowOpener> m;
  return m;
}
}  // namespace

// Registering a kind again replaces its opener.
void registerWorkWindow(WorkWindow kind, WorkWindowOpener opener) { openers()[kind] = std::move(opener); }

void clearWorkWindows() {
  openers().clear();
  // Also resets the product window factories, so both tables start empty again.
  productWindows() = ProductWindows{};
}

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

ProductWindows& productWindows() {
  static ProductWindows w;
  return w;
}

std::unique_ptr<ProductPicker> makeProductPicker(QWidget* owner, bool stockOnly) {
  if (!productWindows().picker) {
    showMessageBox(notAvailableMessage(), owner);
    return nullptr;
  }
  // The caller owns the picker; pickOneProduct destroys it after one pick.
  return productWindows().picker(owner, stockOnly);
}

std::unique_ptr<NewProductEditor> makeNewProductEditor(QWidget* owner, const QString& numberTitle,
                                                       const QString& unitTitle) {
  if (!productWindows().newProductEditor) {
    showMessageBox(notAvailableMessage(), owner);
    return nullptr;
  }
  return productWindows().newProductEditor(owner, numberTitle, unitTitle);
}

dbReference<Product> pickOneProduct(QWidget* owner, bool stockOnly) {
  const std::unique_ptr<ProductPicker> picker = makeProductPicker(owner, stockOnly);
  // Without a picker the result is an empty reference.
  return picker ? picker->pickProduct() : dbReference<Product>();
}

DeviceOutput& deviceOutput() {
  static DeviceOutput d;
  return d;
}
