/*
 * Builds the slow-moving report's options dialog: a date picker, a product-category combo and the
 * in-stock check box, above F10 and Esc buttons. The constructor lays out the controls first, then
 * fills the combo and sets the default date. options() reads the three controls back as
 * SlowMovingOptions. The combo index is passed as it stands: 0 stands for "所有" and n for the n-th
 * name from productCategoryNames().
 */
#include "reports/window/no_sale_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/xi_button.h"
#include "platform/cp950.h"
#include "platform/fonts.h"
#include "platform/language.h"
#include "platform/modal_result.h"

TNoSaleForm::TNoSaleForm(QWidget* owner) : qb::Form(owner) {
  setObjectName("NoSaleForm");
  setWindowTitle(QStringLiteral("滯銷報表選項"));
  resize(523, 269);
  QFont f(qb::mingFamily());
  f.setPointSize(12);
  setFont(f);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(new QLabel(QStringLiteral("說明: 滯銷報表列出在指定日後後沒有銷售的貨品資料."), this));

  auto* dateRow = new QHBoxLayout;
  transDate = new QDateTimeEdit(this);
  transDate->setObjectName("transDate");
  qb::useShortDates(*transDate);
  transDate->setCalendarPopup(true);
  dateRow->addWidget(new QLabel(QStringLiteral("查詢日期"), this));
  dateRow->addWidget(transDate);
  dateRow->addWidget(new QLabel(QStringLiteral("後沒有銷售的貨品."), this));
  dateRow->addStretch();
  outer->addLayout(dateRow);

  auto* categoryRow = new QHBoxLayout;
  category = new QComboBox(this);
  category->setObjectName("category");
  category->setEditable(false);
  categoryRow->addWidget(new QLabel(QStringLiteral("查詢貨品類別:"), this));
  categoryRow->addWidget(category, 1);
  outer->addLayout(categoryRow);

  showStockOnly = new QCheckBox(QStringLiteral("只顯示現存量大過零的貨品"), this);
  showStockOnly->setObjectName("showStockOnly");
  // In-stock only is the default.
  showStockOnly->setChecked(true);
  outer->addWidget(showStockOnly);
  outer->addStretch();

  // The key actions carry the captions and shortcuts; the buttons take both from them through
  // setAction.
  YesAction = addKeyAction(QStringLiteral("確定 F10"), QKeySequence(Qt::Key_F10), [this] { YesActionExecute(); });
  NoAction = addKeyAction(QStringLiteral("取消 Esc"), QKeySequence(Qt::Key_Escape), [this] { NoActionExecute(); });
  auto* bottom = new QHBoxLayout;
  YesButton = new TXiButton(this);
  YesButton->setObjectName("YesButton");
  YesButton->setAction(YesAction);
  NoButton = new TXiButton(this);
  NoButton->setObjectName("NoButton");
  NoButton->setAction(NoAction);
  bottom->addStretch();
  bottom->addWidget(YesButton);
  bottom->addWidget(NoButton);
  outer->addLayout(bottom);

  // "所有", then every product category; the first category is chosen when there is one.
  category->addItem(QStringLiteral("所有"));
  for (const std::string& name : reports::productCategoryNames()) category->addItem(qb::fromCp950(name));
  // With categories, e.g. count 4, index 1 (the first category) is chosen; with only "所有" (count
  // 1) it stays at 0.
  category->setCurrentIndex(category->count() > 1 ? 1 : 0);

  const dbDateTime d = reports::slowMovingDefaultDate(dbDateTime::startOfToday());
  // The default day comes from slowMovingDefaultDate relative to the start of today, at 00:00:00,
  // so options() gives that midnight unless the user picks another date.
  transDate->setDateTime(QDateTime(QDate(d.year(), d.month(), d.day()), QTime(0, 0, 0)));
  centreOnScreen();
}

reports::SlowMovingOptions TNoSaleForm::options() const {
  const QDateTime t = transDate->dateTime();
  // The stamp is built field by field from the picker's date and time.
  return {dbDateTime(t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                     t.time().second()),
          category->currentIndex(), showStockOnly->isChecked()};
}

void TNoSaleForm::YesActionExecute() { setModalResult(qb::mrOk); }
void TNoSaleForm::NoActionExecute() { setModalResult(qb::mrCancel); }
