/*
 * Builds the customer and supplier editor dialogs and runs the loops that add or change a partner
 * through them. The TPartnerForm constructor lays out the fields both kinds share, and only for
 * customers creates the spending, discount and expiry widgets. Each subclass constructor then
 * fills the category list for its own category type. showCustomer/showSupplier load a stored
 * record into the controls, and storeCustomer/storeSupplier check the controls and write them
 * back, with the texts pointing into the editor's own buffer. addPartner and editPartner hand
 * editUntilStored three steps, show, number check and store, and repeat them until a store
 * succeeds or the editor is cancelled.
 */
#include "purchasing/window/partner_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/typed_number.h"
#include "model/categories.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "platform/seam.h"
#include "platform/shell_open.h"
#include "purchasing/partners.h"
#include "purchasing/window/editor_parts.h"
#include "shell/kit/action_button.h"
#include "shell/kit/category_buttons.h"
#include "shell/kit/editor_loop.h"
#include "shell/kit/filters.h"
#include "shell/number_format.h"
#include "shell/services.h"

namespace {

// Empty once its leading blanks and control characters (code 32 or below) are removed.
bool blank(const QString& text) {
  // Any character above code 32 makes the text non-blank, so "  A" and "\tX" count as filled while
  // "" and "   " are blank.
  for (QChar ch : text)
    if (ch.unicode() > 32) return false;
  return true;
}

// A category button of the editor; a change it makes is applied to the editor.
enum class CategoryButton { Add, Rename, Remove };
// The kit's category buttons work over the editor's list for category type C. Only an add, a
// rename, or a removal that reports Removed counts as a change, so a cancelled dialog or a refused
// removal returns here with the editor untouched.
template <class C>
void categoryButton(TPartnerForm& editor, CategoryButton button) {
  qb::kit::CategoryButtons<C> buttons(editor.category, &editor);
  const bool changed = button == CategoryButton::Add      ? buttons.add()
                       : button == CategoryButton::Rename ? buttons.rename()
                                                          : buttons.remove() == qb::kit::CategoryRemoval::Removed;
  if (!changed) return;
  // The flag tells the opening list to refill its category filter (followEditor). categoryChange
  // then reapplies whatever is now chosen, and returns without changes if the removal left nothing
  // chosen.
  editor.categoriesChanged = true;
  editor.categoryChange();
}

// The category record type is a template parameter, so the editor's kind picks the instantiation
// at run time.
void categoryButton(TPartnerForm& editor, CategoryButton button) {
  if (editor.kind() == TPartnerForm::Kind::Customer)
    categoryButton<CustomerCategory>(editor, button);
  else
    categoryButton<SupplierCategory>(editor, button);
}

}  // namespace

// ---- the common editor -----------------------------------------------------------------------

void TPartnerForm::addCatClick() { categoryButton(*this, CategoryButton::Add); }
void TPartnerForm::editCatClick() { categoryButton(*this, CategoryButton::Rename); }
void TPartnerForm::deleteCatClick() { categoryButton(*this, CategoryButton::Remove); }

// Widgets are created in the order they appear. The customer-only ones are built only when kind is
// Customer, so in a supplier editor mark, discount, expire and expireDate keep their null
// defaults, and later code tests mark for null to tell the kinds apart.
TPartnerForm::TPartnerForm(ShellContext& ctx, Kind kind, QWidget* owner) : qb::Form(owner), ctx_(ctx), kind_(kind) {
  const bool customer = kind == Kind::Customer;
  setObjectName(customer ? "CustomerForm" : "SupplierForm");
  setWindowTitle(customer ? "客戶表格" : "供應商表格");
  resize(800, 600);
  auto* outer = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  category = new QComboBox(this);
  category->setMinimumWidth(200);
  addCat = new QPushButton("加入類別", this);
  editCat = new QPushButton("更改類別", this);
  editCat->setToolTip("更改此貨品");
  deleteCat = new QPushButton("刪除類別", this);
  // The category buttons never take keyboard focus, so clicking them leaves the focus in the field
  // being typed.
  for (QPushButton* b : {addCat, editCat, deleteCat}) b->setFocusPolicy(Qt::NoFocus);
  top->addWidget(new QLabel("類別:", this));
  top->addWidget(category);
  top->addWidget(addCat);
  top->addWidget(editCat);
  top->addWidget(deleteCat);
  top->addStretch();
  outer->addLayout(top);

  auto* form = new QGridLayout;
  outer->addLayout(form);
  auto edit = [this] { return new TALEdit(this); };
  name = edit();
  id = edit();
  // Partner numbers are turned to upper case while typed, which makes the stored numbers and the
  // numberTaken checks see upper case only.
  id->setCharCase(TALEdit::ecUpperCase);
  address1 = edit();
  address2 = edit();
  address3 = edit();
  address4 = edit();
  telephone = edit();
  fax = edit();
  person = edit();
  email = edit();
  website = edit();
  // The prefilled prefix lets the user type only the host. websiteButtonClick treats this prefix
  // on its own as no address for a customer.
  website->setText("http://");
  mailButton = new QPushButton("@", this);
  websiteButton = new QPushButton("...", this);
  websiteButton->setToolTip("到此客戶的網址");
  remark = new QPlainTextEdit(this);
  removed = new QCheckBox("已被刪除", this);
  removed->setFocusPolicy(Qt::NoFocus);

  // The row only advances on the cell marked row++, so a label and its fields share one row.
  // Traced: name is row 0, number and removed row 1, addresses rows 2 to 5, telephone and fax row
  // 6, contact 7, mail 8 and web 9. A customer then has spending and discount on row 10 and the
  // expiry on 11, so the remark lands on 12, while a supplier's remark lands on 10.
  int row = 0;
  form->addWidget(new QLabel(customer ? "客戶名稱:" : "供應商名稱:", this), row, 0);
  form->addWidget(name, row++, 1, 1, 3);
  form->addWidget(new QLabel("編號:", this), row, 0);
  form->addWidget(id, row, 1);
  form->addWidget(removed, row++, 3);
  form->addWidget(new QLabel("地址:", this), row, 0);
  for (TALEdit* a : {address1, address2, address3, address4}) form->addWidget(a, row++, 1, 1, 3);
  form->addWidget(new QLabel("電話:", this), row, 0);
  form->addWidget(telephone, row, 1);
  form->addWidget(new QLabel("傳真:", this), row, 2);
  form->addWidget(fax, row++, 3);
  form->addWidget(new QLabel("聯絡人:", this), row, 0);
  form->addWidget(person, row++, 1);
  form->addWidget(new QLabel("電郵:", this), row, 0);
  auto* mailRow = new QHBoxLayout;
  mailRow->addWidget(email);
  mailRow->addWidget(mailButton);
  form->addLayout(mailRow, row++, 1, 1, 3);
  form->addWidget(new QLabel("網址:", this), row, 0);
  auto* webRow = new QHBoxLayout;
  webRow->addWidget(website);
  webRow->addWidget(websiteButton);
  form->addLayout(webRow, row++, 1, 1, 3);
  if (customer) {
    mark = edit();
    // Spending starts at "0" so that a new customer passes typedSpending without the field being
    // touched.
    mark->setText("0");
    discount = edit();
    // Discount is display only. categoryChange and showCustomer write the chosen category's
    // discount into it.
    discount->setReadOnly(true);
    discount->setColor(QColor(0xE0, 0xE0, 0xE0));
    discount->setFocusPolicy(Qt::NoFocus);
    discount->setText("0");
    // The label and the picker sit in one panel so that categoryChange can hide both together for
    // a category whose expiry days are 0.
    expire = new QWidget(this);
    auto* ex = new QHBoxLayout(expire);
    ex->setContentsMargins(0, 0, 0, 0);
    expireDate = qb::kit::datePicker(expire);
    ex->addWidget(new QLabel("到期日期:", expire));
    ex->addWidget(expireDate);
    form->addWidget(new QLabel("總值分:", this), row, 0);
    form->addWidget(mark, row, 1);
    form->addWidget(new QLabel("折扣:", this), row, 2);
    form->addWidget(discount, row++, 3);
    form->addWidget(expire, row++, 1, 1, 2);
    // The picker holds only a date, so the time of day is kept apart in expireTime_ and joined
    // back by expiry(). A new customer starts at the present moment.
    const QDateTime now = qb::seam().now();
    expireDate->setDate(now.date());
    expireTime_ = now.time();
  }
  form->addWidget(new QLabel("備註欄:", this), row, 0, Qt::AlignTop);
  form->addWidget(remark, row++, 1, 1, 3);

  // F1, F4 and Esc run the same handlers as the buttons made from these actions.
  QAction* helpAction = addKeyAction("說明 F1", QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });
  QAction* saveAction = addKeyAction("儲存 F4", QKeySequence(Qt::Key_F4), [this] { saveActionExecute(); });
  QAction* cancelAction = addKeyAction("取消 Esc", QKeySequence(Qt::Key_Escape), [this] { cancelActionExecute(); });
  auto* bottom = new QHBoxLayout;
  helpButton = qb::kit::actionPushButton(helpAction, this);
  productButton = new QPushButton(customer ? "客戶貨品報表" : "供應商貨品報表", this);
  uSave = qb::kit::actionPushButton(saveAction, this, "儲存資料");
  uCancel = qb::kit::actionPushButton(cancelAction, this);
  bottom->addWidget(helpButton);
  bottom->addWidget(productButton);
  bottom->addStretch();
  bottom->addWidget(uSave);
  bottom->addWidget(uCancel);
  outer->addLayout(bottom);

  // activated is emitted for a choice made by the user, not for a setCurrentIndex in code, so any
  // code that sets the index must call categoryChange itself, as insertWith does.
  connect(category, qOverload<int>(&QComboBox::activated), this, [this] { categoryChange(); });
  connect(addCat, &QPushButton::clicked, this, [this] { addCatClick(); });
  connect(editCat, &QPushButton::clicked, this, [this] { editCatClick(); });
  connect(deleteCat, &QPushButton::clicked, this, [this] { deleteCatClick(); });
  connect(mailButton, &QPushButton::clicked, this, [this] { mailButtonClick(); });
  connect(websiteButton, &QPushButton::clicked, this, [this] { websiteButtonClick(); });
  connect(productButton, &QPushButton::clicked, this, [this] { productButtonClick(); });
  // Focus starts on the category, the first thing a new partner needs.
  setFirstFocus(category);
  centreOnScreen();
}

// Each call appends one converted copy. std::deque::push_back never moves earlier elements, so
// every pointer handed out stays valid until the editor is destroyed. Repeated saves only grow the
// buffer. Records given these pointers must be used while the editor lives.
const char* TPartnerForm::keep(const QString& text) {
  textBuffer_.push_back(qb::toCp950(text));
  return textBuffer_.back().c_str();
}

// Checks run in a fixed order: category, then name, then number. Only the first fault is shown,
// and the caller gets false before anything is written to the record.
bool TPartnerForm::checkCommon(bool categoryChosen, const QString& numberMessage) {
  if (!categoryChosen) {
    showMessageBox("類別錯誤", this);
    return false;
  }
  if (blank(name->text())) {
    showMessageBox("名稱錯誤", this);
    return false;
  }
  if (blank(id->text())) {
    showMessageBox(numberMessage, this);
    return false;
  }
  return true;
}

// Customer and Supplier share these field names, so one template serves both. Stored texts are
// code page 950 bytes and are decoded for display.
template <class T>
void TPartnerForm::showTexts(const T& r) {
  id->setText(qb::fromCp950(r.id));
  name->setText(qb::fromCp950(r.name));
  address1->setText(qb::fromCp950(r.address1));
  address2->setText(qb::fromCp950(r.address2));
  address3->setText(qb::fromCp950(r.address3));
  address4->setText(qb::fromCp950(r.address4));
  person->setText(qb::fromCp950(r.person));
  telephone->setText(qb::fromCp950(r.telephone));
  fax->setText(qb::fromCp950(r.fax));
  email->setText(qb::fromCp950(r.email));
  website->setText(qb::fromCp950(r.website));
  remark->setPlainText(qb::fromCp950(r.remark));
  removed->setChecked(r.removed);
}

// Each record field is given a pointer into textBuffer_ rather than its own copy, so the record is
// valid only while this editor exists.
template <class T>
void TPartnerForm::storeTexts(T& r) {
  r.id = keep(id->text());
  r.name = keep(name->text());
  r.address1 = keep(address1->text());
  r.address2 = keep(address2->text());
  r.address3 = keep(address3->text());
  r.address4 = keep(address4->text());
  r.person = keep(person->text());
  r.telephone = keep(telephone->text());
  r.fax = keep(fax->text());
  r.email = keep(email->text());
  r.website = keep(website->text());
  r.remark = keep(remark->toPlainText());
  r.removed = removed->isChecked();
}

void TPartnerForm::mailButtonClick() {
  // Without an '@' the button does nothing, so an empty or partial address opens no mail program.
  if (email->text().contains('@')) qb::openLink("mailto:" + email->text(), nullptr);
}

void TPartnerForm::websiteButtonClick() {
  const QString typed = website->text().trimmed();
  if (typed.isEmpty() || (kind_ == Kind::Customer && typed == "http://")) return;
  qb::openLink(website->text(), this);
}

void TPartnerForm::helpActionExecute() {
  openHelpPage(ctx_, kind_ == Kind::Customer ? "\\help\\member.htm" : "\\help\\supplier.htm", this);
}

// The typed text is checked as a balance with thousands separators allowed. On a refusal the
// checker's own message is shown, and the text is selected and focused so the user can type over
// it at once. The caller gets no value in that case.
std::optional<double> TPartnerForm::typedSpending() {
  const qb::CheckedNumber spent = qb::checkNumber(
      mark->text().toStdString(), {qb::NumberKind::Balance, "總值分", "總值分錯誤.", qb::Separators::Thousands});
  if (spent.ok()) return spent.value;
  showMessageBox(QString::fromStdString(spent.refusal), this);
  mark->selectAll();
  mark->setFocus();
  return std::nullopt;
}

void TPartnerForm::saveActionExecute() {
  // The dialog stays open when any of these texts holds a character that cannot be stored; the
  // helper names the field itself. Only after all checks pass does the save close the dialog.
  if (!storableFieldsOrSay({id, name, address1, address2, address3, address4, person, telephone, fax, email, website,
                            remark},
                           this))
    return;
  // mark exists only in the customer editor, so a supplier skips the spending check. A customer's
  // value is checked here and again in storeCustomer.
  if (mark != nullptr && !typedSpending()) return;
  setModalResult(qb::mrOk);
}

void TPartnerForm::cancelActionExecute() { setModalResult(qb::mrCancel); }

// ---- both editors' categories -------------------------------------------------------------

namespace {

// The row of the chosen category; nothing when none is chosen or it no longer exists.
template <class C>
std::optional<purchasing::CategoryRow<C>> chosenRow(const QComboBox* box) {
  // A null reference means nothing is chosen. Otherwise the category rows are scanned for it, to
  // get the automatic number seed, count, discount and expiry days. A category deleted meanwhile
  // finds no row.
  const dbReference<C> chosen = qb::kit::chosenRecord<C>(box);
  if (chosen.getOid() == 0) return std::nullopt;
  for (const auto& row : purchasing::categoryRows<C>())
    if (row.ref == chosen) return row;
  return std::nullopt;
}

// The category list of an editor: every category of C, none chosen, filled again after a
// rollback of the open transaction (categories change inside it).
template <class C>
void fillCategories(QComboBox* box, qb::kit::RollbackRefill& refill) {
  qb::kit::fillNames<C>(box);
  // Index -1 leaves nothing chosen, so checkCommon refuses a save until the user picks a category
  // or insertWith presets one.
  box->setCurrentIndex(-1);
  refill.add<C>(box);
}

}  // namespace

// ---- customers -------------------------------------------------------------------------------

TCustomerForm::TCustomerForm(ShellContext& ctx, QWidget* owner) : TPartnerForm(ctx, Kind::Customer, owner) {
  fillCategories<CustomerCategory>(category, rollbackRefill_);
}

dbReference<CustomerCategory> TCustomerForm::chosenCategory() const {
  return qb::kit::chosenRecord<CustomerCategory>(category);
}

QDateTime TCustomerForm::expiry() const { return QDateTime(expireDate->date(), expireTime_); }

// The automatic number is set only while adding (editedOid_ 0), so editing never renumbers a
// partner. The expiry becomes now plus the category's days: with 30 days it is the same time of
// day 30 days on. A category with 0 days still gets today, with the panel hidden.
void TCustomerForm::categoryChange() {
  const auto chosen = chosenRow<CustomerCategory>(category);
  if (!chosen) return;
  const auto& c = *chosen;
  // The number comes from the category's initString and count.
  if (editedOid_ == 0) id->setText(qb::fromCp950(qb::categories::automaticNumber(c.initString, c.count)));
  discount->setText(QString::number(c.discount));
  expire->setVisible(c.expireDay != 0);
  const QDateTime until = qb::seam().now().addDays(c.expireDay);
  expireDate->setDate(until.date());
  expireTime_ = until.time();
}

// If the record is missing, nothing is shown and editedOid_ stays 0. The category and discount are
// set only when the stored category still exists.
void TCustomerForm::showCustomer(const dbReference<Customer>& ref) {
  vexalCursor<Customer> c;
  const Customer* r = c.moveToExisting(ref);
  if (r == nullptr) return;
  vexalCursor<CustomerCategory> cat;
  if (const CustomerCategory* k = cat.moveToExisting(r->category)) {
    qb::kit::chooseRecord(category, r->category);
    discount->setText(QString::number(k->discount));
  }
  showTexts(*r);
  mark->setText(formatNumber(r->mark, -1));
  // Only a stamp of 0 or more replaces the expiry. Otherwise the constructor's present moment
  // stays in the picker.
  if (r->expireDate.stamp >= 0) {
    const QDateTime until = QDateTime::fromSecsSinceEpoch(r->expireDate.stamp);
    expireDate->setDate(until.date());
    expireTime_ = until.time();
  }
  // editedOid_ is set last. From here on categoryChange keeps the shown number.
  editedOid_ = ref.getOid();
}

// Both checks run before any field is written, so on false the record the caller passed is
// unchanged.
bool TCustomerForm::storeCustomer(Customer& c) {
  if (!checkCommon(chosenCategory().getOid() != 0, "客戶錯誤")) return false;
  const std::optional<double> spent = typedSpending();
  if (!spent) return false;
  c.category = chosenCategory();
  storeTexts(c);
  c.mark = *spent;
  // The expiry is stored as seconds since the epoch, narrowed to int4.
  c.expireDate = dbDateTime(static_cast<int4>(expiry().toSecsSinceEpoch()));
  return true;
}

namespace {
// Opens the report centre with the partner's report over the period of its orders.
void openPartnerReport(QWidget* owner, ReportCentrePreset::Report report, std::uint32_t partner,
                       const purchasing::OrderPeriod& period, const QString& caption) {
  WorkWindowRequest request;
  request.kind = WorkWindow::Reports;
  // The period starts at 00:00 of its first day so that the whole first day is included. The end
  // is passed as stored.
  dbDateTime from(period.first);
  setTimeOfDay(from, "00:00");
  request.periodFrom = from.stamp;
  request.periodTo = period.last;
  request.reportPreset.report = report;
  request.reportPreset.partner = partner;
  request.reportPreset.caption = caption;
  openWorkWindow(request, owner);
}
}  // namespace

void TCustomerForm::productButtonClick() {
  // The partner is looked up by the number typed, not by editedOid_, so a new partner whose number
  // is not stored yet opens no report. A partner with no sales gives no period and also opens
  // nothing.
  const dbReference<Customer> ref = purchasing_ui::partnerWithTypedNumber<Customer>(id->text());
  if (ref.getOid() == 0) return;
  const auto period = purchasing::customerSalesPeriod(ref);
  if (!period) return;
  vexalCursor<Customer> c;
  const QString partnerName = qb::fromCp950(c.moveToExisting(ref)->name);
  openPartnerReport(this, ReportCentrePreset::Report::ProductSales, ref.getOid(), *period,
                    "客戶 '" + partnerName + "' 貨品銷售報表");
}

// ---- suppliers -------------------------------------------------------------------------------

TSupplierForm::TSupplierForm(ShellContext& ctx, QWidget* owner) : TPartnerForm(ctx, Kind::Supplier, owner) {
  fillCategories<SupplierCategory>(category, rollbackRefill_);
}

dbReference<SupplierCategory> TSupplierForm::chosenCategory() const {
  return qb::kit::chosenRecord<SupplierCategory>(category);
}

// Only the automatic number applies to suppliers, and only while adding.
void TSupplierForm::categoryChange() {
  const auto chosen = chosenRow<SupplierCategory>(category);
  if (!chosen) return;
  if (editedOid_ == 0) id->setText(qb::fromCp950(qb::categories::automaticNumber(chosen->initString, chosen->count)));
}

void TSupplierForm::showSupplier(const dbReference<Supplier>& ref) {
  vexalCursor<Supplier> c;
  const Supplier* r = c.moveToExisting(ref);
  if (r == nullptr) return;
  // Unlike showCustomer, the category is chosen without first checking that it still exists.
  qb::kit::chooseRecord(category, r->category);
  showTexts(*r);
  editedOid_ = ref.getOid();
}

bool TSupplierForm::storeSupplier(Supplier& s) {
  if (!checkCommon(chosenCategory().getOid() != 0, "供應商錯誤")) return false;
  s.category = chosenCategory();
  storeTexts(s);
  return true;
}

void TSupplierForm::productButtonClick() {
  const dbReference<Supplier> ref = purchasing_ui::partnerWithTypedNumber<Supplier>(id->text());
  if (ref.getOid() == 0) return;
  const auto period = purchasing::supplierOrdersPeriod(ref);
  if (!period) return;
  vexalCursor<Supplier> c;
  const QString partnerName = qb::fromCp950(c.moveToExisting(ref)->name);
  openPartnerReport(this, ReportCentrePreset::Report::ProductPurchases, ref.getOid(), *period,
                    "供應商 '" + partnerName + "' 貨品採購報表");
}

// ---- adding and editing ----------------------------------------------------------------------

namespace {

// The number typed in `editor` is another partner's (`current`: the changed partner's own).
template <class T, class Form>
std::optional<QString> numberRefusal(const Form& editor, std::optional<std::string_view> current,
                                     const QString& takenMessage) {
  // The typed number is converted to code page 950 and checked against other partners, with
  // `current` as the partner's own number. refuseIf gives takenMessage only when numberTaken
  // reports the number taken.
  return qb::kit::refuseIf(purchasing::numberTaken<T>(qb::toCp950(editor.id->text()), current), takenMessage);
}

// The editor is shown until a store succeeds or the user cancels. Each store fills a fresh record,
// and Again from a failed fill shows the editor again with its texts. added stays a null reference
// when the user cancels.
template <class T, class Form, class Fill>
dbReference<T> addPartner(Form& editor, const QString& takenMessage, Fill fill) {
  dbReference<T> added;
  qb::kit::editUntilStored({.show = [&] { return editor.showModal(); },
                            .taken = [&] { return numberRefusal<T>(editor, std::nullopt, takenMessage); },
                            .store =
                                [&] {
                                  T record;
                                  if (!fill(record)) return qb::kit::Store::Again;
                                  added = purchasing::insertPartner(record);
                                  return qb::kit::Store::Stored;
                                },
                            .messageOwner = &editor});
  return added;
}

// The number check reads the stored record each time, so an unchanged number is not refused as
// taken. A record that has disappeared gives no refusal, and the store then reports Gone.
template <class T, class Form, class Fill>
bool editPartner(Form& editor, const dbReference<T>& ref, const QString& takenMessage, Fill fill) {
  return qb::kit::editUntilStored({.show = [&] { return editor.showModal(); },
                                   .taken = [&]() -> std::optional<QString> {
                                     vexalCursor<T> c;
                                     const T* stored = c.moveToExisting(ref);
                                     if (stored == nullptr) return std::nullopt;
                                     return numberRefusal<T>(editor, stored->id, takenMessage);
                                   },
                                   .store =
                                       [&] {
                                         vexalCursor<T> c;
                                         const T* stored = c.moveToExisting(ref);
                                         if (stored == nullptr) return qb::kit::Store::Gone;
                                         // The store starts from a copy of the stored record, so
                                         // fields the editor does not show keep their values. A
                                         // failed update also reports Gone.
                                         T changed = *stored;
                                         if (!fill(changed)) return qb::kit::Store::Again;
                                         return purchasing::updatePartner(ref, changed) ? qb::kit::Store::Stored
                                                                                         : qb::kit::Store::Gone;
                                       },
                                   .messageOwner = &editor});
}

}  // namespace

// The four wrappers bind each kind's taken-number message and store method to the shared add and
// edit loops.
dbReference<Customer> addCustomer(TCustomerForm& editor) {
  return addPartner<Customer>(editor, "客戶編號已存在", [&](Customer& c) { return editor.storeCustomer(c); });
}

dbReference<Supplier> addSupplier(TSupplierForm& editor) {
  return addPartner<Supplier>(editor, "供應商編號已存在", [&](Supplier& s) { return editor.storeSupplier(s); });
}

bool editCustomer(TCustomerForm& editor, const dbReference<Customer>& ref) {
  return editPartner(editor, ref, "客戶編號已存在", [&](Customer& c) { return editor.storeCustomer(c); });
}

bool editSupplier(TSupplierForm& editor, const dbReference<Supplier>& ref) {
  return editPartner(editor, ref, "供應商編號已存在", [&](Supplier& s) { return editor.storeSupplier(s); });
}
