#pragma once
// TPeriodReportForm: the frame of the one-grid report windows over a period (option sales,
// employee sales, product report). A top panel whose first line holds "日期由:" `fromDate`,
// "至" `toDate` (date pickers that keep their time of day) and the buttons 說明 F1, 輸出, 列印 and
// 關閉 Esc, and whose second line the window fills; below it whatever the window adds with
// addPanel; then the grid, a view of the report's plain table `table` with its owner-drawn cells
// (columns after `lastTextColumn` right-aligned). Print and export read `table`: the print has the
// window's caption as title, printSubtitle() under it and the period ("由…至…"), at top 150,
// landscape when the columns are wider than 700 pixels.

#include <QDateTimeEdit>
#include <QString>

#include "common/grid_table.h"
#include "engine286/date_time.h"
#include "platform/form.h"
#include "platform/string_grid.h"
#include "shell/shell_context.h"

struct WorkWindowRequest;
class QAction;
class QHBoxLayout;
class QVBoxLayout;
class TXiButton;

class TPeriodReportForm : public qb::Form {
  Q_OBJECT
 public:
  dbDateTime fromStamp() const;
  dbDateTime toStamp() const;
  void setPeriod(const dbDateTime& from, const dbDateTime& to);
  // The period an opener hands over; an end it leaves out (-1) stays the window's own.
  void setPeriod(const WorkWindowRequest& request);

  void printActionExecute();
  void exportActionExecute();
  void helpActionExecute();
  void closeActionExecute();

  int lastTextColumn = 0;  // in the table's columns
  qb::GridTable table;     // what the grid shows, prints and exports

  QDateTimeEdit* fromDate;
  QDateTimeEdit* toDate;
  TXiButton* helpButton;
  TXiButton* exportButton;
  TXiButton* printButton;
  TXiButton* closeButton;
  qb::StringGrid* grid;
  QAction* helpAction;
  QAction* exportAction;
  QAction* printAction;
  QAction* closeAction;

 protected:
  // `helpPage` is the help file under the root path. The grid is added by finishLayout().
  TPeriodReportForm(ShellContext& ctx, QWidget* owner, const char* objectName, const QString& caption,
                    QString helpPage);
  // The first subtitle of the printout.
  virtual QString printSubtitle() const = 0;
  // A button of `text` at the end of the first line, before the action buttons.
  TXiButton* addFirstLineButton(const QString& text, const char* name);
  // Adds a panel between the top panel and the grid.
  void addPanel(QWidget* panel);
  // Adds the grid below everything else.
  void finishLayout();
  // Shows `t` with its last text column, from its top (showNewReport).
  void showReportTable(qb::GridTable t, int lastText);

  QWidget* top;
  QHBoxLayout* secondLine;
  ShellContext& ctx_;

 private:
  QVBoxLayout* outer_;
  QHBoxLayout* firstLine_;
  int actionsAt_;
  QString helpPage_;
};
