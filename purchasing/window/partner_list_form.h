#pragma once
// TCustomerListForm ("客戶列表") and TSupplierListForm ("供應商列表"): the filtered lists of
// customers and suppliers (by category, number and name fragments) with insert, update, delete,
// print, export and help, and the pickers of the sale screens and the purchase-order editor.
//
// Picker use: the opener hides `actionPanel`; insert, update, delete, print and export then do
// nothing, even by their keys, and closing stores no column widths. A double click on a data cell
// (not the hidden id column) or Enter with a data row selected closes the list with modal result
// 1; selectedOid() then names the chosen record. Esc closes it with modal result 2.
//
// The grid shows the plain table of the rules (purchasing/partner_list.h) after the hidden
// record-id column it has always had; print and export read the table.
//
// A partner referred to by any order (cancelled ones included) is not deleted. The supplier list
// binds F4 to its delete action only; its export runs from its button.

#include <QComboBox>
#include <QPushButton>

#include "controls/al_edit.h"
#include "engine286/reference.h"
#include "model/customer.h"
#include "model/supplier.h"
#include "shell/kit/list_form.h"

class TPartnerListForm : public qb::kit::ListForm {
  Q_OBJECT
 public:
  enum class Kind { Customer, Supplier };

  TPartnerListForm(ShellContext& ctx, Kind kind, QWidget* owner);

  virtual void loadGrid() = 0;
  void searchButtonClick() { loadGrid(); }
  void categoryChange() { loadGrid(); }

  // The record of the top row of the selection, or 0.
  std::uint32_t selectedOid() const { return selectedId(); }

  QPushButton* exportButton;
  QComboBox* category;
  TALEdit* id;
  TALEdit* name;
  QPushButton* searchButton;
  // What the grid shows after its hidden record-id column; its rows map to the partners.
  qb::GridTable table;

 protected:
  // Refills the category filter ("所有" and the names) and chooses `index`.
  void fillFilter(const std::vector<std::string>& names, int index);
  // The rules filled the table: shows it with its first row selected.
  void showRows();
  // Reloads the rows of both lists: the partners of the filter's category (categories C) whose
  // number and name hold the typed fragments, as the rules' `fill` finds them.
  template <class C>
  void loadWith(void (*fill)(const dbReference<C>&, const std::string&, const std::string&, qb::GridTable&));
  // The insert and update actions of both lists, with the editor type E (categories C) and its
  // adding or editing sequence.
  template <class E, class C>
  void insertWith(dbReference<typename E::Record> (*add)(E&));
  template <class E, class C>
  void updateWith(void (E::*show)(const dbReference<typename E::Record>&),
                  bool (*edit)(E&, const dbReference<typename E::Record>&));
  // Deletes the selected partner after "刪除<what>編號 '...' 嗎?" unless `inUse` refuses with
  // `refusal`.
  // After a stored editor: the category filter follows the editor's categories, the rows reload.
  template <class C, class E>
  void followEditor(const E& editor);
  template <class T>
  void deleteWith(const QString& what, bool (*inUse)(const dbReference<T>&), const QString& refusal);

  Kind kind_;
};

class TCustomerListForm : public TPartnerListForm {
 public:
  static constexpr int kGridCode = 5;
  explicit TCustomerListForm(ShellContext& ctx, QWidget* owner = nullptr);
  void loadGrid() override;
  void insertActionExecute() override;
  void updateActionExecute() override;
  void deleteActionExecute() override;
  dbReference<Customer> selectedCustomer() const { return dbReference<Customer>(selectedOid()); }

 protected:
  // The export adds the expiry date, the address and the remark after the table's columns.
  GridExportVariant exportVariant() const override;
};

class TSupplierListForm : public TPartnerListForm {
 public:
  static constexpr int kGridCode = 6;
  explicit TSupplierListForm(ShellContext& ctx, QWidget* owner = nullptr);
  void loadGrid() override;
  void insertActionExecute() override;
  void updateActionExecute() override;
  void deleteActionExecute() override;
  dbReference<Supplier> selectedSupplier() const { return dbReference<Supplier>(selectedOid()); }
};

// The pickers and the adding sequences as the sale screens and the purchase-order editor call
// them: the chosen or inserted record, or a null reference. Nothing is committed.
dbReference<Customer> pickCustomer(ShellContext& ctx, QWidget* owner);
dbReference<Customer> addCustomerAtCounter(ShellContext& ctx, QWidget* owner);
dbReference<Supplier> pickSupplier(ShellContext& ctx, QWidget* owner);
dbReference<Supplier> addSupplierForOrder(ShellContext& ctx, QWidget* owner);
