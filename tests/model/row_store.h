#pragma once
// Stored rows of one record type kept in memory, with conditions compiled for
// that type and evaluated over them: the selections of a query without a
// database file.

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "engine286/exception.h"
#include "engine286/expr_evaluator.h"
#include "engine286/query.h"
#include "engine286/query_compiler.h"
#include "engine286/table_descriptor.h"

template <class T>
class RowStore : public dbRowReader {
 public:
  oid_t add(const T& record) {
    const dbTableDescriptor& t = T::dbDescriptor;
    size_t size = t.firstField->recordSize(&record, t.fixedSize);
    std::vector<byte> row(size, 0);
    t.firstField->storeRecord(row.data(), &record, t.fixedSize);
    nat4 n = static_cast<nat4>(size);
    std::memcpy(row.data(), &n, 4);
    oid_t id = next_++;
    rows_[id] = std::move(row);
    return id;
  }
  const byte* row(oid_t oid, std::size_t& size) const override {
    auto it = rows_.find(oid);
    assertOrThrow(it != rows_.end(), "No such row");
    size = it->second.size();
    return it->second.data();
  }
  T fetch(oid_t oid) const {
    T record;
    T::dbDescriptor.firstField->copyStoredFields(&record, rows_.at(oid).data());
    return record;
  }
  // The rows for which the query's condition holds; none when it does not compile.
  std::set<oid_t> select(dbQuery& q) const {
    std::set<oid_t> out;
    dbQueryCompiler compiler;
    compiler.errorSink = [](const char*, int) {};
    if (rows_.empty() || !compiler.compile(&T::dbDescriptor, q)) return out;
    for (const auto& entry : rows_)
      if (dbEvaluateCondition(q.tree, *this, entry.first, rows_.begin()->first, rows_.rbegin()->first))
        out.insert(entry.first);
    return out;
  }
  const std::map<oid_t, std::vector<byte>>& rows() const { return rows_; }

 private:
  oid_t next_ = 8194;
  std::map<oid_t, std::vector<byte>> rows_;
};
