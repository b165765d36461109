#pragma once
// TCustomerListForm ("客戶列表") and TSupplierListForm ("供應商列表"): the filtered lists of
// customers and suppliers (by category, number and name fragments) with insert, update, delete,
// print, export and help, and the pickers of the sale screens and the purchase-order editor.
//
// Picker use: the opener hides `actionPanel`; insert, update, delete, print and export then do
// nothing, even by their keys, and closing stores no column widths. A double click on a data cell
// (column 1 or more) or Enter with a data row selected closes the list with modal result 1;
// selectedOid() then names the chosen record. Esc closes it with modal result 2.
//
// A partner referred to by any order (cancelled ones included) is not deleted. The supplier list
// binds F4 to its delete action only; its export runs from its button.

#include <QComboBox>
#include <QPushButton>

#include "controls/al_edit.h"
#include "engine286/reference.h"
#include "model/customer.h"
#include "model/supplier.h"
#include "platform/form.h"
#include "platform/string_grid.h"
#include "shell/rights.h"
#include "shell/shell_context.h"

class QAction;

class TPartnerListForm : public qb::Form {
  Q_OBJECT
 public:
  enum class Kind { Customer, Supplier };

  TPartnerListForm(ShellContext& ctx, Kind kind, QWidget* owner);

  void applyRights(const rights::ListRights& r);
  virtual void loadGrid() = 0;
  virtual void insertActionExecute() = 0;
  virtual void updateActionExecute() = 0;
  virtual void deleteActionExecute() = 0;
  virtual void printActionExecute() = 0;
  virtual void exportActionExecute() = 0;
  void closeActionExecute();
  void helpActionExecute();
  void searchButtonClick() { loadGrid(); }
  void categoryChange() { loadGrid(); }
  void gridDblClick(int col, int row);
  void gridKeyPress();  // Enter in the grid

  bool pickerMode() const { return actionPanel->isHidden(); }
  // The record of the top row of the selection, or 0.
  std::uint32_t selectedOid() const;

  QWidget* actionPanel;
  QAction* insertAction;
  QAction* updateAction;
  QAction* deleteAction;
  QAction* exportAction;
  QAction* printAction;
  QAction* helpAction;
  QAction* closeAction;
  QPushButton* exportButton;
  QComboBox* category;
  TALEdit* id;
  TALEdit* name;
  QPushButton* searchButton;
  qb::StringGrid* grid;

 protected:
  // Refills the category filter ("所有" and the names) and chooses `index`.
  void fillFilter(const std::vector<std::string>& names, int index);
  // Replaces the grid's rows; the title row becomes fixed when any was found.
  void showRows(const std::vector<QStringList>& rows);
  // The insert and update actions of both lists, with the editor type E (categories C) and its
  // adding or editing sequence.
  template <class E, class C>
  void insertWith(dbReference<typename E::Record> (*add)(E&));
  template <class E, class C>
  void updateWith(void (E::*show)(const dbReference<typename E::Record>&),
                  bool (*edit)(E&, const dbReference<typename E::Record>&));

  ShellContext& ctx_;
  Kind kind_;
  int gridCode_;
};

class TCustomerListForm : public TPartnerListForm {
 public:
  static constexpr int kGridCode = 5;
  explicit TCustomerListForm(ShellContext& ctx, QWidget* owner = nullptr);
  void loadGrid() override;
  void insertActionExecute() override;
  void updateActionExecute() override;
  void deleteActionExecute() override;
  void printActionExecute() override;
  void exportActionExecute() override;
  dbReference<Customer> selectedCustomer() const { return dbReference<Customer>(selectedOid()); }
};

class TSupplierListForm : public TPartnerListForm {
 public:
  static constexpr int kGridCode = 6;
  explicit TSupplierListForm(ShellContext& ctx, QWidget* owner = nullptr);
  void loadGrid() override;
  void insertActionExecute() override;
  void updateActionExecute() override;
  void deleteActionExecute() override;
  void printActionExecute() override;
  void exportActionExecute() override;
  dbReference<Supplier> selectedSupplier() const { return dbReference<Supplier>(selectedOid()); }
};

// The pickers and the adding sequences as the sale screens and the purchase-order editor call
// them: the chosen or inserted record, or a null reference. Nothing is committed.
dbReference<Customer> pickCustomer(ShellContext& ctx, QWidget* owner);
dbReference<Customer> addCustomerAtCounter(ShellContext& ctx, QWidget* owner);
dbReference<Supplier> pickSupplier(ShellContext& ctx, QWidget* owner);
dbReference<Supplier> addSupplierForOrder(ShellContext& ctx, QWidget* owner);
