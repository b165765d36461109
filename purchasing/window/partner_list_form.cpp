/*
 * Builds the customer and supplier list windows on the kit's ListForm, from the same design. A
 * category filter and number and name fields narrow the grid, which is refilled by loadGrid.
 * Insert, update and delete open the editors of partner_form or remove the chosen row, then reload
 * the grid and settle the transaction. The pickers at the end show a list modally without its
 * action panel and return the selection.
 */
#include "purchasing/window/partner_list_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "purchasing/partner_list.h"
#include "purchasing/partners.h"
#include "purchasing/window/partner_form.h"
#include "shell/kit/editor_loop.h"

namespace {

// Names come in categoryRows order, so filter item i + 1 is category row i.
template <class C>
std::vector<std::string> categoryNames() {
  std::vector<std::string> names;
  for (const auto& r : purchasing::categoryRows<C>()) names.push_back(r.name);
  return names;
}

// The category the filter shows (item i is category i - 1), or a null reference for "所有".
template <class C>
dbReference<C> filterCategory(const QComboBox* filter) {
  // Item 0 ("所有") gives -1 and so a null reference. Item 3 gives row 2. An index past the current
  // rows also gives null.
  const int index = filter->currentIndex() - 1;
  const auto rows = purchasing::categoryRows<C>();
  if (index < 0 || index >= static_cast<int>(rows.size())) return {};
  return rows[index].ref;
}

qb::kit::ListDesign design(TPartnerListForm::Kind kind) {
  using qb::kit::ListAct;
  const bool customer = kind == TPartnerListForm::Kind::Customer;
  // The supplier list's export shares the delete action's key, which the delete action keeps:
  // its export runs from the button alone.
  const qb::kit::ListAction exportAction =
      customer ? qb::kit::ListAction{ListAct::Export, "輸出資料"} : qb::kit::ListAction{ListAct::Export, "輸出 資料", "輸出 F4"};
  return {.objectName = customer ? "CustomerListForm" : "SupplierListForm",
          .title = customer ? "客戶列表" : "供應商列表",
          .size = {900, 600},
          .panel = {{ListAct::Insert, "加入資料"},
                    {ListAct::Update, "更改資料"},
                    {ListAct::Delete, "刪除資料"},
                    exportAction,
                    {ListAct::Print, "列印資料"},
                    {ListAct::Help},
                    {ListAct::Close}},
          .helpPage = customer ? "\\help\\member.htm" : "\\help\\supplier.htm",
          .gridCode = customer ? TCustomerListForm::kGridCode : TSupplierListForm::kGridCode,
          .idColumn = IdColumn::Shown,
          .print = {.lastTextColumn = customer ? 4 : -1}};
}

}  // namespace

// The export button is looked up from the panel built from the design. Enter in the number or name
// field reloads the grid directly, while the search button goes through searchButtonClick.
TPartnerListForm::TPartnerListForm(ShellContext& ctx, Kind kind, QWidget* owner)
    : ListForm(ctx, design(kind), table, owner), kind_(kind) {
  const bool customer = kind == Kind::Customer;
  exportButton = static_cast<QPushButton*>(panelButton(qb::kit::ListAct::Export));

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
  qb::kit::searchOnEnter(id, [this] { loadGrid(); });
  qb::kit::searchOnEnter(name, [this] { loadGrid(); });
  connect(searchButton, &QPushButton::clicked, this, [this] { searchButtonClick(); });
  connect(category, qOverload<int>(&QComboBox::activated), this, [this] { categoryChange(); });

  // The table is chosen by kind before addGrid builds the grid on it.
  table = customer ? purchasing::customerTable() : purchasing::supplierTable();
  addGrid(true);
  // The spending of a customer (grid column 6) ends at the right.
  drawListCells(*grid, customer ? std::set<int>{6} : std::set<int>{});
  setFirstFocus(grid);
}

void TPartnerListForm::fillFilter(const std::vector<std::string>& names, int index) {
  category->clear();
  category->addItem("所有");
  for (const std::string& n : names) category->addItem(qb::fromCp950(n));
  // "所有" is always item 0, and an index outside the list falls back to it: index 5 with three
  // categories (four items) gives 0.
  category->setCurrentIndex(index >= 0 && index < category->count() ? index : 0);
}

void TPartnerListForm::showRows() {
  showList();
  // The first data row, at column 1 just below the title rows, is selected so that update and
  // delete have a row.
  if (table.dataRowCount() > 0) grid->selectCell(1, table.titleRows());
}

template <class C>
void TPartnerListForm::loadWith(void (*fill)(const dbReference<C>&, const std::string&, const std::string&,
                                             qb::GridTable&)) {
  // Column widths are taken before the refill. When searchBytes gives nothing, the table keeps its
  // rows and is only shown again.
  takeWidths();
  if (const auto typed = searchBytes(id->text().trimmed(), name->text().trimmed())) {
    const auto& [typedId, typedName] = *typed;
    fill(filterCategory<C>(category), typedId, typedName, table);
  }
  showRows();
}

template <class E, class C>
void TPartnerListForm::insertWith(dbReference<typename E::Record> (*add)(E&)) {
  if (!may(insertAction)) return;
  E editor(ctx_, this);
  // A filter other than "所有" presets the editor's category, one item lower since the editor list
  // has no "所有". categoryChange is called by hand because setting the index in code does not emit
  // activated, and it gives the automatic number.
  if (category->currentIndex() > 0) {
    editor.category->setCurrentIndex(category->currentIndex() - 1);
    editor.categoryChange();
  }
  const bool added = add(editor).getOid() != 0;
  if (added) followEditor<C>(editor);
  qb::kit::endEdit(ctx_, added);
}

template <class E, class C>
void TPartnerListForm::updateWith(void (E::*show)(const dbReference<typename E::Record>&),
                                  bool (*edit)(E&, const dbReference<typename E::Record>&)) {
  if (!may(updateAction)) return;
  // The record is shown first and the transaction committed before the editing loop. endEdit then
  // settles the loop's changes by whether the record was stored.
  const dbReference<typename E::Record> ref(chosenId());
  if (ref.getOid() == 0) return;
  E editor(ctx_, this);
  (editor.*show)(ref);
  ctx_.commit();
  const bool changed = edit(editor, ref);
  if (changed) followEditor<C>(editor);
  qb::kit::endEdit(ctx_, changed);
}

template <class C, class E>
void TPartnerListForm::followEditor(const E& editor) {
  // The filter is refilled only after a category change, keeping the editor's category (+1 for
  // "所有"). An editor with none chosen (-1) gives 0, "所有".
  if (editor.categoriesChanged) fillFilter(categoryNames<C>(), editor.category->currentIndex() + 1);
  loadGrid();
}

template <class T>
void TPartnerListForm::deleteWith(const QString& what, bool (*inUse)(const dbReference<T>&), const QString& refusal) {
  if (!may(deleteAction)) return;
  const dbReference<T> ref(chosenId());
  if (ref.getOid() == 0) return;
  // The number shown in the question is read from column 1 of the chosen row.
  const QString number = QString::fromUtf8(table.cell(1, table.rowOf(ref.getOid())));
  if (!askYesNo("刪除" + what + "編號 '" + number + "' 嗎?", this)) return;
  // The user is asked first and the in-use check runs only after a yes. A partner with sales or
  // orders is refused and nothing is removed.
  if (inUse(ref)) {
    showMessageBox(refusal, this);
    return;
  }
  // The removal is committed after the grid is reloaded.
  purchasing::removeRecord(ref);
  loadGrid();
  ctx_.commit();
}

// ---- customers -------------------------------------------------------------------------------

TCustomerListForm::TCustomerListForm(ShellContext& ctx, QWidget* owner)
    : TPartnerListForm(ctx, Kind::Customer, owner) {
  fillFilter(categoryNames<CustomerCategory>(), 0);
  loadGrid();
}

void TCustomerListForm::loadGrid() { loadWith(&purchasing::fillCustomerTable); }

void TCustomerListForm::insertActionExecute() { insertWith<TCustomerForm, CustomerCategory>(&addCustomer); }

void TCustomerListForm::updateActionExecute() {
  updateWith<TCustomerForm, CustomerCategory>(&TCustomerForm::showCustomer, &editCustomer);
}

void TCustomerListForm::deleteActionExecute() {
  deleteWith<Customer>("客戶", &purchasing::customerHasSales, "客戶有銷售記錄, 不能刪除.");
}

GridExportVariant TCustomerListForm::exportVariant() const {
  GridExportVariant v;
  v.extraTitles = {"到期日期", "地址", "備註"};
  // Each exported row gets the expiry, address and remark of its customer, looked up by the row's
  // record id.
  v.extraCells = [this](int row) {
    const auto x = purchasing::customerExtras(dbReference<Customer>(table.recordId(row)));
    return QStringList{qb::fromCp950(x.expiry), qb::fromCp950(x.address), qb::fromCp950(x.remark)};
  };
  return v;
}

// ---- suppliers -------------------------------------------------------------------------------

TSupplierListForm::TSupplierListForm(ShellContext& ctx, QWidget* owner)
    : TPartnerListForm(ctx, Kind::Supplier, owner) {
  fillFilter(categoryNames<SupplierCategory>(), 0);
  loadGrid();
}

void TSupplierListForm::loadGrid() { loadWith(&purchasing::fillSupplierTable); }

void TSupplierListForm::insertActionExecute() { insertWith<TSupplierForm, SupplierCategory>(&addSupplier); }

void TSupplierListForm::updateActionExecute() {
  updateWith<TSupplierForm, SupplierCategory>(&TSupplierForm::showSupplier, &editSupplier);
}

void TSupplierListForm::deleteActionExecute() {
  deleteWith<Supplier>("供應商", &purchasing::supplierHasOrders, "有這供應商採購記錄, 不能刪除.");
}

// ---- pickers and adding for other windows ----------------------------------------------------

dbReference<Customer> pickCustomer(ShellContext& ctx, QWidget* owner) {
  TCustomerListForm list(ctx, owner);
  // The list is used only to choose, so its action panel is hidden. Any result other than mrOk
  // gives a null reference.
  list.actionPanel->hide();
  if (list.showModal() != qb::mrOk) return {};
  return list.selectedCustomer();
}

dbReference<Customer> addCustomerAtCounter(ShellContext& ctx, QWidget* owner) {
  // The editor starts with no category chosen, so the user must pick one before a save passes.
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
