#pragma once
// dbAnyReference and dbReference<T>: a reference to a stored record by its
// object id (0 = null). Stored as one 4-byte object id.

#include "engine286/types.h"

class dbAnyReference {
 public:
  constexpr dbAnyReference() = default;
  constexpr explicit dbAnyReference(oid_t id) : oid(id) {}

  oid_t objectId() const { return oid; }
  oid_t getOid() const { return oid; }
  bool isNull() const { return oid == 0; }

  friend bool operator==(const dbAnyReference& a, const dbAnyReference& b) { return a.oid == b.oid; }
  friend bool operator!=(const dbAnyReference& a, const dbAnyReference& b) { return a.oid != b.oid; }

 protected:
  oid_t oid = 0;
};

// A reference to a record of table T; T's table descriptor is T::dbDescriptor.
template <class T>
class dbReference : public dbAnyReference {
 public:
  constexpr dbReference() = default;
  constexpr explicit dbReference(oid_t id) : dbAnyReference(id) {}
  dbReference(const dbReference&) = default;
  dbReference& operator=(const dbReference&) = default;

  // Takes the object id of any reference.
  dbReference& setFromAny(const dbAnyReference& other) {
    oid = other.objectId();
    return *this;
  }
};

static_assert(sizeof(dbAnyReference) == 4, "a reference is one object id");
