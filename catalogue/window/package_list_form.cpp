/*
 * Lists packages in a grid filtered by a typed name and the 可銷售 box, and runs adds, changes and
 * deletions through the package editor. The constructor adds the filter row above the grid the
 * ListForm base lays out, then fills the table once. editPackage shows the editor in a loop until
 * the package is stored or the editor cancelled, refusing a name another package already holds,
 * then ends the edit on the shell context and refills the grid, selecting the stored package
 * again. Deletion asks first, removes the package and its grid row, and commits at once.
 */
#include "catalogue/window/package_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "catalogue/package_rules.h"
#include "catalogue/product_rules.h"
#include "catalogue/window/package_form.h"
#include "common/trimmed.h"
#include "model/package.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/kit/editor_loop.h"

namespace {
// Stored package names are CP950 bytes, so typed names are converted before they are compared with
// them.
std::string bytes(const QString& s) { return qb::toCp950(s); }

qb::kit::ListDesign design() {
  using qb::kit::ListAct;
  // Help has no panel button and is reached only by its key.
  return {.objectName = "PackageListForm",
          .title = "套餐列表",
          .size = {800, 600},
          .look = qb::kit::ButtonLook::Xi,
          .panel = {{ListAct::Insert, "", "加入"}, {ListAct::Update, "", "更改"}, {ListAct::Delete, "", "刪除"}, {ListAct::Close}},
          .keysOnly = {{ListAct::Help}},
          .helpPage = "\\help\\package.htm"};
}
}  // namespace

TPackageListForm::TPackageListForm(ShellContext& ctx, QWidget* owner) : ListForm(ctx, design(), table_, owner) {
  using qb::kit::ListAct;
  // The design asks for the Xi button look, so each panel button can be cast to TXiButton.
  insertButton = static_cast<TXiButton*>(panelButton(ListAct::Insert));
  updateButton = static_cast<TXiButton*>(panelButton(ListAct::Update));
  deleteButton = static_cast<TXiButton*>(panelButton(ListAct::Delete));
  closeButton = static_cast<TXiButton*>(panelButton(ListAct::Close));
  panelRow()->setContentsMargins(0, 0, 0, 0);

  outer->addWidget(new QLabel(QStringLiteral("輸入套裝名稱, 然後按 [Enter] 鍵:"), this));
  auto* filter = new QHBoxLayout;
  name = new TALEdit(this);
  name->setMinimumWidth(300);
  filter->addWidget(name);
  canSale = new QCheckBox(QStringLiteral("可銷售"), this);
  canSale->setChecked(true);
  filter->addWidget(canSale);
  filter->addStretch();
  outer->addLayout(filter);
  connect(canSale, &QCheckBox::clicked, this, [this] { canSaleClick(); });
  name->setKeyPressHandler([this](QChar& key) { nameKeyPress(key); });

  // The table layout is set before addGrid and the first loadGrid, so the grid is built on the
  // package columns.
  table_ = catalogue::packageListTable();
  addGrid(false);
  setFirstFocus(name);
  loadGrid();
}

void TPackageListForm::loadGrid() {
  catalogue::PackageFilter f;
  f.canSale = canSale->isChecked();
  // Column widths are taken before any fill, so a refill keeps the user's widths.
  takeWidths();
  // The table is refilled only when searchBytes yields a value, with its first entry trimmed as
  // the name; otherwise showList shows the table as it stands.
  if (const auto typed = searchBytes(name->text())) {
    f.name = qb::trimmed(typed->front());
    catalogue::fillPackageTable(f, table_);
  }
  showList();
}

dbReference<Package> TPackageListForm::selectedPackage() const { return dbReference<Package>(selectedId()); }

void TPackageListForm::insertActionExecute() {
  if (!may(insertAction)) return;
  editPackage({});
}

void TPackageListForm::updateActionExecute() {
  if (!may(updateAction)) return;
  const dbReference<Package> ref = selectedPackage();
  vexalCursor<Package> stored;
  // A change needs a selected row whose package still exists in the store; otherwise it is
  // refused.
  if (ref.getOid() == 0 || !stored.moveToExisting(ref)) {
    showMessageBox(QStringLiteral("沒有選擇資料."), this);
    return;
  }
  editPackage(ref);
}

void TPackageListForm::editPackage(dbReference<Package> ref) {
  // A null reference (oid 0) means a new package.
  const bool adding = ref.getOid() == 0;
  bool stored = false;
  {
    TPackageForm editor(ctx_, this);
    if (!adding) editor.showPackage(ref);
    const auto fill = [&](Package& r) { return editor.storePackage(r); };
    stored = qb::kit::editUntilStored(
        {.show = [&] { return editor.execute(); },
         .taken =
             [&]() -> std::optional<QString> {
               vexalCursor<Package> c;
               // A package that vanished is not refused here; the store step reports it.
               if (!adding && !c.moveToExisting(ref)) return std::nullopt;  // gone: store says so
               const std::string typed = bytes(editor.name->text());
               // The name is checked only when adding or when it differs from the stored one, so
               // keeping a package's own name is accepted; a null stored name compares as empty.
               return qb::kit::refuseIf((adding || typed != (c.record.name ? c.record.name : "")) &&
                                            catalogue::packageNameTaken(typed),
                                        QStringLiteral("名稱已存在"));
             },
         .store = [&] { return adding ? qb::kit::storeNew(fill, &ref) : qb::kit::storeChange(ref, fill); },
         .messageOwner = this});
  }
  // The editor is gone: end the transaction, then show what it left.
  qb::kit::endEdit(ctx_, stored);
  loadGrid();
  if (stored) selectRecord(*grid, table_, ref.getOid());
}

void TPackageListForm::deleteActionExecute() {
  if (!may(deleteAction)) return;
  const dbReference<Package> ref = selectedPackage();
  const int row = grid->row();
  // Unlike a change, a deletion checks only that a row is selected, not that the package is still
  // stored.
  if (ref.getOid() == 0) {
    showMessageBox(QStringLiteral("沒有選擇資料."), this);
    return;
  }
  // The name in column 1 is read before the row is removed, for the question.
  const QString packageName = QString::fromUtf8(table_.cell(1, row));
  if (!askYesNo(QStringLiteral("刪除套裝 '") + packageName + QStringLiteral("' 嗎?"), this)) return;
  catalogue::removePackage(ref);
  takeWidths();
  // The row is dropped from the table in place rather than refilled from the store.
  table_.removeRow(row);
  showList();
  ctx_.commit();
}

void TPackageListForm::gridKeyPress() {
  // Enter closes the list only on a package row; on a title row nothing happens.
  if (selectedPackage().getOid() != 0) setModalResult(qb::mrOk);
}

void TPackageListForm::nameKeyPress(QChar& key) {
  if (key != QChar('\r')) return;
  // Zeroing the key keeps the edit from handling Enter itself.
  key = QChar(0);
  loadGrid();
}

void TPackageListForm::canSaleClick() { loadGrid(); }
