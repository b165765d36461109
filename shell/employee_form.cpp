/*
 * Builds and runs the employee editor: a grid of entry fields above four check lists of rights,
 * and keys and buttons for save, cancel, help and the employee sales report. showEmployee copies a
 * stored record into the controls, and tickAll checks every right for a new employee.
 * storeEmployee copies the controls back into a record for the opener to write. Each rights list
 * maps item i to bit i of a 32-bit mask through bitsOf and showBits. Save only checks the typed
 * values and sets the modal result; it writes no record itself.
 */
#include "shell/employee_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QLabel>
#include <QVBoxLayout>

#include "common/typed_number.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/rules/password_hash.h"
#include "shell/services.h"

// Item order is bit order: 登入 is bit 0 and 現金管理 is bit 14, so the 15 rights fit in the 32-bit mask
// that bitsOf builds.
const QStringList& TEmployeeForm::permissionItems() {
  static const QStringList items{"登入",     "銷售貨品", "銷售記錄", "採購貨品", "存貨更正",
                                 "客戶",     "供應商",   "貨品",     "套餐管理", "選項管理",
                                 "員工",     "報表",     "系統設定", "雜項支出", "現金管理"};
  return items;
}
// Both the add list and the delete list use these items, so an add bit and a delete bit with the
// same number name the same right.
const QStringList& TEmployeeForm::addDeleteItems() {
  static const QStringList items{"銷售記錄", "採購貨品", "存貨更正", "客戶",     "供應商",  "貨品",
                                 "套餐管理", "選項管理", "員工",     "雜項支出", "現金管理"};
  return items;
}
// The update list holds fewer items, so its bit i names a different right than bit i of the other
// lists; bit 0 here is 採購貨品.
const QStringList& TEmployeeForm::updateItems() {
  static const QStringList items{"採購貨品", "客戶",   "供應商",   "貨品",    "套餐管理",
                                 "選項管理", "員工",   "雜項支出", "現金管理"};
  return items;
}

namespace {
// Each item starts unticked and user-checkable; items are created with the list as their parent,
// so they are added to it at once.
QListWidget* checkList(const QStringList& items, QWidget* parent) {
  auto* list = new QListWidget(parent);
  for (const QString& s : items) {
    auto* item = new QListWidgetItem(s, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  return list;
}
// Records hold text as code page 950 bytes; these two functions convert between a record's bytes
// and a control's text.
QString text(const std::string& bytes) { return qb::fromCp950(bytes); }
std::string bytes(const QString& s) { return qb::toCp950(s); }
// The employee number: a whole number that an int4 holds.
constexpr qb::NumberField kNumberField{qb::NumberKind::Whole, "員工編號", "員工編號必須是整數."};
// Strips only leading space characters, not tabs and not trailing spaces: "  12" gives "12", and a
// field of nothing but spaces gives an empty text, which the number checks treat as missing.
QString withoutLeadingSpaces(const QString& s) {
  int i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.mid(i);
}
}  // namespace

// Builds the layout top to bottom: the field grid, whose last row holds the four rights lists and
// takes the spare height, then the button row. F4, Esc and F1 are bound both as key actions and to
// their buttons, so a key and a click run the same method.
TEmployeeForm::TEmployeeForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("EmployeeForm");
  setWindowTitle("員工表格");
  resize(800, 600);
  auto* outer = new QVBoxLayout(this);
  // Rows a little closer than the style's own, 身分證 and 聯絡電話 side by side and 用戶權限 as the
  // label of the rights lists, so that the whole form, every right in view, fits the room a window
  // manager leaves on an 800 x 600 screen, also in the taller font of a Chinese locale.
  outer->setSpacing(4);
  auto* fields = new QGridLayout;
  fields->setVerticalSpacing(4);
  // barcode is the password entry, masked by the password echo mode.
  id = new TALEdit(this);
  barcode = new TALEdit(this);
  barcode->setEchoMode(QLineEdit::Password);
  name = new TALEdit(this);
  hkid = new TALEdit(this);
  telephone = new TALEdit(this);
  address = new QPlainTextEdit(this);
  remark = new QPlainTextEdit(this);
  removed = new QCheckBox("己刪除", this);
  // Columns: a label, a field, the label of a second field on the same row, that field.
  const auto label = [this, fields](const char* text, int row, int col) {
    fields->addWidget(new QLabel(text, this), row, col);
  };
  label("員工編號:", 0, 0);
  fields->addWidget(id, 0, 1, 1, 3);
  label("登入密碼:", 1, 0);
  fields->addWidget(barcode, 1, 1, 1, 3);
  label("員工姓名:", 2, 0);
  fields->addWidget(name, 2, 1, 1, 3);
  label("身分證:", 3, 0);
  fields->addWidget(hkid, 3, 1);
  label("聯絡電話:", 3, 2);
  fields->addWidget(telephone, 3, 3);
  label("地址:", 4, 0);
  fields->addWidget(address, 4, 1, 1, 3);
  label("備註:", 5, 0);
  fields->addWidget(remark, 5, 1, 1, 3);
  fields->addWidget(removed, 6, 1, 1, 3);
  fields->setColumnStretch(1, 1);
  fields->setColumnStretch(3, 1);
  // Three lines for each memo; the rights lists below take the rest of the height.
  for (QPlainTextEdit* memo : {address, remark})
    memo->setFixedHeight(3 * memo->fontMetrics().lineSpacing() + 2 * memo->frameWidth() +
                         static_cast<int>(2 * memo->document()->documentMargin()));
  auto* lists = new QGridLayout;
  permission = checkList(permissionItems(), this);
  addPermission = checkList(addDeleteItems(), this);
  updatePermission = checkList(updateItems(), this);
  deletePermission = checkList(addDeleteItems(), this);
  // Each pair is the title shown above a list and the list itself, placed left to right in grid
  // columns 0 to 3 with equal stretch.
  const std::pair<const char*, QListWidget*> cols[] = {
      {"使用", permission}, {"加入", addPermission}, {"更新", updatePermission}, {"刪除/注銷", deletePermission}};
  int c = 0;
  // The minimum height is every row plus both frames: with 15 rows of 20 pixels and a 1-pixel
  // frame, the 使用 list asks for 15 × 20 + 2 = 302 pixels.
  for (auto& [title, list] : cols) {
    // Every right in view, none behind a scroll bar.
    list->setMinimumHeight(list->sizeHintForRow(0) * list->count() + 2 * list->frameWidth());
    lists->addWidget(new QLabel(title, this), 0, c);
    lists->addWidget(list, 1, c);
    lists->setColumnStretch(c, 1);
    ++c;
  }
  // The rights block sits in row 7 of the field grid, with its label aligned to the top; row 7's
  // stretch gives it the height that the fixed-height memos leave.
  fields->addWidget(new QLabel("用戶權限:", this), 7, 0, Qt::AlignTop);
  fields->addLayout(lists, 7, 1, 1, 3);
  fields->setRowStretch(7, 1);
  outer->addLayout(fields, 1);

  auto* bottom = new QHBoxLayout;
  uSave = new QPushButton("儲存 F4", this);
  uSave->setToolTip("儲存員工");
  uCancel = new QPushButton("取消 Esc", this);
  helpButton = new QPushButton("說明 F1", this);
  productButton = new QPushButton("員工銷售報表", this);
  bottom->addWidget(productButton);
  bottom->addStretch();
  bottom->addWidget(helpButton);
  bottom->addWidget(uSave);
  bottom->addWidget(uCancel);
  outer->addLayout(bottom);
  addKeyAction("儲存 F4", QKeySequence(Qt::Key_F4), [this] { saveActionExecute(); });
  addKeyAction("取消 Esc", QKeySequence(Qt::Key_Escape), [this] { cancelActionExecute(); });
  addKeyAction("說明 F1", QKeySequence(Qt::Key_F1), [this] { helpActionExecute(); });
  connect(uSave, &QPushButton::clicked, this, [this] { saveActionExecute(); });
  connect(uCancel, &QPushButton::clicked, this, [this] { cancelActionExecute(); });
  connect(helpButton, &QPushButton::clicked, this, [this] { helpActionExecute(); });
  connect(productButton, &QPushButton::clicked, this, [this] { productButtonClick(); });
  // The filter lets eventFilter see Enter on the check box before the box itself handles it.
  removed->installEventFilter(this);
  // On a screen of exactly 800 x 600 pixels the window opens maximized; on any other screen size
  // it keeps the 800 x 600 size set by resize.
  if (QScreen* s = screen(); s && s->size() == QSize(800, 600)) setWindowState(Qt::WindowMaximized);
}

// Return and Enter on removed move the focus and are consumed; every other event, and every event
// on another object, goes on to the base form's filter.
bool TEmployeeForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == removed && event->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  }
  return qb::Form::eventFilter(watched, event);
}

// Bit i is set when item i is checked: ticking items 0 and 2 gives 1 | 4 = 5.
std::int32_t TEmployeeForm::bitsOf(const QListWidget* list) {
  std::int32_t bits = 0;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) bits |= std::int32_t{1} << i;
  return bits;
}

// The reverse of bitsOf: item i is checked when bit i of bits is 1, so 5 ticks items 0 and 2; bits
// beyond the list's count are ignored.
void TEmployeeForm::showBits(QListWidget* list, std::int32_t bits) {
  for (int i = 0; i < list->count(); ++i)
    list->item(i)->setCheckState((bits >> i) & 1 ? Qt::Checked : Qt::Unchecked);
}

// Passes -1, whose bits are all 1, so every item of every list is checked; the list form calls
// this for a new employee.
void TEmployeeForm::tickAll() {
  for (QListWidget* l : {permission, addPermission, updatePermission, deletePermission}) showBits(l, -1);
}

// Fills every control from the record, converting its texts from code page 950; the employee
// number shows as a decimal.
void TEmployeeForm::showEmployee(const EmployeeData& e) {
  id->setText(QString::number(e.id));
  barcode->clear();  // a stored password is never shown
  name->setText(text(e.name));
  hkid->setText(text(e.hkid));
  telephone->setText(text(e.telephone));
  address->setPlainText(text(e.address));
  remark->setPlainText(text(e.remark));
  removed->setChecked(e.removed);
  showBits(permission, e.permission);
  showBits(addPermission, e.addPermission);
  showBits(updatePermission, e.updatePermission);
  showBits(deletePermission, e.deletePermission);
}

// Both checks run before the first write to e, so on a refusal e is left as it was. e is the
// record being updated, so any field the form does not hold keeps its value. barcode changes only
// when a password was typed, and then it is stored as the hash.
bool TEmployeeForm::storeEmployee(EmployeeData& e) {
  if (withoutLeadingSpaces(id->text()).isEmpty()) {
    showMessageBox("登入ID錯誤", this);
    return false;
  }
  const std::optional<int> number = typedNumber();
  if (!number) return false;
  e.id = *number;
  e.name = bytes(name->text());
  e.telephone = bytes(telephone->text());
  e.address = bytes(address->toPlainText());
  e.remark = bytes(remark->toPlainText());
  e.hkid = bytes(hkid->text());
  if (!barcode->text().isEmpty()) e.barcode = password::hash(bytes(barcode->text()));
  e.removed = removed->isChecked();
  e.permission = bitsOf(permission);
  e.addPermission = bitsOf(addPermission);
  e.updatePermission = bitsOf(updatePermission);
  e.deletePermission = bitsOf(deletePermission);
  return true;
}

// Checks the text against kNumberField's rules through qb::checkNumber. On a refusal it shows
// checkNumber's message, selects the whole text and puts the focus in the field, so typing
// replaces it.
std::optional<int> TEmployeeForm::typedNumber() {
  const qb::CheckedNumber n = qb::checkNumber(id->text().toStdString(), kNumberField);
  if (n.ok()) return static_cast<int>(n.value);
  showMessageBox(QString::fromStdString(n.refusal), this);
  id->selectAll();
  id->setFocus();
  return std::nullopt;
}

// Validates without filling any record, in this order: an empty number, a bad number, a missing
// password for a new employee, then characters that cannot be stored. Each refusal leaves the
// window open. Only when every check passes does the modal result become ok.
void TEmployeeForm::saveActionExecute() {
  if (withoutLeadingSpaces(id->text()).isEmpty()) {
    showMessageBox("登入ID錯誤", this);
    id->setFocus();
    return;
  }
  if (!typedNumber()) return;
  // A new employee needs a password; a changed one keeps the stored password when the field is empty.
  if (editedEmployee == 0 && withoutLeadingSpaces(barcode->text()).isEmpty()) {
    showMessageBox("必須輸入登入密碼", this);
    barcode->setFocus();
    return;
  }
  // The password too: it is kept as the hash of its code page 950 bytes, which login looks up.
  if (!storableFieldsOrSay({barcode, name, hkid, telephone, address, remark}, this)) return;
  setModalResult(qb::mrOk);
}

void TEmployeeForm::cancelActionExecute() { setModalResult(qb::mrCancel); }

void TEmployeeForm::helpActionExecute() { openHelpPage(ctx_, "\\help\\employee.htm", this); }

// The report needs the record id of a stored employee. editedEmployee holds one only when an
// existing employee is being changed; for a new one it is 0, and the button only shows an
// explanation.
void TEmployeeForm::productButtonClick() {
  if (editedEmployee == 0) {
    showMessageBox("加入員工時無法使用這功能, 請儲存, 然後 [更改] 貨品, 才可以使用這功能.", this);
    return;
  }
  // The request names the kind of work window and the employee whose report it opens.
  WorkWindowRequest req;
  req.kind = WorkWindow::EmployeeReport;
  req.employee = editedEmployee;
  openWorkWindow(req, this);
}
