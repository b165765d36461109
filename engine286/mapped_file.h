#pragma once
// The database file mapped whole into memory.
//
// The mapping lives at a fixed base address reserved once per object (4 GiB of
// address space, the largest file the format allows), so growing the file never
// moves the image: pointers into it stay valid across growth. Growth reserves
// the disk blocks first (posix_fallocate), so a full disk is a clear error
// code, never a fault on a later store. flush() writes the image and the file's
// data to the disk before it returns. Nothing is read ahead of its use unless
// asked for (prefetch).
//
// A test seam (dbMappedFile::seam) sees every sync and every extension of any
// mapped file and may fail it with an error code, as a failing disk would.
//
// All operations return 0 or a system error code (errno value).

#include <cstddef>
#include <cstdint>
#include <string>

class dbMappedFile;

// Observer and fault injector of the disk operations of mapped files (tests).
struct dbMappedFileSeam {
  virtual ~dbMappedFileSeam() = default;
  // Before the image is synced: a non-zero result fails the sync with that
  // error code and nothing is synced. Returning 0 lets the sync run; the
  // image as it stands is then what the disk holds.
  virtual int beforeSync(const dbMappedFile& file) { (void)file; return 0; }
  // Before the file is extended to `newSize` bytes: a non-zero result fails
  // the extension with that code and the file keeps its size.
  virtual int beforeExtend(const dbMappedFile& file, size_t newSize) { (void)file; (void)newSize; return 0; }
};

class dbMappedFile {
 public:
  dbMappedFile() = default;
  ~dbMappedFile();
  dbMappedFile(const dbMappedFile&) = delete;
  dbMappedFile& operator=(const dbMappedFile&) = delete;

  // Opens and maps an existing file whole (ENOENT when there is none). An
  // empty file maps nothing; the caller decides what it makes of it.
  int open(const char* fileName, const char* mappingName, bool readOnly);
  // Creates a missing file holding `prefix` alone: the bytes are written and
  // synced under a name of their own and only then linked in under
  // `fileName`, so that a creation cut short leaves no file or a file that
  // starts with the prefix, never an empty one. EEXIST when the file exists.
  static int create(const char* fileName, const void* prefix, size_t prefixSize);
  // Writes the changed pages of the image and flushes the disk's cache: one
  // device flush.
  int flush();
  // Maps `newSize` bytes at the same base, extending the file first when it is
  // shorter. New bytes read as zero (`zero` is kept for the interface: the
  // reserved disk blocks are zero already).
  int resize(size_t newSize, const char* newMappingName, bool zero);
  int close();
  // Writes a 32-bit value at `offset` of a writable file through the file
  // (the mapping shows it at once).
  void store32(size_t offset, uint32_t value) { write(offset, &value, sizeof value); }
  // Writes `size` bytes at `offset` through the file. The page keeps its
  // mapping as it was: a page only read through the mapping takes no write
  // fault now and needs no update of the mapping when it is written back.
  void write(size_t offset, const void* data, size_t size);
  void touch();
  // Asks the system to read [offset, offset + length) of the file ahead, in
  // single pages (see mapRange), without waiting for it.
  void prefetch(size_t offset, size_t length);
  // Copies [offset, offset + size) of the image into `to`, through the file:
  // for reading much of it once, a copy of pages the system holds costs less
  // than the first touch of each page of the mapping.
  void read(size_t offset, void* to, size_t size) const;
  static const char* describeError(int code, char* buffer, size_t size);

  char* base() const { return base_; }
  size_t size() const { return size_; }
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& mappingName() const { return mappingName_; }

  static constexpr size_t kReservedSpace = size_t(1) << 32;
  static dbMappedFileSeam* seam;

 private:
  // Maps [from, to) of the file at the same place of the reserved region.
  int mapRange(size_t from, size_t to);
  static constexpr size_t kMapUnit = 4096;
  int extendTo(size_t oldSize, size_t newSize);

  int fd_ = -1;
  char* base_ = nullptr;  // start of the reserved region
  size_t size_ = 0;
  bool readOnly_ = false;
  std::string mappingName_;
};
