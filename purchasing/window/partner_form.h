#pragma once
// TCustomerForm ("客戶表格") and TSupplierForm ("供應商表格"): the editors of one customer or
// supplier: category, number, name, addresses, contacts, remark and the removed flag; a customer
// also has the category's discount (shown), a membership expiry and the spending value. Both add,
// change and delete their categories (the kit's category buttons) inside the open transaction,
// open the partner's mail and web links, and open the report centre with the partner's report.
//
// Choosing a category applies it (categoryChange): a new partner gets the category's automatic
// number; a customer gets the category's discount, the expiry panel (hidden for a membership that
// never expires) and an expiry of now plus the category's days. A cancelled category dialog, a
// "no" or a refused deletion leaves category, number, discount and expiry as they were. The list
// gives the category chosen, whatever its place; a rollback of the open transaction (the
// exception box) fills it again, the chosen category kept while it exists.
//
// Save (F4) gives modal result 1, cancel (Esc) 2; the opener checks and stores (the adding and
// editing sequences below). storeCustomer/storeSupplier check, in this order, the category
// ("類別錯誤"), the name ("名稱錯誤"), the number ("客戶錯誤"/"供應商錯誤") and a customer's spending
// value ("總值分錯誤.", or beyond the balances' limit of common/typed_number.h), show the
// first fault and give false; the editor then shows again with everything typed kept. A text
// with a character that cannot be stored ("「X」不能儲存.", its field taking the focus) and a
// wrong spending value are refused by the save already, before the editor closes.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QPushButton>
#include <deque>
#include <optional>
#include <string>

#include "controls/al_edit.h"
#include "engine286/reference.h"
#include "model/customer.h"
#include "model/customer_category.h"
#include "model/supplier.h"
#include "model/supplier_category.h"
#include "platform/form.h"
#include "shell/kit/name_lists.h"
#include "shell/shell_context.h"

class TPartnerForm : public qb::Form {
  Q_OBJECT
 public:
  enum class Kind { Customer, Supplier };

  TPartnerForm(ShellContext& ctx, Kind kind, QWidget* owner);

  Kind kind() const { return kind_; }
  // The record being edited; 0 while a new one is added.
  std::uint32_t editedOid() const { return editedOid_; }

  virtual void categoryChange() = 0;
  // The category buttons of the kit over the category list of the editor's kind.
  void addCatClick();
  void editCatClick();
  void deleteCatClick();
  virtual void productButtonClick() = 0;
  void mailButtonClick();
  void websiteButtonClick();
  void helpActionExecute();
  void saveActionExecute();
  void cancelActionExecute();

  bool categoriesChanged = false;

  QComboBox* category;
  QPushButton* addCat;
  QPushButton* editCat;
  QPushButton* deleteCat;
  TALEdit* name;
  TALEdit* id;
  TALEdit* address1;
  TALEdit* address2;
  TALEdit* address3;
  TALEdit* address4;
  TALEdit* telephone;
  TALEdit* fax;
  TALEdit* person;
  TALEdit* email;
  QPushButton* mailButton;
  TALEdit* website;
  QPushButton* websiteButton;
  QPlainTextEdit* remark;
  QCheckBox* removed;
  // Customers only (null in the supplier editor).
  TALEdit* mark = nullptr;
  TALEdit* discount = nullptr;
  QWidget* expire = nullptr;
  QDateEdit* expireDate = nullptr;
  QPushButton* helpButton;
  QPushButton* productButton;
  QPushButton* uSave;
  QPushButton* uCancel;

 protected:
  // A copy of the typed text as code page 950 bytes, alive as long as the editor.
  const char* keep(const QString& text);
  // The common checks and texts of both stores; false after showing the first fault.
  bool checkCommon(bool categoryChosen, const QString& numberMessage);
  // A customer's typed spending value, or nothing after saying why.
  std::optional<double> typedSpending();
  // The text fields and the removed flag of a customer or supplier record, into the controls and
  // back (texts kept by the editor).
  template <class T>
  void showTexts(const T& r);
  template <class T>
  void storeTexts(T& r);

  ShellContext& ctx_;
  Kind kind_;
  std::uint32_t editedOid_ = 0;
  QTime expireTime_;  // the time of day of the expiry shown
  std::deque<std::string> textBuffer_;
  qb::kit::RollbackRefill rollbackRefill_;
};

class TCustomerForm : public TPartnerForm {
 public:
  using Record = Customer;
  explicit TCustomerForm(ShellContext& ctx, QWidget* owner = nullptr);
  void showCustomer(const dbReference<Customer>& ref);
  bool storeCustomer(Customer& c);
  void categoryChange() override;
  void productButtonClick() override;
  // The chosen category, or a null reference (none chosen, or it no longer exists).
  dbReference<CustomerCategory> chosenCategory() const;
  // The expiry shown (the picker's date at the kept time of day).
  QDateTime expiry() const;
};

class TSupplierForm : public TPartnerForm {
 public:
  using Record = Supplier;
  explicit TSupplierForm(ShellContext& ctx, QWidget* owner = nullptr);
  void showSupplier(const dbReference<Supplier>& ref);
  bool storeSupplier(Supplier& s);
  void categoryChange() override;
  void productButtonClick() override;
  dbReference<SupplierCategory> chosenCategory() const;
};

// The adding sequence (customer list, sale screens; supplier list, purchase-order editor): shows
// the editor until a partner is inserted or the editor is cancelled; a taken number is refused
// ("客戶編號已存在"/"供應商編號已存在") and the editor shows again. After the insert the category's
// next number grows by 1. Commits nothing; gives the new record or a null reference.
dbReference<Customer> addCustomer(TCustomerForm& editor);
dbReference<Supplier> addSupplier(TSupplierForm& editor);

// The editing sequence of the lists: shows the editor (already showing the record) until the
// record is stored or the editor is cancelled; the number is checked only when it changed.
// Commits nothing; true when stored.
bool editCustomer(TCustomerForm& editor, const dbReference<Customer>& ref);
bool editSupplier(TSupplierForm& editor, const dbReference<Supplier>& ref);
