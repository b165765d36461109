/*
 * Builds the option list window from a fixed design and shows catalogue::fillOptionTable's rows in
 * its grid. Adding and changing run a TOptionForm through editUntilStored, which reopens the
 * editor while the typed name is refused; finishEdit then ends the transaction through endEdit and
 * refills the grid. Deleting removes the record through a writable cursor, drops its grid row and
 * commits at once, without a refill.
 */
#include "catalogue/window/option_list_form.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "catalogue/window/option_form.h"
#include "model/categories.h"
#include "model/option.h"
#include "model/vexal_cursor.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/kit/editor_loop.h"
#include "shell/shell_context.h"

namespace {

qb::kit::ListDesign design() {
  using qb::kit::ListAct;
  return {.objectName = "OptionListForm",
          .title = "選項列表",
          .size = {800, 600},
          .look = qb::kit::ButtonLook::Xi,
          .panel = {{ListAct::Insert, "", "加入"}, {ListAct::Update, "", "更改"}, {ListAct::Delete, "", "刪除"}, {ListAct::Close}},
          .keysOnly = {{ListAct::Help}},
          .helpPage = "\\help\\option.htm"};
}

}  // namespace

TOptionListForm::TOptionListForm(ShellContext& ctx, QWidget* owner) : ListForm(ctx, design(), table_, owner) {
  using qb::kit::ListAct;
  insertButton = static_cast<TXiButton*>(panelButton(ListAct::Insert));
  updateButton = static_cast<TXiButton*>(panelButton(ListAct::Update));
  deleteButton = static_cast<TXiButton*>(panelButton(ListAct::Delete));
  closeButton = static_cast<TXiButton*>(panelButton(ListAct::Close));
  // table_ is given its columns here, after the panel buttons are looked up and before addGrid and
  // loadGrid first show it.
  table_ = catalogue::optionListTable();
  table_.setRowHeight(28);
  addGrid(false);  // the design widths, before a fill keeps the user's
  loadGrid();
}

void TOptionListForm::loadGrid() {
  // Widths are taken before the fill, so a refill keeps the columns as the user sized them.
  takeWidths();
  catalogue::fillOptionTable(table_);
  showList();
  // Row 0 is the title row, so when data rows exist and the selection still sits on the title, the
  // first data row is chosen.
  if (grid->rowCount() > 1 && grid->row() < 1) grid->selectCell(0, 1);
}

void TOptionListForm::finishEdit(bool saved) {
  qb::kit::endEdit(ctx_, saved);
  loadGrid();
}

void TOptionListForm::insertActionExecute() {
  if (!may(insertAction)) return;
  bool saved = false;
  {
    // The editor lives in its own block, so it is destroyed before finishEdit ends the
    // transaction.
    TOptionForm editor(ctx_, this);
    saved = qb::kit::editUntilStored(
        {.show = [&] { return editor.showModal(); },
         .taken = [&] { return nameRefusal(editor.nameBytes(), std::nullopt); },
         .store = [&] { return qb::kit::storeNew<Option>([&](Option& r) { return editor.storeOption(r); }); },
         .messageOwner = this});
  }
  finishEdit(saved);
  // After a save the selection moves to the last grid row.
  if (saved && grid->rowCount() > 1) grid->selectCell(0, grid->rowCount() - 1);
}

void TOptionListForm::updateActionExecute() {
  if (!may(updateAction)) return;
  const dbReference<Option> ref(selectedId());
  vexalCursor<Option> stored;
  // An oid of 0 means no data row is chosen; moveToExisting fails when the option no longer
  // exists.
  if (ref.getOid() == 0 || !stored.moveToExisting(ref)) {
    showMessageBox(QStringLiteral("沒有選擇資料."), this);
    return;
  }
  bool saved = false;
  {
    TOptionForm editor(ctx_, this);
    editor.showOption(stored.record);
    // A null stored name is compared as the empty string.
    const std::string storedName = stored.record.name ? stored.record.name : "";
    saved = qb::kit::editUntilStored(
        {.show = [&] { return editor.showModal(); },
         .taken = [&] { return nameRefusal(editor.nameBytes(), storedName); },
         .store = [&] { return qb::kit::storeChange(ref, [&](Option& r) { return editor.storeOption(r); }); },
         .messageOwner = this});
  }
  finishEdit(saved);
}

std::optional<QString> TOptionListForm::nameRefusal(const std::string& typed, std::optional<std::string> current) const {
  // typed != current lets an option keep its own name: option "AB" saved again as "AB" is
  // accepted, while "CD" held by another option gives "名稱已存在". With current empty, every taken
  // name is refused.
  return qb::kit::refuseIf(typed != current && qb::categories::nameTaken<Option>(typed), QStringLiteral("名稱已存在"));
}

void TOptionListForm::deleteActionExecute() {
  if (!may(deleteAction)) return;
  // The row is read before anything changes, so the same grid row is removed after the record.
  const int row = grid->row();
  const dbReference<Option> ref(selectedId());
  vexalCursor<Option> c(cursorWritable);
  if (ref.getOid() == 0 || !c.moveToExisting(ref)) {
    showMessageBox(QStringLiteral("沒有選擇資料."), this);
    return;
  }
  if (!askYesNo(QStringLiteral("刪除選項 '") + qb::fromCp950(c.record.name ? c.record.name : "") +
                    QStringLiteral("' 嗎?"),
                this))
    return;
  c.removeCurrent();
  takeWidths();
  // Only the deleted row leaves the table; the other rows are kept rather than refilled.
  table_.removeRow(row);
  showList();
  // A delete commits at once, unlike the editors, which end through finishEdit.
  ctx_.commit();
}

void TOptionListForm::gridKeyPress() {
  // On the title row selectedId is 0, so Enter there leaves the list open.
  if (selectedId() != 0) setModalResult(qb::mrOk);
}
