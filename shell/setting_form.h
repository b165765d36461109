#pragma once
// TSettingForm ("系統設定"): the shop's name and the program settings of the single Setting record
// on five pages, the device tests, and the database maintenance: the history clean-up of a date
// range and the backup window. The main window loads the values and the shop's name (load), shows
// the window and stores them back (values, shopNameBytes) whatever way it was closed; the window
// closes only once they may be stored (mayStore).
//
// History clean-up: the grid counts, per kind of record, those outside ("剩餘") and inside ("清除")
// the range; "執行清除" removes the records of the selected kind inside the range after a question.
// Sales go oldest first: from 10 sales on, the number to remove is asked, and the earliest that
// many go; the remaining sales keep their numbers. The clean-up changes no stock, cost or cash.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <string>
#include <vector>

#include "controls/al_edit.h"
#include "platform/form.h"
#include "platform/string_grid.h"
#include "shell/history_cleanup.h"
#include "shell/rules/setting_values.h"
#include "shell/shell_context.h"

class QButtonGroup;
class QRadioButton;

// A group of radio buttons whose choice is an item index (-1 = none).
class RadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent);
  int itemIndex() const;
  void setItemIndex(int i);
  int count() const { return static_cast<int>(buttons_.size()); }

 private:
  QButtonGroup* group_;
  std::vector<QRadioButton*> buttons_;
};

class TSettingForm : public qb::Form {
  Q_OBJECT
 public:
  TSettingForm(ShellContext& ctx, QWidget* owner = nullptr);

  // The values and the shop's name (its stored bytes) to show; the values the window does not show
  // (the product captions) are stored back as they were loaded, and so is a name left as it was
  // shown, whatever it holds.
  void load(const SettingValues& v, const std::string& shopName);
  // The texts of the four number fields.
  TypedSettingNumbers typedNumbers() const;
  // Whether the shop's name and the four numbers may be stored, in the window's order: a changed
  // name with a character that cannot be stored or longer than kMaxShopNameBytes, then
  // settingNumberFault and settingRangeError. When not, says why and puts the focus on the first
  // wrong field, on its page.
  bool mayStore();
  // The window's values and the shop's name as stored bytes, once mayStore() said yes.
  SettingValues values() const;
  std::string shopNameBytes() const;

  history::QDayRange range() const;
  void countHistory();
  void fromDateChange();
  void removeHistoryButtonClick();
  void openButtonClick();
  void displayButtonClick();
  void priceButtonClick();
  void posButtonClick();
  void backupButtonClick();
  void helpActionExecute();
  void NoActionExecute();

  QTabWidget* pages;
  // 進銷
  TALEdit* shopNameEdit;
  TALEdit* poID;
  TALEdit* soID;
  QCheckBox* inPO;
  QCheckBox* allowNegative;
  QCheckBox* clickNegative;
  QComboBox* dec_len;
  QComboBox* priceDisplay;
  TALEdit* queueNo;
  QPushButton* priceButton;
  // 資料庫維護
  QDateEdit* fromDate;
  QDateEdit* toDate;
  QPushButton* XiButton1;
  qb::StringGrid* grid;
  QPushButton* removeHistoryButton;
  QPushButton* backupButton;
  // 收據
  QCheckBox* printReceipt;
  TALEdit* printCount;
  QPushButton* posButton;
  // 收銀機, 顯示器
  RadioGroup* cashier_port;
  QPushButton* openButton;
  RadioGroup* display_port;
  QPushButton* displayButton;
  QPushButton* helpButton;
  QPushButton* NoButton;

  // The window is stored however it closes: it closes only with a shop name and numbers that may
  // be stored (mayStore); otherwise it says why and stays open with what was typed.
  void done(int r) override;

 private:
  void showWrong(TALEdit* field);
  // The name field still shows the name as it was loaded.
  bool shopNameKept() const;
  // False when the clean-up stopped without removing anything.
  bool removeSales(const history::StampRange& range);

  ShellContext& ctx_;
  SettingValues loaded_;
  std::string loadedShopName_;  // the stored bytes of the name as loaded
  std::vector<history::HistoryLine> lines_;  // the clean-up grid's data rows, as counted
};
