/*
 * Builds the CategoryTexts each category table's buttons use, starting from the struct's defaults
 * and overriding only what differs; `users` is spliced into the in-use refusal.
 */
#include "shell/kit/category_buttons.h"

namespace qb::kit {

CategoryTexts numberedTexts(const QString& users) {
  CategoryTexts t;
  t.addTaken = QStringLiteral("這類別已存在.");
  t.inUse = QStringLiteral("還有") + users + QStringLiteral("使用這類別, 不能刪除.");
  // Numbered categories are removed without announcing the name.
  t.announceRemoval = false;
  return t;
}

CategoryTexts catalogueTexts(const QString& users) {
  CategoryTexts t;
  t.inUse = QStringLiteral("有") + users + QStringLiteral("用這個類別, 所以不能刪除.");
  return t;
}

CategoryTexts unitTexts() {
  CategoryTexts t;
  t.noun = QStringLiteral("單位");
  t.addPrompt = QStringLiteral("請輸入新單位:");
  t.renamePrompt = QStringLiteral("請輸入單位:");
  t.addTaken = QStringLiteral("單位已存在.");
  t.renameTaken = QStringLiteral("這單位已存在.");
  t.inUse = QStringLiteral("有貨品用這個單位, 所以不能刪除.");
  return t;
}

CategoryTexts expenseTexts() {
  CategoryTexts t;
  t.addPrompt = t.renamePrompt = QStringLiteral("輸入類別名稱:");
  t.addTaken = QStringLiteral("這類別已存在.");
  t.inUse = QStringLiteral("還有雜項支出使用這類別, 不能刪除.");
  t.announceRemoval = false;
  // An expense rename refused for a taken name ends instead of asking again.
  t.askAgainWhenTaken = false;
  return t;
}

}  // namespace qb::kit
