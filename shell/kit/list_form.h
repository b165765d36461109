#pragma once
// ListForm: the frame every list window of the program is built on.
//
// A list window shows the records of one kind in a grid over the plain table its rules fill
// (common/grid_table.h), with an action panel of buttons on top bound to the window's
// actions, filters below it, and the grid below them. The frame holds what all of them share:
// - The standard actions, each with its caption and key, created from the window's design:
//   insert "加入 F2", update "更改 F3", delete "刪除 F4" (or cancel "注銷 F4"), export "輸出 F5",
//   import "輸入 F6", print "列印 F11", help "說明 F1", close "關閉 Esc". An action given a caption
//   of its own has no key (the option and package lists' buttons, the supplier list's export).
//   Each runs the virtual handler of the same name (insertActionExecute ...), which a window
//   overrides; the handlers are public, so that tests run them as the keys would.
// - The action panel (`actionPanel`): one button per action of the design's panel, left to right,
//   each with its hint. Hiding the panel turns the window into a picker (pickerMode()): the
//   window's handlers then do nothing (their `may` check), export writes nothing, print prints
//   nothing and closing keeps no widths; Enter or a double click on a data row closes the window
//   with modal result 1.
// - The grid (addGrid) over the window's table: whole-row selection, user-sized columns, the
//   widths kept in ColWidth rows of the design's grid code (stored column 0 is the hidden id
//   column, see restoreListWidths), a title click sorting the table when asked, a double click on
//   a data cell and Enter running gridDblClick and gridKeyPress.
// - Print and export read the table (with the widths the user gave the grid), never the widget:
//   print through the print preview (the design's layout, the window's caption and subtitle) and
//   commit what the preview stored; export into a workbook.
// - Close keeps the grid's widths (not in a picker) and commits, then closes with modal result 2.
//
// A window derives from ListForm, passes its design and its table (a member of its own; the frame
// keeps a reference and uses it only once the window is built), adds its filters to `outer` and
// calls addGrid. Nothing here asks the database directly: the table comes from the window's rules.

#include <QSize>
#include <QString>
#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/grid_table.h"
#include "platform/cp950.h"
#include "platform/form.h"
#include "platform/string_grid.h"
#include "shell/grid_export.h"
#include "shell/kit/filters.h"
#include "shell/rules/rights.h"
#include "shell/shell_context.h"
#include "shell/table_grid.h"

class QAction;
class QHBoxLayout;
class QVBoxLayout;

namespace qb::kit {

enum class ListAct { Insert, Update, Delete, Cancel, Export, Import, Print, Help, Close };

struct ListAction {
  ListAct act = ListAct::Close;
  QString hint = {};     // the button's tool tip
  QString caption = {};  // empty: the standard caption and key; given: this caption and no key
};

enum class ButtonLook {
  Plain,       // push buttons outside the focus chain
  PlainFocus,  // push buttons that take the focus
  Xi,          // the program's own buttons, at least 96 x 40 pixels
};

// How the list prints (runPrintPreview): the table from `y` (1/96 inch), columns up to
// `lastTextColumn` as text (-1: all), landscape when the grid is wider than `landscapeAbove`
// pixels; `gridFont` prints in the grid's font instead of the preview's.
struct ListPrint {
  int y = 130;
  int lastTextColumn = -1;
  int landscapeAbove = 700;
  bool gridFont = false;
};

struct ListDesign {
  QString objectName = {};
  QString title = {};
  QSize size = {};
  ButtonLook look = ButtonLook::Plain;
  std::vector<ListAction> panel = {};     // the actions with a button, left to right
  std::vector<ListAction> keysOnly = {};  // the actions without a button on the panel
  QString helpPage = {};                  // below the root path ("\help\purchase.htm")
  int gridCode = 0;                       // ColWidth rows of the grid's widths; 0 keeps none
  IdColumn idColumn = IdColumn::None;
  ListPrint print = {};
};

class ListForm : public qb::Form {
  Q_OBJECT
 public:
  ~ListForm() override;

  // Insert and delete follow the rights, update too where its right is given.
  virtual void applyRights(const rights::ListRights& r);
  // The window serves as a picker: its opener hid the action panel.
  bool pickerMode() const;

  virtual void insertActionExecute() {}
  virtual void updateActionExecute() {}
  virtual void deleteActionExecute() {}
  virtual void importActionExecute() {}
  // The table into a workbook (exportVariant()).
  virtual void exportActionExecute();
  // The table through the print preview with printCaption() and printSubtitle().
  virtual void printActionExecute();
  virtual void helpActionExecute();
  virtual void closeActionExecute();
  // A double click on a data cell: gridKeyPress().
  virtual void gridDblClick(int col, int row);
  // Enter in the grid: in a picker a data row closes the window with modal result 1; otherwise
  // the update action.
  virtual void gridKeyPress();

  QWidget* actionPanel = nullptr;
  QAction* insertAction = nullptr;
  QAction* updateAction = nullptr;
  QAction* deleteAction = nullptr;  // delete or cancel
  QAction* exportAction = nullptr;
  QAction* importAction = nullptr;
  QAction* printAction = nullptr;
  QAction* helpAction = nullptr;
  QAction* closeAction = nullptr;
  qb::StringGrid* grid = nullptr;

 protected:
  ListForm(ShellContext& ctx, ListDesign design, qb::GridTable& table, QWidget* owner);

  // The action may run: the window is no picker and the action exists and is enabled.
  bool may(const QAction* action) const;
  // The button of a panel action (a QPushButton or a TXiButton by the design's look), or null.
  QWidget* panelButton(ListAct act) const;
  QHBoxLayout* panelRow() const { return panelRow_; }

  // Adds the grid (stretching) below what the window shows so far and shows the table in it with
  // the widths kept under the grid code. `sortByTitle`: a title click sorts the table.
  qb::StringGrid* addGrid(bool sortByTitle);
  // The record of the selected data row, or 0.
  qb::GridTable::RecordId selectedId() const;
  // The same, or 0 after "沒有選擇資料.".
  qb::GridTable::RecordId chosenId();
  // The widths the user gave the grid's columns into the table.
  void takeWidths();
  // The table in the grid (after the rules filled it).
  void showList();
  // A new search result shown with the widths the grid has now.
  void showFound(qb::GridTable found);
  // The typed filter texts as stored bytes, in their order, for the rules' search; nothing when
  // any of them holds a character no stored text holds (qb::searchCp950). Such a search matches
  // nothing: the table is then left without its data rows, the widths the user gave the grid
  // taken first, for the window to show as it shows any result.
  template <std::same_as<QString>... Texts>
  std::optional<std::array<std::string, sizeof...(Texts)>> searchBytes(const Texts&... typed);

  virtual QString printCaption() const;
  virtual QString printSubtitle() const { return {}; }
  virtual GridExportVariant exportVariant() const { return {}; }

  ShellContext& ctx_;
  QVBoxLayout* outer;  // the window's column: the panel, then the window's filters and grid

 private:
  QAction* addListAction(const ListAction& a);
  void addPanel();
  // The table without its data rows, the grid's widths kept: a search that matches nothing.
  void emptyTable();

  ListDesign design_;
  qb::GridTable& table_;
  QHBoxLayout* panelRow_ = nullptr;
  std::vector<std::pair<ListAct, QWidget*>> buttons_;
};

template <std::same_as<QString>... Texts>
std::optional<std::array<std::string, sizeof...(Texts)>> ListForm::searchBytes(const Texts&... typed) {
  std::array<std::optional<std::string>, sizeof...(Texts)> searched{qb::searchCp950(typed)...};
  std::array<std::string, sizeof...(Texts)> bytes;
  for (std::size_t i = 0; i < searched.size(); ++i) {
    if (!searched[i]) {
      emptyTable();
      return std::nullopt;
    }
    bytes[i] = std::move(*searched[i]);
  }
  return bytes;
}

}  // namespace qb::kit
