#pragma once
// The three category buttons of the option and package editors (加入 / 更改 / 刪除 a category
// that is nothing but a name), over the drop-down list that shows the categories in select
// order. Each returns true when it changed the categories (and refilled the list).
//
//   addNamedCategoryClick<OptionCategory>(category, textBuffer, this);
//   renameNamedCategoryClick<OptionCategory>(category, textBuffer, this);
//   deleteNamedCategoryClick<Option, OptionCategory>(category, this,
//                                                    "有選項用這個類別, 所以不能刪除.");
//
// Add asks "請輸入新類別:" and refuses a taken name ("類別已存在."); the new category is selected
// and gets the focus. Rename asks "請輸入類別:" starting with the current name and asks again,
// starting with the refused answer, while another category has it ("這類別已存在."). Delete asks
// "刪除這個類別?", refuses a category in use (`inUseMessage`), else says "類別'" + name +
// "'己被刪除." and removes it; the first category is then selected. Nothing selected:
// "請先選擇要更改的類別." / "請先選擇要刪除的類別.". Everything is written into the open
// transaction (see catalogue/named_categories.h).

#include <QComboBox>
#include <QString>

#include "catalogue/named_categories.h"
#include "catalogue/record_position.h"
#include "catalogue/window/name_lists.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"

namespace catalogue {

template <class T>
bool addNamedCategoryClick(QComboBox* box, vexalBuffer& buffer, QWidget* owner) {
  QString typed;
  if (!askText(QStringLiteral("請輸入新類別:"), typed, owner) || typed.isEmpty()) return false;
  const dbReference<T> added = addNamedCategory<T>(qb::toCp950(typed), buffer);
  if (added.getOid() == 0) {
    showMessageBox(QStringLiteral("類別已存在."), owner);
    return false;
  }
  fillNames<T>(box);
  box->setCurrentIndex(positionOf(added));
  box->setFocus();
  return true;
}

template <class T>
bool renameNamedCategoryClick(QComboBox* box, vexalBuffer& buffer, QWidget* owner) {
  const int pos = box->currentIndex();
  if (pos < 0) {
    showMessageBox(QStringLiteral("請先選擇要更改的類別."), owner);
    return false;
  }
  const dbReference<T> category = atPosition<T>(pos);
  vexalCursor<T> c;
  if (!c.moveToExisting(category)) return false;
  QString typed = qb::fromCp950(c.record.name ? c.record.name : "");
  for (;;) {
    if (!askText(QStringLiteral("請輸入類別:"), typed, owner) || typed.isEmpty()) return false;
    switch (renameNamedCategory(category, qb::toCp950(typed), buffer)) {
      case RenameOutcome::Taken:
        showMessageBox(QStringLiteral("這類別已存在."), owner);
        continue;
      case RenameOutcome::Missing:
        return false;
      case RenameOutcome::Renamed:
        fillNames<T>(box);
        box->setCurrentIndex(pos);
        return true;
    }
  }
}

template <class User, class T>
bool deleteNamedCategoryClick(QComboBox* box, QWidget* owner, const QString& inUseMessage) {
  const int pos = box->currentIndex();
  if (pos < 0) {
    showMessageBox(QStringLiteral("請先選擇要刪除的類別."), owner);
    return false;
  }
  if (!askYesNo(QStringLiteral("刪除這個類別?"), owner)) return false;
  const dbReference<T> category = atPosition<T>(pos);
  vexalCursor<T> c;
  if (!c.moveToExisting(category)) return false;
  if (categoryUsedBy<User>(category)) {
    showMessageBox(inUseMessage, owner);
    return false;
  }
  showMessageBox(QStringLiteral("類別'") + qb::fromCp950(c.record.name ? c.record.name : "") +
                     QStringLiteral("'己被刪除."),
                 owner);
  removeNamedCategory<User>(category);
  fillNames<T>(box);
  box->setCurrentIndex(box->count() > 0 ? 0 : -1);
  return true;
}

}  // namespace catalogue
