#include "sale/window/receipt_composer.h"

#include "platform/dialogs.h"

bool composeReceipt(const ReceiptSale& sale, ReceiptMode, ReceiptVariant, QWidget* owner) {
  if (sale.lines.empty()) {
    showMessageBox(QStringLiteral("請先輸入銷售貨品."), owner);
    return false;
  }
  return true;
}
