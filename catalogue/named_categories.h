#pragma once
// Categories that are nothing but a name (option categories, package categories), without a
// window: adding, renaming, the in-use check and removal, as the option and package editors'
// category buttons do them.
//
// Names are compared as bound values, never as condition text; whether a category is in use is
// asked by reference. Every change is written into the open transaction: the editor's opener
// commits or rolls it back together with its record.

#include <string>

#include "catalogue/category_rules.h"
#include "engine286/insert_record.h"
#include "engine286/query.h"
#include "engine286/reference.h"
#include "model/vexal_buffer.h"
#include "model/vexal_cursor.h"

namespace catalogue {

// A new category of that name (the text kept in `buffer`), or null when one of that name exists.
template <class T>
dbReference<T> addNamedCategory(const std::string& name, vexalBuffer& buffer) {
  if (nameTaken<T>(name)) return {};
  T record;
  record.name = buffer.put(name.c_str());
  return insertRecord(record);
}

enum class RenameOutcome { Renamed, Taken, Missing };

// Gives the category the new name. A name another category holds is refused (Taken); the
// category's own name is stored again unchanged.
template <class T>
RenameOutcome renameNamedCategory(dbReference<T> category, const std::string& name, vexalBuffer& buffer) {
  vexalCursor<T> c(cursorWritable);
  if (category.getOid() == 0 || !c.moveToExisting(category)) return RenameOutcome::Missing;
  if (name != c.record.name && nameTaken<T>(name)) return RenameOutcome::Taken;
  c.record.name = buffer.put(name.c_str());
  c.storeCurrent();
  return RenameOutcome::Renamed;
}

// True when a record of User (Option, Package: a table with a `category` reference) refers to it.
template <class User, class T>
bool categoryUsedBy(dbReference<T> category) {
  dbQuery q;
  q.appendText("category=").addReference(&category);
  vexalCursor<User> c;
  return c.selectByQuery(q) > 0;
}

// Removes the category when no record of User refers to it; false (nothing removed) otherwise.
template <class User, class T>
bool removeNamedCategory(dbReference<T> category) {
  if (category.getOid() == 0 || categoryUsedBy<User>(category)) return false;
  vexalCursor<T> c(cursorWritable);
  if (!c.moveToExisting(category)) return false;
  c.removeCurrent();
  return true;
}

}  // namespace catalogue
