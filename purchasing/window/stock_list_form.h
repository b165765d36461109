#pragma once
// TStockListForm ("存貨更正列表"): the stock corrections of a period of whole days (00:00:00 of
// the first day to 23:59:59 of the last), filtered by product number or name (a name replaces the
// number), newest first; adds and deletes corrections, prints and exports the list.

#include <QDateEdit>
#include <QPushButton>

#include "controls/al_edit.h"
#include "platform/form.h"
#include "platform/string_grid.h"
#include "shell/rights.h"
#include "shell/shell_context.h"

class QAction;
class QLabel;

class TStockListForm : public qb::Form {
  Q_OBJECT
 public:
  static constexpr int kGridCode = 4;

  explicit TStockListForm(ShellContext& ctx, QWidget* owner = nullptr);

  void applyRights(const rights::ListRights& r);
  void loadGrid();

  void insertActionExecute();
  void deleteActionExecute();
  void printActionExecute();
  void exportActionExecute();
  void closeActionExecute();
  void helpActionExecute();
  void searchButtonClick();

  QWidget* actionPanel;
  QAction* insertAction;
  QAction* deleteAction;
  QAction* exportAction;
  QAction* printAction;
  QAction* helpAction;
  QAction* closeAction;
  QDateEdit* fromDate;
  QDateEdit* toDate;
  QLabel* productID;
  TALEdit* id;
  TALEdit* name;
  QPushButton* searchButton;
  qb::StringGrid* grid;

 private:
  ShellContext& ctx_;
};

