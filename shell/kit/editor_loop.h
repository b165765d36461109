#pragma once
// The editor loop of the list windows: the editor of one record is shown until its values are
// stored or it is cancelled, then the transaction it worked in is ended.
//
// An editor gives modal result 1 only with texts that can be stored: its save refuses one with a
// character neither code page 950 nor its supplement holds ("「X」不能儲存.", storableFieldsOrSay
// of platform/dialogs.h) and stays open with what was typed, so `taken` and `store` may convert
// the typed texts as they are.
//
// After each showing that gives modal result 1 (save), in order:
//  1. `taken` (when given): the typed number or name belongs to another record. Its message is
//     shown over `messageOwner` and the editor shows again with everything as typed; nothing is
//     stored.
//  2. `store`: the editor's values go into the record and the record into the database through
//     the window's rules (insert or update; the rules count the category and the like).
//     - Stored: done;
//     - Again: the values were refused (the editor or the window said why) and the editor shows
//       again;
//     - Gone: the record no longer exists; the loop ends with nothing stored.
// Any other modal result ends the loop with nothing stored. The loop itself neither commits nor
// rolls back: endEdit does, once the window has shown the stored record (an editor may undo its
// own work when a rollback happens under it, so the editor is best gone by then). A window whose
// editor leaves nothing to take back after a cancel (the employee and expense lists: their
// editors commit what they change at once) commits after a store and ends nothing otherwise.
//
// A window that stores the record itself uses storeNew and storeChange in `store`; one whose
// rules store it (products, partners) calls them and answers Stored or Gone.
//
//   bool stored = false;
//   {
//     TOptionForm editor(ctx_, this);
//     stored = qb::kit::editUntilStored({
//         .show = [&] { return editor.showModal(); },
//         .taken = [&] { return qb::kit::refuseIf(nameTaken(editor.nameBytes()), "名稱已存在"); },
//         .store = [&] { return qb::kit::storeNew<Option>([&](Option& r) { return editor.storeOption(r); }); },
//         .messageOwner = this});
//   }
//   qb::kit::endEdit(ctx_, stored);

#include <QString>
#include <functional>
#include <optional>

#include "engine286/insert_record.h"
#include "engine286/reference.h"
#include "model/vexal_cursor.h"
#include "shell/shell_context.h"

class QWidget;

namespace qb::kit {

enum class Store { Stored, Again, Gone };

struct EditorLoop {
  std::function<int()> show = {};                      // shows the editor modally: its modal result
  std::function<std::optional<QString>()> taken = {};  // the refusal of a taken number or name
  std::function<Store()> store = {};
  QWidget* messageOwner = nullptr;
};

// The `taken` answer: `message` when `taken`, nothing otherwise.
inline std::optional<QString> refuseIf(bool taken, const QString& message) {
  return taken ? std::optional<QString>(message) : std::nullopt;
}

// Runs the loop; true when a pass stored the record.
bool editUntilStored(const EditorLoop& loop);

// Ends the editor's transaction: commits a stored record, rolls back a cancelled editor's work
// (the lines, categories and stock it wrote meanwhile).
void endEdit(ShellContext& ctx, bool stored);

// A `store` that inserts a new record: `fill(T&)` copies the editor's values into an empty record
// (false: refused, Again). `added`, when given, receives the new record's reference.
template <class T, class Fill>
Store storeNew(Fill fill, dbReference<T>* added = nullptr) {
  T record{};
  if (!fill(record)) return Store::Again;
  const dbReference<T> ref = insertRecord(record);
  if (added != nullptr) *added = ref;
  return Store::Stored;
}

// A `store` that changes the stored record `ref` in place: Gone when it no longer exists,
// Again when `fill(T&)` refuses the editor's values (nothing written), Stored after writing.
template <class T, class Fill>
Store storeChange(const dbReference<T>& ref, Fill fill) {
  vexalCursor<T> c(cursorWritable);
  T* record = c.moveToExisting(ref);
  if (record == nullptr) return Store::Gone;
  if (!fill(*record)) return Store::Again;
  c.storeCurrent();
  return Store::Stored;
}

}  // namespace qb::kit
