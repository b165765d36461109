#include "shell/kit/category_buttons.h"

namespace qb::kit {

namespace {

// A numbered category: entered in the dialog, removed without a word.
CategoryTexts numbered(const QString& inUse) {
  CategoryTexts t;
  t.addTaken = QStringLiteral("這類別已存在.");
  t.inUse = inUse;
  t.announceRemoval = false;
  return t;
}

CategoryTexts nameOnly(const QString& inUse) {
  CategoryTexts t;
  t.inUse = inUse;
  return t;
}

}  // namespace

template <>
CategoryTexts categoryTexts<ProductCategory>() {
  return numbered(QStringLiteral("還有貨品使用這類別, 不能刪除."));
}

template <>
CategoryTexts categoryTexts<CustomerCategory>() {
  return numbered(QStringLiteral("還有客戶使用這類別, 不能刪除."));
}

template <>
CategoryTexts categoryTexts<SupplierCategory>() {
  return numbered(QStringLiteral("還有供應商使用這類別, 不能刪除."));
}

template <>
CategoryTexts categoryTexts<Unit>() {
  CategoryTexts t = nameOnly(QStringLiteral("有貨品用這個單位, 所以不能刪除."));
  t.noun = QStringLiteral("單位");
  t.addPrompt = QStringLiteral("請輸入新單位:");
  t.renamePrompt = QStringLiteral("請輸入單位:");
  t.addTaken = QStringLiteral("單位已存在.");
  t.renameTaken = QStringLiteral("這單位已存在.");
  return t;
}

template <>
CategoryTexts categoryTexts<PackageCategory>() {
  return nameOnly(QStringLiteral("有套餐用這個類別, 所以不能刪除."));
}

template <>
CategoryTexts categoryTexts<OptionCategory>() {
  return nameOnly(QStringLiteral("有選項用這個類別, 所以不能刪除."));
}

template <>
CategoryTexts categoryTexts<ExpenseCategory>() {
  CategoryTexts t = nameOnly(QStringLiteral("還有雜項支出使用這類別, 不能刪除."));
  t.addPrompt = t.renamePrompt = QStringLiteral("輸入類別名稱:");
  t.addTaken = QStringLiteral("這類別已存在.");
  t.announceRemoval = false;
  t.askAgainWhenTaken = false;
  return t;
}

}  // namespace qb::kit
