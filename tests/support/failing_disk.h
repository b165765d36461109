#pragma once
// qbtest::FailingDisk: while it lives, every flush of the database file fails with EIO, as a disk
// that fails under the program would. A commit then throws and rolls back, and the database takes
// no further change until it is opened again.

#include <cerrno>

#include "engine286/mapped_file.h"

namespace qbtest {

struct FailingDisk : dbMappedFileSeam {
  FailingDisk() { dbMappedFile::seam = this; }
  ~FailingDisk() override { dbMappedFile::seam = nullptr; }
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;
  int beforeSync(const dbMappedFile&) override { return EIO; }
};

}  // namespace qbtest
