#include "purchasing/window/partner_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "purchasing/partners.h"
#include "purchasing/window/list_parts.h"
#include "purchasing/window/partner_form.h"
#include "shell/grid_export.h"
#include "shell/number_format.h"
#include "shell/print_preview_form.h"

namespace {

template <class C>
std::vector<std::string> categoryNames() {
  std::vector<std::string> names;
  for (const auto& r : purchasing::categoryRows<C>()) names.push_back(r.name);
  return names;
}

// The category the filter shows (item i is category i - 1), or a null reference for "所有".
template <class C>
dbReference<C> filterCategory(const QComboBox* filter) {
  const int index = filter->currentIndex() - 1;
  const auto rows = purchasing::categoryRows<C>();
  if (index < 0 || index >= static_cast<int>(rows.size())) return {};
  return rows[index].ref;
}

}  // namespace

TPartnerListForm::TPartnerListForm(ShellContext& ctx, Kind kind, QWidget* owner)
    : qb::Form(owner), ctx_(ctx), kind_(kind) {
  const bool customer = kind == Kind::Customer;
  gridCode_ = customer ? TCustomerListForm::kGridCode : TSupplierListForm::kGridCode;
  setObjectName(customer ? "CustomerListForm" : "SupplierListForm");
  setWindowTitle(customer ? "客戶列表" : "供應商列表");
  resize(900, 600);
  auto* outer = new QVBoxLayout(this);

  insertAction = addKeyAction("加入 F2", QKeySequence(Qt::Key_F2), [this] { insertActionExecute(); });
  updateAction = addKeyAction("更改 F3", QKeySequence(Qt::Key_F3), [this] { updateActionExecute(); });
  deleteAction = addKeyAction("刪除 F4", QKeySequence(Qt::Key_F4), [this] { deleteActionExecute(); });
  // The supplier list's export shares the delete action's key, which the delete action keeps:
  // its export runs from the button alone.
  exportAction = customer ? addKeyAction("輸出 F5", QKeySequence(Qt::Key_F5), [this] { exportActionExecute(); })
                          : addKeyAction("輸出 F4", QKeySequence(), [this] { exportActionExecute(); });
  printAction = addKeyAction("列印 F11", QKeySequence(Qt::Key_F11), [this] { printActionExecute(); });
  helpAction = addKeyAction("說明 F1", QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });
  closeAction = addKeyAction("關閉 Esc", QKeySequence(Qt::Key_Escape), [this] { closeActionExecute(); });

  std::vector<QPushButton*> buttons;
  actionPanel = purchasing_ui::actionPanel(this, {{insertAction, "加入資料"},
                                                 {updateAction, "更改資料"},
                                                 {deleteAction, "刪除資料"},
                                                 {exportAction, customer ? "輸出資料" : "輸出 資料"},
                                                 {printAction, "列印資料"},
                                                 {helpAction, QString()},
                                                 {closeAction, QString()}},
                                           &buttons);
  exportButton = buttons[3];
  outer->addWidget(actionPanel);

  auto* filters = new QHBoxLayout;
  category = new QComboBox(this);
  category->setMinimumWidth(150);
  id = new TALEdit(this);
  id->setCharCase(TALEdit::ecUpperCase);
  name = new TALEdit(this);
  searchButton = new QPushButton("尋找", this);
  filters->addWidget(new QLabel("類別:", this));
  filters->addWidget(category);
  filters->addWidget(new QLabel("編號:", this));
  filters->addWidget(id);
  filters->addWidget(new QLabel("名稱:", this));
  filters->addWidget(name);
  filters->addWidget(searchButton);
  filters->addStretch();
  outer->addLayout(filters);
  purchasing_ui::searchOnEnter(id, [this] { loadGrid(); });
  purchasing_ui::searchOnEnter(name, [this] { loadGrid(); });
  connect(searchButton, &QPushButton::clicked, this, [this] { searchButtonClick(); });
  connect(category, qOverload<int>(&QComboBox::activated), this, [this] { categoryChange(); });

  grid = new qb::StringGrid(this);
  outer->addWidget(grid, 1);
  if (customer) {
    purchasing_ui::setUpGrid(grid,
                             {{"ID", 1}, {"類別", 60}, {"編號", 60}, {"名稱", 200}, {"電話", 80}, {"電郵", 200},
                              {"總值分", 80}},
                             ctx_, gridCode_, {6});
  } else {
    purchasing_ui::setUpGrid(grid,
                             {{"ID", 1}, {"類別", 60}, {"編號", 60}, {"名稱", 250}, {"聯絡人", 80}, {"電話", 80},
                              {"電郵", 150}},
                             ctx_, gridCode_);
  }
  connect(grid, &qb::StringGrid::cellDoubleClicked, this, [this](int c, int r) { gridDblClick(c, r); });
  grid->setKeyHook([this](int key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    gridKeyPress();
    return true;
  });
  setFirstFocus(grid);
  setWindowState(windowState() | Qt::WindowMaximized);
}

void TPartnerListForm::applyRights(const rights::ListRights& r) {
  insertAction->setEnabled(r.insert);
  if (r.updateGiven) updateAction->setEnabled(r.update);
  deleteAction->setEnabled(r.remove);
}

void TPartnerListForm::fillFilter(const std::vector<std::string>& names, int index) {
  category->clear();
  category->addItem("所有");
  for (const std::string& n : names) category->addItem(qb::fromCp950(n));
  category->setCurrentIndex(index >= 0 && index < category->count() ? index : 0);
}

void TPartnerListForm::showRows(const std::vector<QStringList>& rows) {
  grid->setRowCount(1);
  grid->setFixedRows(0);
  for (const QStringList& r : rows) grid->appendRow(r);
  if (grid->rowCount() > 1) {
    grid->setFixedRows(1);
    grid->selectCell(1, 1);
  }
}

std::uint32_t TPartnerListForm::selectedOid() const { return purchasing_ui::selectedId(grid); }

void TPartnerListForm::closeActionExecute() {
  if (!pickerMode()) {
    purchasing_ui::storeWidths(grid, ctx_, gridCode_);
    ctx_.commit();
  }
  setModalResult(qb::mrCancel);
}

void TPartnerListForm::helpActionExecute() {
  openHelpPage(ctx_, kind_ == Kind::Customer ? "\\help\\member.htm" : "\\help\\supplier.htm", this);
}

void TPartnerListForm::gridDblClick(int col, int row) {
  if (col < 1 || row < 1) return;
  gridKeyPress();
}

void TPartnerListForm::gridKeyPress() {
  if (!pickerMode()) {
    updateActionExecute();
  } else if (selectedOid() != 0) {
    setModalResult(qb::mrOk);
  }
}

template <class E, class C>
void TPartnerListForm::insertWith(dbReference<typename E::Record> (*add)(E&)) {
  if (pickerMode() || !insertAction->isEnabled()) return;
  E editor(ctx_, this);
  if (category->currentIndex() > 0) {
    editor.category->setCurrentIndex(category->currentIndex() - 1);
    editor.categoryChange();
  }
  if (add(editor).getOid() == 0) {
    ctx_.rollback();
    return;
  }
  if (editor.categoriesChanged) fillFilter(categoryNames<C>(), editor.category->currentIndex() + 1);
  loadGrid();
  ctx_.commit();
}

template <class E, class C>
void TPartnerListForm::updateWith(void (E::*show)(const dbReference<typename E::Record>&),
                                  bool (*edit)(E&, const dbReference<typename E::Record>&)) {
  if (pickerMode() || !updateAction->isEnabled()) return;
  const dbReference<typename E::Record> ref(selectedOid());
  if (ref.getOid() == 0) {
    showMessageBox("沒有選擇資料.", this);
    return;
  }
  E editor(ctx_, this);
  (editor.*show)(ref);
  ctx_.commit();
  if (!edit(editor, ref)) {
    ctx_.rollback();
    return;
  }
  if (editor.categoriesChanged) fillFilter(categoryNames<C>(), editor.category->currentIndex() + 1);
  loadGrid();
  ctx_.commit();
}

// ---- customers -------------------------------------------------------------------------------

TCustomerListForm::TCustomerListForm(ShellContext& ctx, QWidget* owner)
    : TPartnerListForm(ctx, Kind::Customer, owner) {
  fillFilter(categoryNames<CustomerCategory>(), 0);
  loadGrid();
}

void TCustomerListForm::loadGrid() {
  std::vector<QStringList> rows;
  for (const auto& r : purchasing::partnerRows<Customer, CustomerCategory>(
           filterCategory<CustomerCategory>(category), qb::toCp950(id->text().trimmed()),
           qb::toCp950(name->text().trimmed())))
    rows.push_back({QString::number(r.oid), qb::fromCp950(r.category), qb::fromCp950(r.id), qb::fromCp950(r.name),
                    qb::fromCp950(r.telephone), qb::fromCp950(r.email), formatNumber(r.mark, -1)});
  showRows(rows);
}

void TCustomerListForm::insertActionExecute() { insertWith<TCustomerForm, CustomerCategory>(&addCustomer); }

void TCustomerListForm::updateActionExecute() {
  updateWith<TCustomerForm, CustomerCategory>(&TCustomerForm::showCustomer, &editCustomer);
}

void TCustomerListForm::deleteActionExecute() {
  if (pickerMode() || !deleteAction->isEnabled()) return;
  const dbReference<Customer> ref = selectedCustomer();
  if (ref.getOid() == 0) {
    showMessageBox("沒有選擇資料.", this);
    return;
  }
  if (!askYesNo("刪除客戶編號 '" + grid->cell(2, grid->row()) + "' 嗎?", this)) return;
  if (purchasing::customerHasSales(ref)) {
    showMessageBox("客戶有銷售記錄, 不能刪除.", this);
    return;
  }
  purchasing::removeRecord(ref);
  loadGrid();
  ctx_.commit();
}

void TCustomerListForm::printActionExecute() {
  if (pickerMode()) return;
  runPrintPreview(this, *grid, shopName, windowTitle(), QString(), 130, 5, 700,
                  [this](TPrintPreviewForm&) { ctx_.commit(); });
}

void TCustomerListForm::exportActionExecute() {
  GridExportVariant v;
  v.extraTitles = {"到期日期", "地址", "備註"};
  v.extraCells = [this](int row) {
    const auto x = purchasing::customerExtras(dbReference<Customer>(grid->cell(0, row).toUInt()));
    return QStringList{qb::fromCp950(x.expiry), qb::fromCp950(x.address), qb::fromCp950(x.remark)};
  };
  exportGridToExcel(this, *grid, actionPanel, v);
}

// ---- suppliers -------------------------------------------------------------------------------

TSupplierListForm::TSupplierListForm(ShellContext& ctx, QWidget* owner)
    : TPartnerListForm(ctx, Kind::Supplier, owner) {
  fillFilter(categoryNames<SupplierCategory>(), 0);
  loadGrid();
}

void TSupplierListForm::loadGrid() {
  std::vector<QStringList> rows;
  for (const auto& r : purchasing::partnerRows<Supplier, SupplierCategory>(
           filterCategory<SupplierCategory>(category), qb::toCp950(id->text().trimmed()),
           qb::toCp950(name->text().trimmed())))
    rows.push_back({QString::number(r.oid), qb::fromCp950(r.category), qb::fromCp950(r.id), qb::fromCp950(r.name),
                    qb::fromCp950(r.person), qb::fromCp950(r.telephone), qb::fromCp950(r.email)});
  showRows(rows);
}

void TSupplierListForm::insertActionExecute() { insertWith<TSupplierForm, SupplierCategory>(&addSupplier); }

void TSupplierListForm::updateActionExecute() {
  updateWith<TSupplierForm, SupplierCategory>(&TSupplierForm::showSupplier, &editSupplier);
}

void TSupplierListForm::deleteActionExecute() {
  if (pickerMode() || !deleteAction->isEnabled()) return;
  const dbReference<Supplier> ref = selectedSupplier();
  if (ref.getOid() == 0) {
    showMessageBox("沒有選擇資料.", this);
    return;
  }
  if (askYesNo("刪除供應商編號 '" + grid->cell(2, grid->row()) + "' 嗎?", this)) {
    if (purchasing::supplierHasOrders(ref)) {
      showMessageBox("有這供應商採購記錄, 不能刪除.", this);
      return;
    }
    purchasing::removeRecord(ref);
    loadGrid();
  }
  ctx_.commit();
}

void TSupplierListForm::printActionExecute() {
  if (pickerMode()) return;
  runPrintPreview(this, *grid, shopName, windowTitle(), QString(), 130, -1);
}

void TSupplierListForm::exportActionExecute() { exportGridToExcel(this, *grid, actionPanel); }

// ---- pickers and adding for other windows ----------------------------------------------------

dbReference<Customer> pickCustomer(ShellContext& ctx, QWidget* owner) {
  TCustomerListForm list(ctx, owner);
  list.actionPanel->hide();
  if (list.showModal() != qb::mrOk) return {};
  return list.selectedCustomer();
}

dbReference<Customer> addCustomerAtCounter(ShellContext& ctx, QWidget* owner) {
  TCustomerForm editor(ctx, owner);
  return addCustomer(editor);
}

dbReference<Supplier> pickSupplier(ShellContext& ctx, QWidget* owner) {
  TSupplierListForm list(ctx, owner);
  list.actionPanel->hide();
  if (list.showModal() != qb::mrOk) return {};
  return list.selectedSupplier();
}

dbReference<Supplier> addSupplierForOrder(ShellContext& ctx, QWidget* owner) {
  TSupplierForm editor(ctx, owner);
  return addSupplier(editor);
}
