// Inverse references: a reference on one side kept in step with an array of
// references on the other.
#include <gtest/gtest.h>

#include "engine286/describers.h"
#include "storage_support.h"
#include "temp_dir.h"
#include "error_lines.h"

namespace {

// Forward declaration so that Parent's array field can name Child before Child is defined.
struct Child;

// Array side of the pair: a Parent's children are never set directly in these tests, only filled
// by the engine from each Child's parent reference.
struct Parent {
  int4 no = 0;
  dbArray<dbReference<Child>> children;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};

struct Child {
  int4 no = 0;
  dbReference<Parent> parent;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};

// The fifth descriptor argument names the inverse field in Child ("parent"), and Child names
// "children" back; flag 0 means removing either side cascades nothing. The null pointer is cast to
// the field's type for describeField.
dbFieldDescriptor* Parent::describeFields() {
  return dbFieldList(DB_FIELD(Parent, no, 0),
                     describeField(new dbFieldDescriptor("children", offsetof(Parent, children),
                                                         sizeof(Parent::children), 0, "parent"),
                                   static_cast<dbArray<dbReference<Child>>*>(nullptr)));
}

dbFieldDescriptor* Child::describeFields() {
  return dbFieldList(DB_FIELD(Child, no, 0),
                     describeField(new dbFieldDescriptor("parent", offsetof(Child, parent), sizeof(Child::parent), 0,
                                                         "children"),
                                   static_cast<dbReference<Parent>*>(nullptr)));
}

DB_REGISTER(Parent);
DB_REGISTER(Child);

// Returns the parent's array in stored order, so the tests also check that the engine keeps
// children in insertion order.
std::vector<oid_t> childrenOf(dbDatabase& db, oid_t parent) {
  Parent p;
  db.fetchRecord(&Parent::dbDescriptor, parent, &p);
  std::vector<oid_t> ids;
  for (size_t i = 0; i < p.children.length(); i++) ids.push_back(p.children[i].objectId());
  return ids;
}

// Sets only the reference side; the tests expect the engine to append the new id to that parent's
// array on insert.
oid_t newChild(dbDatabase& db, oid_t parent, int no) {
  Child c;
  c.no = no;
  c.parent = dbReference<Parent>(parent);
  oid_t id;
  db.insertRecord(&Child::dbDescriptor, &id, &c);
  return id;
}

TEST(InverseReferences, FollowInsertUpdateAndRemove) {
  qbtest::TempDir dir;
  dbDatabase db;
  qbtest::ErrorLines errorLines;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  EXPECT_EQ(errorLines.take(), "");  // the two sides name each other
  Parent p;
  oid_t first, second;
  // The same empty Parent is inserted twice, giving two distinct rows.
  db.insertRecord(&Parent::dbDescriptor, &first, &p);
  db.insertRecord(&Parent::dbDescriptor, &second, &p);
  oid_t a = newChild(db, first, 1), b = newChild(db, first, 2), c = newChild(db, first, 3);
  EXPECT_EQ(childrenOf(db, first), (std::vector<oid_t>{a, b, c}));
  // Committing first makes the move below rewrite committed parent rows, not only rows made in the
  // open transaction.
  db.commit();
  Child moved;
  db.fetchRecord(&Child::dbDescriptor, b, &moved);
  moved.parent = dbReference<Parent>(second);
  // Changing the reference must take b out of first's array, leaving a and c in order, and append
  // b to second's.
  db.updateRecord(b, &Child::dbDescriptor, &moved);
  EXPECT_EQ(childrenOf(db, first), (std::vector<oid_t>{a, c}));
  EXPECT_EQ(childrenOf(db, second), std::vector<oid_t>{b});
  // Removing a child takes it out of its parent's array without touching the parent row itself.
  db.removeRecord(&Child::dbDescriptor, a);
  EXPECT_EQ(childrenOf(db, first), std::vector<oid_t>{c});
  db.commit();
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
}

// The inverse array is appended to in the room a rewrite leaves behind it, so
// the parent row stays within twice the space of its elements, in one
// transaction and across commits.
TEST(InverseReferences, ManyChildrenKeepTheParentRowSmall) {
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  Parent p;
  oid_t parent;
  db.insertRecord(&Parent::dbDescriptor, &parent, &p);
  std::vector<oid_t> want;
  // 600 children with a commit after every hundredth (i = 99, 199, …), so the array grows both
  // inside a transaction and across commits.
  for (int i = 0; i < 600; i++) {
    want.push_back(newChild(db, parent, i));
    if (i % 100 == 99) db.commit();
  }
  EXPECT_EQ(childrenOf(db, parent), want);
  size_t size;
  db.getRow(parent, size);
  // With 600 ids at 4 bytes each the bound is fixedSize + 4800, i.e. twice the 2400 bytes the
  // elements need.
  EXPECT_LE(size, Parent::dbDescriptor.fixedSize + 2 * 4 * want.size());
  // Removing element 10 and then appending checks that the gap closes and the new child lands at
  // the end.
  db.removeRecord(&Child::dbDescriptor, want[10]);
  want.erase(want.begin() + 10);
  want.push_back(newChild(db, parent, 600));
  EXPECT_EQ(childrenOf(db, parent), want);
  db.commit();
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
}

// Removing an owner removes its pieces (the owner's side cascades); removing
// the last piece of a holder removes the holder (the piece's side cascades).
struct Piece;

struct Owner {
  int4 no = 0;
  dbArray<dbReference<Piece>> pieces;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};

struct Piece {
  int4 no = 0;
  dbReference<Owner> owner;
  static dbTableDescriptor dbDescriptor;
  static dbFieldDescriptor* describeFields();
};

// CASCADE_DELETE on the array side: removing an Owner removes every Piece in its array.
dbFieldDescriptor* Owner::describeFields() {
  return dbFieldList(DB_FIELD(Owner, no, 0),
                     describeField(new dbFieldDescriptor("pieces", offsetof(Owner, pieces), sizeof(Owner::pieces),
                                                         CASCADE_DELETE, "owner"),
                                   static_cast<dbArray<dbReference<Piece>>*>(nullptr)));
}

// CASCADE_DELETE on the reference side: removing a Piece removes its Owner only once that Owner's
// array is empty, as the test below shows.
dbFieldDescriptor* Piece::describeFields() {
  return dbFieldList(DB_FIELD(Piece, no, 0),
                     describeField(new dbFieldDescriptor("owner", offsetof(Piece, owner), sizeof(Piece::owner),
                                                         CASCADE_DELETE, "pieces"),
                                   static_cast<dbReference<Owner>*>(nullptr)));
}

DB_REGISTER(Owner);
DB_REGISTER(Piece);

TEST(InverseReferences, CascadeDeleteFollowsTheFlaggedSide) {
  qbtest::TempDir dir;
  dbDatabase db;
  ASSERT_TRUE(db.openFile("t", "t.vxl"));
  auto newOwner = [&db] {
    Owner o;
    oid_t id;
    db.insertRecord(&Owner::dbDescriptor, &id, &o);
    return id;
  };
  auto newPiece = [&db](oid_t owner) {
    Piece p;
    p.owner = dbReference<Owner>(owner);
    oid_t id;
    db.insertRecord(&Piece::dbDescriptor, &id, &p);
    return id;
  };
  oid_t first = newOwner(), second = newOwner();
  for (int i = 0; i < 3; i++) newPiece(first);
  oid_t a = newPiece(second), b = newPiece(second);
  db.removeRecord(&Owner::dbDescriptor, first);  // its three pieces go with it
  // Only second's two pieces remain after first took its three along.
  EXPECT_EQ(db.rowCount(&Piece::dbDescriptor), 2u);
  db.removeRecord(&Piece::dbDescriptor, a);  // the holder keeps its other piece
  EXPECT_EQ(db.rowCount(&Owner::dbDescriptor), 1u);
  db.removeRecord(&Piece::dbDescriptor, b);  // the last piece takes the holder along
  EXPECT_EQ(db.rowCount(&Owner::dbDescriptor), 0u);
  EXPECT_EQ(db.rowCount(&Piece::dbDescriptor), 0u);
  db.commit();
  EXPECT_EQ(storagetest::auditSpace(db), "");
  db.close();
}

}  // namespace
