/*
 * Edits one option: its category, chosen from a drop-down with add, rename and delete buttons, its
 * upper-case name, its extra charge and its position (上 or 下). input() gathers the fields into a
 * catalogue::OptionInput. YesActionExecute checks that input and either focuses the faulty field
 * or closes with mrOk. showOption fills the form from a record, and storeOption writes the form
 * back through catalogue::storeOption. F4, Esc and F1 run the save, cancel and help actions.
 */
#include "catalogue/window/option_form.h"

#include <QLabel>

#include "model/option.h"
#include "model/option_category.h"
#include "model/record_position.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/kit/category_buttons.h"
#include "shell/kit/name_lists.h"
#include "shell/shell_context.h"

namespace {
// A label of fixed size 90 by 26 at the given place.
QLabel* label(const QString& text, QWidget* parent, int x, int y) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, 90, 26);
  return l;
}
// A button at the given place, 90 by 28 unless a size is given.
TXiButton* button(const QString& caption, QWidget* parent, int x, int y, int w = 90, int h = 28) {
  auto* b = new TXiButton(caption, parent);
  b->setGeometry(x, y, w, h);
  return b;
}
}  // namespace

TOptionForm::TOptionForm(ShellContext& ctx, QWidget* owner) : qb::Form(owner), ctx_(ctx) {
  setObjectName("OptionForm");
  setWindowTitle(QStringLiteral("選項設定"));
  resize(600, 260);

  label(QStringLiteral("類別:"), this, 20, 20);
  category = new QComboBox(this);
  category->setGeometry(110, 20, 170, 26);
  addCat = button(QStringLiteral("加入類別"), this, 295, 19);
  editCat = button(QStringLiteral("更改類別"), this, 390, 19);
  editCat->setToolTip(QStringLiteral("更改此貨品"));
  deleteCat = button(QStringLiteral("刪除類別"), this, 485, 19);

  label(QStringLiteral("選項名稱:"), this, 20, 62);
  name = new TALEdit(this);
  name->setGeometry(110, 62, 300, 26);
  name->setCharCase(TALEdit::ecUpperCase);

  label(QStringLiteral("額外收費:"), this, 20, 104);
  price = new TALEdit(this);
  price->setGeometry(110, 104, 120, 26);
  price->setText("0");

  label(QStringLiteral("位置::"), this, 20, 146);
  isHot = new QComboBox(this);
  isHot->setGeometry(110, 146, 80, 26);
  isHot->addItems({QStringLiteral("上"), QStringLiteral("下")});
  isHot->setCurrentIndex(0);

  YesAction = addKeyAction(QStringLiteral("儲存 F4"), Qt::Key_F4, [this] { YesActionExecute(); });
  NoAction = addKeyAction(QStringLiteral("取消 Esc"), Qt::Key_Escape, [this] { NoActionExecute(); });
  helpAction = addKeyAction(QStringLiteral("說明 F1"), Qt::Key_F1, [this] { helpActionExecute(); });
  yesButton = button(QString(), this, 340, 200, 115, 44);
  yesButton->setAction(YesAction);
  noButton = button(QString(), this, 470, 200, 115, 44);
  noButton->setAction(NoAction);

  connect(addCat, &TXiButton::clicked, this, [this] { addCatClick(); });
  connect(editCat, &TXiButton::clicked, this, [this] { editCatClick(); });
  connect(deleteCat, &TXiButton::clicked, this, [this] { deleteCatClick(); });

  // The list starts with no category chosen, so a new option must have one picked before it passes
  // the check.
  qb::kit::fillNames<OptionCategory>(category);
  category->setCurrentIndex(-1);
  rollbackRefill_.add<OptionCategory>(category);
  setFirstFocus(category);
  centreOnScreen();
}

// The typed name as code page 950 bytes, the form the checks and the stored record use.
std::string TOptionForm::nameBytes() const { return qb::toCp950(name->text()); }

catalogue::OptionInput TOptionForm::input() const {
  catalogue::OptionInput in;
  in.name = nameBytes();
  in.categoryIndex = qb::positionOf(qb::kit::chosenRecord<OptionCategory>(category));
  in.charge = price->text().toStdString();  // a number: any other character makes it none
  // Index 0 (上) stores isHot true, and 下 stores false; showOption maps them back the same way.
  in.isHot = isHot->currentIndex() == 0;
  return in;
}

void TOptionForm::showOption(const Option& record) {
  name->setText(qb::fromCp950(record.name ? record.name : ""));
  // The exact stored charge: a rounded text would change the charge on the next save.
  price->setText(QString::fromStdString(catalogue::shortestFloatText(record.price)));
  isHot->setCurrentIndex(record.isHot ? 0 : 1);
  // Selects the drop-down entry of the record's category.
  qb::kit::chooseRecord(category, record.category);
}

bool TOptionForm::storeOption(Option& record) {
  const catalogue::OptionInput in = input();
  // The name is passed along with what textBuffer.put returns for its bytes.
  return catalogue::storeOption(in, textBuffer.put(in.name.c_str()), record);
}

void TOptionForm::YesActionExecute() {
  // Characters that cannot be stored are reported before any rule fault of checkOption.
  if (!storableFieldsOrSay({name}, this)) return;
  const catalogue::OptionFault fault = catalogue::checkOption(input());
  if (fault != catalogue::OptionFault::None) {
    showMessageBox(QString::fromStdString(catalogue::optionFaultMessage(fault)), this);
    // A name fault focuses the name, a category fault the drop-down, and any other fault the
    // charge, whose text is selected so that typing replaces it.
    QWidget* at = fault == catalogue::OptionFault::Name       ? static_cast<QWidget*>(name)
                  : fault == catalogue::OptionFault::Category ? static_cast<QWidget*>(category)
                                                              : static_cast<QWidget*>(price);
    at->setFocus();
    if (at == price) price->selectAll();
    return;
  }
  // Only closes the form with mrOk; nothing is stored here.
  setModalResult(qb::mrOk);
}

void TOptionForm::NoActionExecute() { setModalResult(qb::mrCancel); }

void TOptionForm::helpActionExecute() { openHelpPage(ctx_, QStringLiteral("\\help\\option.htm"), this); }

// Each click builds a short-lived CategoryButtons over the same drop-down.
void TOptionForm::addCatClick() { qb::kit::CategoryButtons<OptionCategory>(category, this).add(); }
void TOptionForm::editCatClick() { qb::kit::CategoryButtons<OptionCategory>(category, this).rename(); }
void TOptionForm::deleteCatClick() { qb::kit::CategoryButtons<OptionCategory>(category, this).remove(); }
