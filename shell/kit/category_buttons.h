#pragma once
// The category buttons of an editor: add (加入), rename (更改) and delete (刪除) a category, one set
// for every category table of the category service (model/categories.h), over the drop-down list
// that shows the categories in select order, each item carrying its category (name_lists.h).
//
//   qb::kit::CategoryButtons<Unit> units(unitBox, this);
//   if (units.add()) ...   // true: added; the list is refilled and shows it
//
// Asking. A numbered category (product, customer, supplier) is entered in the category dialog
// (TCategoryForm; a customer category with its discount and days); a name another category holds
// is refused ("這類別已存在.") and the dialog shows again with what was typed. A name-only
// category is asked for by its prompt (askText): an add refused for a taken name ends; a rename
// refused for one asks again, starting with the refused text (the expense categories end
// instead); an answer that repeats the category's own name changes nothing. A name with a
// character that cannot be stored is refused ("「X」不能儲存.", the dialog's too) and asked for
// again, starting with what was typed. A cancel, or an empty answer, ends with nothing changed.
//
// Choosing. With nothing chosen, rename and delete say "請先選擇要更改的類別." /
// "請先選擇要刪除的類別." (單位 in place of 類別 for units). Delete asks "刪除這個類別?" first (a "no"
// gives Declined), refuses a category in use with its table's message, announces the removal
// ("類別'" + name + "'己被刪除.", before it) for the name-only categories of the catalogue, and
// removes it.
//
// After a change the list is refilled: an add chooses the new category and gives the list the
// focus, a rename keeps the category chosen, a removal chooses the first category (none when
// none is left). A refusal, a "no" or a cancel leave the list and its choice as they were.
// Everything is written into the open transaction; the window commits or rolls it back.

#include <QComboBox>
#include <QString>
#include <deque>
#include <optional>
#include <string>
#include <type_traits>

#include "model/categories.h"
#include "platform/cp950.h"
#include "platform/dialogs.h"
#include "platform/modal_result.h"
#include "shell/kit/category_form.h"
#include "shell/kit/name_lists.h"

namespace qb::kit {

// What the buttons of one category table say.
struct CategoryTexts {
  QString noun = QStringLiteral("類別");
  QString addPrompt = QStringLiteral("請輸入新類別:");  // name-only categories
  QString renamePrompt = QStringLiteral("請輸入類別:");
  QString addTaken = QStringLiteral("類別已存在.");
  QString renameTaken = QStringLiteral("這類別已存在.");
  QString inUse;
  bool announceRemoval = true;   // "類別'" + name + "'己被刪除."
  bool askAgainWhenTaken = true;  // a rename refused for a taken name asks again
};
// The texts of a numbered category (entered in the dialog, removed without a word), of a name-only
// category of the catalogue, of the units and of the expense categories; `users` names the
// records that use the category.
CategoryTexts numberedTexts(const QString& users);
CategoryTexts catalogueTexts(const QString& users);
CategoryTexts unitTexts();
CategoryTexts expenseTexts();
template <class T>
CategoryTexts categoryTexts() {
  if constexpr (std::is_same_v<T, ProductCategory>) return numberedTexts(QStringLiteral("貨品"));
  else if constexpr (std::is_same_v<T, CustomerCategory>) return numberedTexts(QStringLiteral("客戶"));
  else if constexpr (std::is_same_v<T, SupplierCategory>) return numberedTexts(QStringLiteral("供應商"));
  else if constexpr (std::is_same_v<T, PackageCategory>) return catalogueTexts(QStringLiteral("套餐"));
  else if constexpr (std::is_same_v<T, OptionCategory>) return catalogueTexts(QStringLiteral("選項"));
  else if constexpr (std::is_same_v<T, Unit>) return unitTexts();
  else {
    static_assert(std::is_same_v<T, ExpenseCategory>, "a category table of the service");
    return expenseTexts();
  }
}

enum class CategoryRemoval { None, Declined, Removed };

template <class T>
class CategoryButtons {
 public:
  CategoryButtons(QComboBox* box, QWidget* owner) : box_(box), owner_(owner), texts_(categoryTexts<T>()) {}

  bool add() {
    dbReference<T> added;
    if constexpr (categories::Numbered<T>) {
      TCategoryForm form(owner_);
      if constexpr (std::is_same_v<T, CustomerCategory>) form.showCustomerTerms(0, 0);
      if (!askInDialog(form, [&](const T& values) { return categories::add(values, &added); }, texts_.addTaken))
        return false;
    } else {
      QString typed;
      do {
        if (!askText(texts_.addPrompt, typed, owner_) || typed.isEmpty()) return false;
      } while (!storableOrSay({typed}, owner_));
      const std::string name = qb::toCp950(typed);
      T values;
      values.name = name.c_str();
      if (categories::add(values, &added) == categories::Change::NameTaken) {
        showMessageBox(texts_.addTaken, owner_);
        return false;
      }
    }
    refill(added);
    box_->setFocus();
    return true;
  }

  bool rename() {
    const dbReference<T> category = chosen(QStringLiteral("更改"));
    if (category.getOid() == 0) return false;
    std::optional<T> stored = storedValues(category);
    if (!stored) return false;
    auto change = [&](const T& values) { return categories::change(category, values); };
    if constexpr (categories::Numbered<T>) {
      TCategoryForm form(owner_);
      form.showCategory(stored->name, stored->initString, stored->count);
      if constexpr (std::is_same_v<T, CustomerCategory>) form.showCustomerTerms(stored->discount, stored->expireDay);
      if (!askInDialog(form, change, texts_.renameTaken)) return false;
    } else {
      const QString own = qb::fromCp950(stored->name);
      QString typed = own;
      for (;;) {
        if (!askText(texts_.renamePrompt, typed, owner_) || typed.isEmpty() || typed == own) return false;
        if (!storableOrSay({typed}, owner_)) continue;
        const std::string name = qb::toCp950(typed);
        T values;
        values.name = name.c_str();
        const categories::Change done = change(values);
        if (done == categories::Change::Done) break;
        if (done == categories::Change::NameTaken) showMessageBox(texts_.renameTaken, owner_);
        if (done != categories::Change::NameTaken || !texts_.askAgainWhenTaken) return false;
      }
    }
    refill(category);
    return true;
  }

  CategoryRemoval remove() {
    const dbReference<T> category = chosen(QStringLiteral("刪除"));
    if (category.getOid() == 0) return CategoryRemoval::None;
    if (!askYesNo(QStringLiteral("刪除這個") + texts_.noun + QStringLiteral("?"), owner_))
      return CategoryRemoval::Declined;
    const std::optional<T> stored = storedValues(category);
    if (!stored) return CategoryRemoval::None;
    if (categories::inUse(category)) {
      showMessageBox(texts_.inUse, owner_);
      return CategoryRemoval::None;
    }
    if (texts_.announceRemoval)
      showMessageBox(texts_.noun + QStringLiteral("'") + qb::fromCp950(stored->name) + QStringLiteral("'己被刪除."),
                     owner_);
    if (categories::remove(category) != categories::Change::Done) return CategoryRemoval::None;
    fillNames<T>(box_);
    box_->setCurrentIndex(box_->count() > 0 ? 0 : -1);
    return CategoryRemoval::Removed;
  }

 private:
  // The chosen category; with none chosen, null after "請先選擇要" + verb + "的類別." (or 單位).
  dbReference<T> chosen(const QString& verb) {
    const dbReference<T> category = chosenRecord<T>(box_);
    if (category.getOid() == 0)
      showMessageBox(QStringLiteral("請先選擇要") + verb + QStringLiteral("的") + texts_.noun + QStringLiteral("."),
                     owner_);
    return category;
  }

  // Shows the dialog until it is cancelled or `write` takes its values; a taken name is refused
  // with `taken` and the dialog shows again.
  template <class Write>
  bool askInDialog(TCategoryForm& form, Write write, const QString& taken) {
    while (form.showModal() == qb::mrOk) {
      const std::string name = form.nameBytes();
      const std::string prefix = form.initStringBytes();
      T values;
      values.name = name.c_str();
      values.initString = prefix.c_str();
      values.count = form.numbers().count;
      if constexpr (std::is_same_v<T, CustomerCategory>) {
        values.discount = static_cast<int1>(form.numbers().discount);
        values.expireDay = static_cast<int2>(form.numbers().expireDay);
      }
      const categories::Change done = write(values);
      if (done == categories::Change::NameTaken) {
        showMessageBox(taken, owner_);
        continue;
      }
      return done == categories::Change::Done;
    }
    return false;
  }

  // The stored values of the category, its texts kept in texts_ of this object; nothing when it
  // does not exist.
  std::optional<T> storedValues(dbReference<T> category) {
    vexalCursor<T> c;
    if (c.moveToExisting(category) == nullptr) return std::nullopt;
    T values = c.record;
    values.name = keep(values.name);
    if constexpr (categories::Numbered<T>) values.initString = keep(values.initString);
    return values;
  }
  const char* keep(const char* text) { return kept_.emplace_back(text ? text : "").c_str(); }

  void refill(dbReference<T> choose) {
    fillNames<T>(box_);
    chooseRecord(box_, choose);
  }

  QComboBox* box_;
  QWidget* owner_;
  CategoryTexts texts_;
  std::deque<std::string> kept_;
};

}  // namespace qb::kit
