/*
 * Writes and reads the archive format described in backup_file.h. runBackup expands the patterns,
 * sums the sizes for the header, then passes each file (the optional FILE:LIST text first) through
 * compressFile, which cuts it into 16384-byte zlib blocks and moves on through nextBackupVolume
 * when MaxSize is near. runRestore reads the header and records, decides per file by RestoreMode
 * whether to write it, and follows NEXT:DISK records into later volumes, appending continued data
 * to the last restored file. Both directions go through the Sink and Source classes, so files,
 * caller streams and an in-memory text share one code path. The buffers src_ and packed_, the
 * continue flag and the error code are member state shared by every step, so only one operation
 * may run at a time.
 */
#include "backup/backup_file.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "backup/dos_date_time.h"
#include "backup/file_search.h"
#include "platform/files/replacing_file.h"

namespace qb::backup {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Byte sinks and sources: a file or a stream of the caller.

class TBackupFile::Sink {
 public:
  virtual ~Sink() = default;
  // Implementations advance pos_ only after a complete write, so position() counts bytes actually
  // accepted.
  virtual bool write(const void* data, size_t n) = 0;
  // Bytes written through this sink (the position within the volume).
  int64_t position() const { return pos_; }

  // Low byte first whatever the host's byte order: 0x01020304 is written as 04 03 02 01. Negative
  // values go out as their two's-complement bits, which the negative lengths of raw blocks rely
  // on.
  bool writeInt(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    return write(b, 4);
  }
  // A length, then the bytes with no terminator; an empty text is just four zero bytes, and the &&
  // stops at the first failed write.
  bool writeText(const std::string& s) {
    return writeInt(static_cast<int32_t>(s.size())) && (s.empty() || write(s.data(), s.size()));
  }

 protected:
  // compressFile compares this with MaxSize to decide when a volume is full.
  int64_t pos_ = 0;
};

// Readers of the archive; skip() lets entries that are not restored be passed over without
// inflating them.
class TBackupFile::Source {
 public:
  virtual ~Source() = default;
  // Reads exactly n bytes.
  virtual bool read(void* data, size_t n) = 0;
  // Moves past n bytes; false when fewer remain or the move fails.
  virtual bool skip(uint64_t n) = 0;

  // The inverse of Sink::writeInt: b[0] is the lowest byte. v stays unchanged when the read fails.
  bool readInt(int32_t& v) {
    unsigned char b[4];
    if (!read(b, 4)) return false;
    v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                             static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
  }
  // A text of a length already read, refused above kMaxNameLength.
  bool readText(int32_t n, std::string& s) {
    // The negative test comes first because a damaged length such as -1 would otherwise become a
    // huge unsigned count; the cap keeps a damaged header from asking for gigabytes.
    if (n < 0 || static_cast<uint32_t>(n) > kMaxNameLength) return false;
    // Sized first so read() fills the string's own buffer in place; for n == 0 no read is made.
    s.assign(static_cast<size_t>(n), '\0');
    return n == 0 || read(s.data(), s.size());
  }
};

namespace {

// Writes to a FILE it does not close: the ReplacingFile or the caller owns it.
class FileSink : public TBackupFile::Sink {
 public:
  explicit FileSink(std::FILE* f) : f_(f) {}
  bool write(const void* data, size_t n) override {
    // A short fwrite counts as failure and leaves the position unchanged.
    if (std::fwrite(data, 1, n, f_) != n) return false;
    pos_ += static_cast<int64_t>(n);
    return true;
  }

 private:
  std::FILE* f_;
};

// Used by BackupToStream, DeCompress and readTitle, which collects the FILE:LIST text through it.
class StreamSink : public TBackupFile::Sink {
 public:
  explicit StreamSink(std::ostream& o) : o_(o) {}
  bool write(const void* data, size_t n) override {
    o_.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    // The stream's state after the write decides success; a stream already in a failed state
    // refuses every further write.
    if (!o_) return false;
    pos_ += static_cast<int64_t>(n);
    return true;
  }

 private:
  std::ostream& o_;
};

// skip() seeks instead of reading, so passing over unwanted entries of a file archive transfers no
// data.
class FileSource : public TBackupFile::Source {
 public:
  explicit FileSource(std::FILE* f) : f_(f) {}
  bool read(void* data, size_t n) override { return std::fread(data, 1, n, f_) == n; }
  bool skip(uint64_t n) override {
    // The bound keeps the cast to off_t from turning a huge length negative; a seek past the end
    // succeeds, so a short archive shows up at the next read.
    return n <= static_cast<uint64_t>(INT64_MAX) && ::fseeko(f_, static_cast<off_t>(n), SEEK_CUR) == 0;
  }

 private:
  std::FILE* f_;
};

class StreamSource : public TBackupFile::Source {
 public:
  explicit StreamSource(std::istream& i) : i_(i) {}
  // gcount() tells how many bytes really arrived, so a stream that ends early gives false.
  bool read(void* data, size_t n) override {
    i_.read(static_cast<char*>(data), static_cast<std::streamsize>(n));
    return static_cast<size_t>(i_.gcount()) == n;
  }
  bool skip(uint64_t n) override {
    // ignore() stops at the end of the stream, and gcount() then shows fewer than n bytes.
    i_.ignore(static_cast<std::streamsize>(n));
    return static_cast<uint64_t>(i_.gcount()) == n;
  }

 private:
  std::istream& i_;
};

// Serves the FILE:LIST text built in runBackup. It keeps a reference, so the string must outlive
// it, as idText does for the whole store loop.
class TextSource : public TBackupFile::Source {
 public:
  explicit TextSource(const std::string& s) : s_(s) {}
  bool read(void* data, size_t n) override {
    // Written as n > size - at_ so the test cannot overflow; at_ never exceeds the size, so the
    // subtraction never wraps.
    if (n > s_.size() - at_) return false;
    std::memcpy(data, s_.data() + at_, n);
    at_ += n;
    return true;
  }
  bool skip(uint64_t n) override {
    if (n > s_.size() - at_) return false;
    at_ += static_cast<size_t>(n);
    return true;
  }

 private:
  const std::string& s_;
  size_t at_ = 0;
};

// Lets unique_ptr close an opened FILE on every return path.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Begins every block stream; decompress refuses a stream without it as an invalid archive.
constexpr unsigned char kSignature[4] = {'E', 'C', '2', 0};
// Ends a volume; three digits of the next volume follow, and runRestore reads them from offset 9,
// the length of this text.
constexpr const char* kNextDisk = "NEXT:DISK";

// Maps the component's levels onto zlib's 0..9 scale; clFastest and any value outside the enum end
// at level 1.
int zlibLevel(TCompressionLevel level) {
  switch (level) {
    case clNone: return 0;
    case clDefault: return Z_DEFAULT_COMPRESSION;
    case clMax: return 9;
    case clFastest: break;
  }
  return 1;
}

// rfind from position 0 can only match at the start, so this tests the prefix without scanning the
// rest.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// done * 100 / total rounded half to even, unbounded.
int64_t roundedPercent(int64_t done, int64_t total) {
  // Callers guarantee total > 0. Example: done 1, total 8 gives 100 / 8 = 12 remainder 4.
  const int64_t num = done * 100;
  int64_t q = num / total;
  const int64_t r = num % total;
  // Above half rounds up, exactly half rounds to the even quotient: 12 remainder 4 of 8 stays 12,
  // while done 3 of 8 gives 37 remainder 4, odd, so 38.
  if (2 * r > total || (2 * r == total && (q & 1) != 0)) ++q;
  return q;
}

}  // namespace

// A temporary file waiting to be put in place: a finished backup volume or a
// restored target.
struct TBackupFile::Pending {
  ReplacingFile file;
  // The stored MS-DOS date-time, applied when the restored target is closed, again after its data
  // continues in a later volume.
  int32_t date = 0;
};

// Both buffers are one block long: src_ holds source bytes and packed_ their compressed form;
// decompress uses them the other way round.
TBackupFile::TBackupFile() : src_(kBlockSize), packed_(kBlockSize) {}
TBackupFile::~TBackupFile() = default;

void TBackupFile::BackupMode(TBackupMode mode) {
  backupMode_ = mode;
  // bmIncremental turns SetArchiveFlag on, but bmAll does not turn it off again.
  if (mode == bmIncremental) setArchiveFlag_ = true;
}

// Codes outside the table, kNoError included, give an empty text.
std::string TBackupFile::errorText(int32_t code) {
  switch (code) {
    case kCannotReadFile: return "Cannot read file";
    case kOverwritingFailed: return "Overwriting file failed";
    case kCannotReadArchive: return "Cannot read archive";
    case kCannotWriteArchive: return "Cannot write to archive";
    case kInvalidArchiveType: return "Invalid archive type";
    case kCompressionError: return "Compression error";
    case kCannotCreateFileList: return "Cannot create temporary file to save the file IDs";
    default: return {};
  }
}

void TBackupFile::MessageError(int32_t code) {
  const std::string text = errorText(code);
  if (OnError)
    OnError(*this, code, text);
  else
    std::cerr << "backup: " << text << '\n';
}

// A non-positive total counts as finished and a non-positive done as not started, so
// roundedPercent never divides by zero; results above 100, as when a file grew after its size was
// taken, are capped.
int TBackupFile::percentOf(int64_t done, int64_t total) {
  if (total <= 0) return 100;
  if (done <= 0) return 0;
  const int64_t p = roundedPercent(done, total);
  return p > 100 ? 100 : static_cast<int>(p);
}

// Example: 1000 source bytes written as 250 block bytes give 100 - 25 = 75. Raw blocks plus their
// length fields and signatures can push the rate below zero.
int TBackupFile::CompressionRate() const {
  if (totalSize_ <= 0) return 0;
  return static_cast<int>(100 - roundedPercent(bytesWritten_, totalSize_));
}

// Example: backup/data.zip with 3 gives backup/data.003; a dot only in a folder, as in
// my.dir/data, is not an extension, giving my.dir/data.003.
std::string TBackupFile::volumeName(const std::string& name, int volume) {
  char ext[16];
  std::snprintf(ext, sizeof ext, ".%03d", volume);
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? name.substr(0, dot) : name) + ext;
}

// Records the code and stops the run; later steps test continueFlag_ and errorCode_, and a later
// fail overwrites the code.
void TBackupFile::fail(int32_t code) {
  errorCode_ = code;
  continueFlag_ = false;
}

void TBackupFile::pump() {
  if (ProcessMessages) ProcessMessages();
}

// The handler gets the current flag and can only clear it: setting it to true does not undo an
// earlier Stop().
void TBackupFile::progress(const std::string& name, int percent) {
  if (!OnProgress) return;
  bool cont = continueFlag_;
  OnProgress(*this, name, percent, cont);
  if (!cont) continueFlag_ = false;
}

// Without a handler a backup (mustExist false) always goes on and a restore only when the file is
// there. With one, a restore keeps asking until the file exists or the handler clears cont.
bool TBackupFile::askDisk(int volume, const std::string& nextName, bool mustExist) {
  auto exists = [&] { return fs::exists(nextName); };
  bool cont = true;
  if (!OnNeedDisk) return !mustExist || exists();
  OnNeedDisk(*this, static_cast<uint16_t>(volume), cont);
  while (mustExist && cont && !exists()) OnNeedDisk(*this, static_cast<uint16_t>(volume), cont);
  return cont;
}

// ---------------------------------------------------------------------------
// Backup

bool TBackupFile::Backup(const std::vector<std::string>& files, const std::string& archiveName) {
  // Any std::exception from the run is reported as kCannotWriteArchive; out_ and volumes_ are
  // dropped so no half-written volume stays pending.
  bool ok = false;
  try {
    ok = runBackup(files, archiveName);
  } catch (const std::exception&) {
    fail(kCannotWriteArchive);
    out_.reset();
    volumes_.clear();
    busy_ = false;
    MessageError(errorCode_);
    ok = false;
  }
  return ok;
}

bool TBackupFile::BackupToStream(const std::vector<std::string>& files, std::ostream* out) {
  if (out == nullptr) return false;
  // MaxSize stays 0 after this call too, since a stream has no volumes.
  maxSize_ = 0;
  backupStream_ = out;
  const bool ok = Backup(files, kStreamName);
  backupStream_ = nullptr;  // the caller's stream is used for this call only
  return ok;
}

bool TBackupFile::runBackup(const std::vector<std::string>& files, const std::string& archiveName) {
  errorCode_ = 0;
  busy_ = true;
  const std::vector<std::string> names = expandFilePatterns(files, archiveName);
  // This platform keeps no archive attribute: an incremental backup takes every
  // file, and clearing the attribute after storing a file has nothing to do.

  continueFlag_ = true;
  // An initial 0% report lets the handler stop the run before any file is stored.
  progress({}, 0);
  totalSize_ = 0;
  filesDone_ = 0;
  currentFile_.clear();
  // The header holds only 32 bits of the size, so this sum wraps above 4 GiB while totalSize_
  // keeps the full total for progress.
  uint32_t headerTotal = 0;
  std::string idText;
  for (const std::string& name : names) {
    FilePtr f(std::fopen(name.c_str(), "rb"));
    struct stat st {};
    // Files that cannot be opened or stat'ed stay out of the totals; the store loop later skips
    // them if stat fails, or stops with kCannotReadFile if only the open fails.
    if (!f || ::fstat(::fileno(f.get()), &st) != 0) continue;
    totalSize_ += st.st_size;
    headerTotal += static_cast<uint32_t>(st.st_size);
    if (saveFileId_)
      idText += name + "\t" + std::to_string(toDosDateTime(st.st_mtime)) + "=" + std::to_string(st.st_size) + "\r\n";
  }
  // The list is stored like a file, so its length counts into both totals.
  if (saveFileId_) {
    totalSize_ += static_cast<int64_t>(idText.size());
    headerTotal += static_cast<uint32_t>(idText.size());
  }

  toStream_ = archiveName == kStreamName;
  volume_ = 1;
  volumeBase_ = archiveName;
  volumes_.clear();
  out_.reset();
  // Counts every expanded name, even ones later skipped as missing, so the header's count can
  // exceed the entries stored.
  fileCount_ = static_cast<int32_t>(names.size());
  bytesDone_ = 0;
  bytesWritten_ = 0;
  if (toStream_) {
    if (backupStream_ == nullptr)
      fail(kCannotWriteArchive);
    else
      out_ = std::make_unique<StreamSink>(*backupStream_);
  } else if (maxSize_ != 0 && maxSize_ < kMinVolumeSize) {
    fail(kCannotWriteArchive);  // a volume this small could never take a block
  } else {
    // The first volume takes archiveName itself; later ones get volumeName's numbered extensions.
    auto v = std::make_unique<Pending>();
    if (v->file.open(archiveName)) {
      out_ = std::make_unique<FileSink>(v->file.file());
      volumes_.push_back(std::move(v));
    } else {
      fail(kCannotWriteArchive);
    }
  }
  // Title, 32-bit size total and file count. When out_ is null the failure is already recorded,
  // and since fail cleared continueFlag_ neither the loop below nor the end step touches out_.
  if (out_ && !(out_->writeText(backupTitle_) && out_->writeInt(static_cast<int32_t>(headerTotal)) &&
                out_->writeInt(fileCount_)))
    fail(kCannotWriteArchive);

  // The file list first, then every file that exists.
  const size_t first = saveFileId_ ? 0 : 1;
  // Index 0 stands for the FILE:LIST entry and i - 1 for names, so starting at 1 leaves the list
  // out; the loop ends at the first failure or Stop().
  for (size_t i = first; i <= names.size() && continueFlag_; ++i) {
    const bool isList = i == 0;
    const std::string name = isList ? std::string() : trimBlanks(names[i - 1]);
    FilePtr f;
    struct stat st {};
    if (!isList) {
      // A file gone since the expansion is skipped without a record.
      if (::stat(name.c_str(), &st) != 0) continue;
    }
    if (!out_->writeText(isList ? std::string(kFileListName) : name)) {
      fail(kCannotWriteArchive);
      break;
    }
    currentFile_ = isList ? std::string(kFileListName) : name;
    std::unique_ptr<Source> in;
    int64_t remaining = 0;
    int32_t date = 0;
    if (isList) {
      in = std::make_unique<TextSource>(idText);
      remaining = static_cast<int64_t>(idText.size());
      // The list carries the time of the backup, not of any file.
      date = toDosDateTime(std::time(nullptr));
    } else {
      f.reset(std::fopen(name.c_str(), "rb"));
      // Opened and stat'ed again so the stored length is what the reader delivers now, not the
      // earlier total.
      if (!f || ::fstat(::fileno(f.get()), &st) != 0) {
        fail(kCannotReadFile);
        break;
      }
      in = std::make_unique<FileSource>(f.get());
      remaining = st.st_size;
      date = toDosDateTime(st.st_mtime);
    }
    if (!out_->writeInt(date)) {
      fail(kCannotWriteArchive);
      break;
    }
    // compressFile returns when a volume fills; if data remains it has already opened the next
    // volume, so another block stream of the same file goes there.
    do {
      compressFile(*in, remaining);
    } while (continueFlag_ && remaining > 0);
    // Only real files count; the list does not.
    if (!isList) ++filesDone_;
  }

  bool ok = false;
  if (continueFlag_) {
    // The 0 record length is the end marker; only after it are the volumes committed in order, and
    // the && stops at the first failed commit.
    ok = out_->writeInt(0);
    // The flush result decides success because buffered data may not yet have reached the stream's
    // target.
    if (ok && toStream_) ok = static_cast<bool>(backupStream_->flush());
    for (auto& v : volumes_) ok = ok && v->file.commit();
    if (!ok) fail(kCannotWriteArchive);
  }
  out_.reset();
  volumes_.clear();  // anything not put in place is removed
  // The final 100% is sent even after a failure or Stop().
  progress({}, 100);
  busy_ = false;
  if (errorCode_ != 0) MessageError(errorCode_);
  return ok;
}

// Writes one block stream: the signature, blocks until this part of the source is done, the volume
// nears MaxSize or the run stops, then the 0 terminator. `remaining` carries the position between
// calls.
bool TBackupFile::compressFile(Source& in, int64_t& remaining) {
  if (!out_->write(kSignature, 4)) {
    fail(kCannotWriteArchive);
    return false;
  }
  bytesWritten_ += 4;
  // A stream or a MaxSize of 0 never splits.
  const bool volumes = !toStream_ && maxSize_ != 0;
  bool blockWritten = false;
  while (remaining > 0 && continueFlag_) {
    // With kVolumeMargin of 16484 bytes kept free, one more block of at most 16384 bytes plus its
    // length, the terminator and the 16-byte NEXT:DISK record still fit. Example: MaxSize 100000
    // splits once the position reaches 83516.
    if (volumes && out_->position() >= static_cast<int64_t>(maxSize_) - kVolumeMargin) {
      // A fresh volume always takes a block; anything else would never end.
      if (!blockWritten && volume_ > 1 && out_->position() <= 4) fail(kCannotWriteArchive);
      break;
    }
    const size_t want = remaining < kBlockSize ? static_cast<size_t>(remaining) : static_cast<size_t>(kBlockSize);
    if (!in.read(src_.data(), want)) {  // the file is shorter than it was or cannot be read
      fail(kCannotWriteArchive);
      return false;
    }
    remaining -= static_cast<int64_t>(want);
    bytesDone_ += static_cast<int64_t>(want);

    // Each block is its own complete zlib stream with a fresh state, so decompress can inflate and
    // check any block alone.
    z_stream zs{};
    if (deflateInit(&zs, zlibLevel(compressionLevel_)) != Z_OK) {
      fail(kCompressionError);
      break;
    }
    zs.next_in = src_.data();
    zs.avail_in = static_cast<uInt>(want);
    zs.next_out = packed_.data();
    zs.avail_out = static_cast<uInt>(packed_.size());
    // With Z_FINISH and an output buffer no larger than the input, incompressible data does not
    // fit, and deflate returns Z_OK or Z_BUF_ERROR.
    const int r = deflate(&zs, Z_FINISH);
    const size_t packedLength = packed_.size() - zs.avail_out;
    deflateEnd(&zs);
    bool written = false;
    int32_t n = 0;
    if (r == Z_STREAM_END) {
      n = static_cast<int32_t>(packedLength);
      written = out_->writeInt(n) && out_->write(packed_.data(), packedLength);
    } else if (r == Z_OK || r == Z_BUF_ERROR) {  // did not fit: stored as it is
      // A negative length marks raw bytes: an incompressible 16384-byte read is written as -16384
      // followed by the bytes.
      n = -static_cast<int32_t>(want);
      written = out_->writeInt(n) && out_->write(src_.data(), want);
    } else {
      fail(kCompressionError);
      break;
    }
    if (!written) {
      fail(kCannotWriteArchive);
      return false;
    }
    blockWritten = true;
    // Payload plus the 4-byte length field, matching what CompressionRate compares with the source
    // total.
    bytesWritten_ += (n < 0 ? -static_cast<int64_t>(n) : n) + 4;
    pump();
    progress(currentFile_, percentOf(bytesDone_, totalSize_));
  }
  if (!out_->writeInt(0)) {
    fail(kCannotWriteArchive);
    return false;
  }
  // Data left over means the volume filled; the rest goes into the next one.
  if (remaining > 0 && continueFlag_) return nextBackupVolume();
  return errorCode_ == 0;
}

// Ends the full volume with a NEXT:DISK record naming the next number and keeps it in volumes_
// uncommitted until runBackup writes the end marker, then opens the next volume.
bool TBackupFile::nextBackupVolume() {
  if (volume_ >= 999) {  // three digits name every volume
    fail(kCannotWriteArchive);
    return false;
  }
  ++volume_;
  char record[32];
  // Volume 2 gives NEXT:DISK002.
  std::snprintf(record, sizeof record, "%s%03d", kNextDisk, volume_);
  if (!out_->writeText(record) || !volumes_.back()->file.close()) {
    fail(kCannotWriteArchive);
    return false;
  }
  out_.reset();
  const std::string next = volumeName(volumeBase_, volume_);
  // A refusal from OnNeedDisk stops the run without an error code, so no message is shown.
  if (!askDisk(volume_, next, false)) {
    continueFlag_ = false;
    return false;
  }
  auto v = std::make_unique<Pending>();
  if (!v->file.open(next)) {
    fail(kCannotWriteArchive);
    return false;
  }
  out_ = std::make_unique<FileSink>(v->file.file());
  volumes_.push_back(std::move(v));
  return true;
}

// ---------------------------------------------------------------------------
// Restore

bool TBackupFile::Restore(const std::string& archiveName, const std::string& targetFolder) {
  std::string folder = targetFolder;
  // A trailing slash lets placeTarget join folder and name by plain concatenation.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  errorCode_ = 0;
  filesDone_ = 0;
  continueFlag_ = true;
  FilePtr file;
  std::unique_ptr<Source> in;
  if (archiveName == kStreamName) {
    if (restoreStream_ == nullptr) return false;
    in = std::make_unique<StreamSource>(*restoreStream_);
  } else {
    // A missing archive gives false with no error code and no message.
    if (!fs::exists(archiveName)) return false;
    file.reset(std::fopen(archiveName.c_str(), "rb"));
    if (!file) {
      fail(kCannotReadArchive);
      MessageError(errorCode_);
      return false;
    }
    in = std::make_unique<FileSource>(file.get());
  }
  bool ok = false;
  try {
    ok = runRestore(*in, archiveName, folder);
  } catch (const std::exception&) {
    fail(kCannotReadArchive);
    busy_ = false;
    MessageError(errorCode_);
    ok = false;
  }
  return ok;
}

bool TBackupFile::RestoreFromStream(std::istream* in, const std::string& targetFolder) {
  if (in == nullptr) return false;
  restoreStream_ = in;
  const bool ok = Restore(kStreamName, targetFolder);
  restoreStream_ = nullptr;
  return ok;
}

// No folder keeps the stored name; a folder without RestoreFullPath takes only the last part,
// refusing empty, . and ..; with RestoreFullPath the path is rebuilt part by part. Example:
// C:\data\..\x gives false, while C:\data\.\a.txt into /r/ gives /r/data/a.txt.
bool TBackupFile::placeTarget(const std::string& stored, const std::string& folder, std::string& target) {
  if (folder.empty()) {
    target = stored;
    return !stored.empty();
  }
  if (!restoreFullPath_) {
    const size_t cut = stored.find_last_of("/\\");
    const std::string part = cut == std::string::npos ? stored : stored.substr(cut + 1);
    if (part.empty() || part == "." || part == "..") return false;
    target = folder + part;
    return true;
  }
  std::string rel = stored;
  // Only the second character is tested, so any two-character prefix ending in a colon counts as a
  // drive.
  if (rel.size() >= 2 && rel[1] == ':') rel.erase(0, 2);  // drive part
  std::string out;
  size_t at = 0;
  while (at <= rel.size()) {
    const size_t end = rel.find_first_of("/\\", at);
    const std::string part = rel.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (part == "..") return false;
    // Empty parts from doubled or leading separators and . parts are dropped, so the result never
    // starts with a separator and stays inside the folder.
    if (!part.empty() && part != ".") out += (out.empty() ? "" : "/") + part;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (out.empty()) return false;
  target = folder + out;
  return true;
}

// Reads records until the 0 end marker; `in` moves to each later volume's file while `first`
// remains the caller's source for volume 1.
bool TBackupFile::runRestore(Source& first, const std::string& archiveName, const std::string& folder) {
  busy_ = true;
  Source* in = &first;
  FilePtr volumeFile;
  std::unique_ptr<Source> volumeSource;
  std::vector<std::unique_ptr<Pending>> pending;
  Pending* current = nullptr;  // the restored file whose data may continue in the next volume
  std::string currentName = archiveName;
  int volume = 1;
  bool endSeen = false;

  // A failed header read only records the error; the loop then does not start because fail cleared
  // continueFlag_.
  int32_t titleLength = 0, total = 0, count = 0;
  if (!in->readInt(titleLength) || !in->readText(titleLength, title_) || !in->readInt(total) ||
      !in->readInt(count)) {
    fail(kCannotReadArchive);
  }
  // The header's 32-bit total is read as unsigned, so progress matches the sum a backup below 4
  // GiB wrote.
  totalSize_ = static_cast<uint32_t>(total);
  fileCount_ = count;
  bytesDone_ = 0;

  while (continueFlag_) {
    int32_t n = 0;
    std::string name;
    if (!in->readInt(n)) {
      fail(kCannotReadArchive);
      break;
    }
    if (n == 0) {
      endSeen = true;
      break;
    }
    // Only the length is consumed; such a record has no name or data.
    if (n < 0) continue;
    if (!in->readText(n, name)) {
      fail(kCannotReadArchive);
      break;
    }
    if (startsWith(name, kNextDisk)) {
      // After the 9 characters of NEXT:DISK there must be exactly three digits naming a later
      // volume; a stream archive never has further volumes.
      const std::string digits = name.substr(9);
      int next = 0;
      if (digits.size() != 3 || digits.find_first_not_of("0123456789") != std::string::npos ||
          (next = std::stoi(digits)) <= volume || archiveName == kStreamName) {
        fail(kInvalidArchiveType);
        break;
      }
      volumeSource.reset();
      volumeFile.reset();
      in = nullptr;
      // Derived from the previous volume's name; only the extension changes, so the chain keeps
      // one base.
      currentName = volumeName(currentName, next);
      if (!askDisk(next, currentName, true)) {
        continueFlag_ = false;
        break;
      }
      volumeFile.reset(std::fopen(currentName.c_str(), "rb"));
      if (!volumeFile) {
        fail(kCannotReadArchive);
        break;
      }
      volumeSource = std::make_unique<FileSource>(volumeFile.get());
      in = volumeSource.get();
      volume = next;
      // The record before NEXT:DISK was restored: its temporary file is reopened for appending,
      // the continuing block stream is added, and it is closed again with its stored date.
      if (current != nullptr) {
        std::FILE* f = current->file.reopenForAppend();
        if (f == nullptr) {
          fail(kCannotReadFile);
          break;
        }
        FileSink sink(f);
        if (!decompress(*in, &sink, true, true) && errorCode_ == 0 && continueFlag_) fail(kCannotReadFile);
        if (OnFileRestored) OnFileRestored(*this, current->file.finalName(), f);
        if (!current->file.close(fromDosDateTime(current->date)) && errorCode_ == 0) fail(kCannotReadFile);
      } else {
        // The previous entry was not restored, so its continuation is passed over.
        decompress(*in, nullptr, false, false);
      }
      continue;
    }

    int32_t date = 0;
    if (!in->readInt(date)) {
      fail(kCannotReadArchive);
      break;
    }
    // Reset before each entry so a continuation attaches only to the file of the record just
    // before NEXT:DISK.
    current = nullptr;
    if (name == kFileListName) {
      decompress(*in, nullptr, false, false);
      continue;
    }
    std::string target;
    if (!placeTarget(name, folder, target)) {
      fail(kInvalidArchiveType);
      break;
    }
    // `present` is only used where the target exists, since both newer tests check existence
    // first.
    const int32_t present = fileDosDateTime(target);
    const bool exists = fs::exists(target);
    bool doRestore = false;
    switch (restoreMode_) {
      case rmAll: doRestore = true; break;
      case rmNoOverwrite: doRestore = !exists; break;
      case rmNewer: doRestore = !exists || date > present; break;
      case rmExisting: doRestore = exists; break;
      case rmExistingNewer: doRestore = exists && date > present; break;
    }
    // The handler may change the target name and the decision; a Stop() from it ends the run
    // before anything is written.
    if (OnRestoreFile) OnRestoreFile(*this, target, date, doRestore);
    if (!continueFlag_) break;
    if (doRestore) {
      const fs::path parent = fs::path(target).parent_path();
      std::error_code ec;
      // Missing folders are created; if the parent still is not a folder the entry is skipped
      // instead of failing the run.
      if (!parent.empty()) fs::create_directories(parent, ec);
      if (!parent.empty() && !fs::is_directory(parent, ec)) doRestore = false;
    }
    if (!doRestore) {
      decompress(*in, nullptr, false, false);
      continue;
    }
    auto p = std::make_unique<Pending>();
    p->date = date;
    if (!p->file.open(target)) {
      fail(kCannotReadFile);
      break;
    }
    currentFile_ = target;
    FileSink sink(p->file.file());
    if (decompress(*in, &sink, true, true))
      ++filesDone_;
    else if (errorCode_ == 0 && continueFlag_)
      fail(kCannotReadFile);
    if (OnFileRestored) OnFileRestored(*this, target, p->file.file());
    if (!p->file.close(fromDosDateTime(date)) && errorCode_ == 0) fail(kCannotReadFile);
    // Stays pending and becomes `current` in case the next record is NEXT:DISK.
    current = p.get();
    pending.push_back(std::move(p));
  }

  volumeSource.reset();
  volumeFile.reset();
  // The end marker is required too, so an archive cut off between records fails even if every
  // record read was intact.
  bool ok = errorCode_ == 0 && continueFlag_ && endSeen;
  for (auto& p : pending) {
    // Each temporary file is checked before any commit; after the first false no more checks run
    // and nothing is committed.
    if (ok && OnCheckRestored) ok = OnCheckRestored(*this, p->file.finalName(), p->file.tempName());
  }
  if (ok) {
    for (auto& p : pending) {
      // Commits run in archive order; if one fails, the targets before it are already replaced and
      // the rest are dropped.
      if (!p->file.commit()) {
        fail(kOverwritingFailed);
        ok = false;
        break;
      }
    }
  }
  pending.clear();  // targets not put in place are removed; the old files stay
  progress({}, 100);
  busy_ = false;
  if (errorCode_ != 0) MessageError(errorCode_);
  return ok;
}

// Reads one block stream. Without writing, block bodies are skipped; otherwise positive blocks are
// inflated into src_ and raw blocks copied from packed_. True only at the 0 terminator.
bool TBackupFile::decompress(Source& in, Sink* out, bool write, bool countProgress) {
  unsigned char sig[4];
  if (!in.read(sig, 4)) {
    fail(kCannotReadArchive);
    return false;
  }
  if (std::memcmp(sig, kSignature, 4) != 0) {
    fail(kInvalidArchiveType);
    return false;
  }
  write = write && out != nullptr;
  while (continueFlag_) {
    int32_t n = 0;
    if (!in.readInt(n)) {
      fail(kCannotReadArchive);
      return false;
    }
    if (n == 0) return true;
    const int64_t size = n < 0 ? -static_cast<int64_t>(n) : n;
    // No block may exceed 16384 bytes either way, which keeps every read inside packed_ and src_.
    if (size > kBlockSize) {
      fail(kCannotReadArchive);
      return false;
    }
    if (!write) {
      if (!in.skip(static_cast<uint64_t>(size))) {
        fail(kCannotReadArchive);
        return false;
      }
      pump();
      continue;
    }
    if (!in.read(packed_.data(), static_cast<size_t>(size))) {
      fail(kCannotReadArchive);
      return false;
    }
    const unsigned char* data = packed_.data();
    size_t produced = static_cast<size_t>(size);
    if (n > 0) {
      z_stream zs{};
      if (inflateInit(&zs) != Z_OK) {
        fail(kCompressionError);
        return false;
      }
      zs.next_in = packed_.data();
      zs.avail_in = static_cast<uInt>(size);
      zs.next_out = src_.data();
      zs.avail_out = static_cast<uInt>(src_.size());
      const int r = inflate(&zs, Z_NO_FLUSH);
      // The stream must end and use all its input; a block that would inflate past 16384 bytes
      // stops with src_ full and is refused.
      const bool whole = r == Z_STREAM_END && zs.avail_in == 0;
      produced = src_.size() - zs.avail_out;
      inflateEnd(&zs);
      if (!whole) {  // damaged, cut short, or more than one block of data
        fail(kCompressionError);
        return false;
      }
      data = src_.data();
    }
    if (!out->write(data, produced)) {
      fail(kCannotReadFile);
      return false;
    }
    pump();
    // Off for skipped entries, DeCompress and readTitle, so only restored data moves the progress.
    if (countProgress) {
      bytesDone_ += static_cast<int64_t>(produced);
      progress(currentFile_, percentOf(bytesDone_, totalSize_));
    }
  }
  // Reached only after Stop() or a progress handler cleared the flag, so this false carries no
  // error code.
  return false;
}

bool TBackupFile::DeCompress(std::istream& in, std::ostream* out, bool write) {
  StreamSource source(in);
  std::unique_ptr<StreamSink> sink;
  if (out != nullptr) sink = std::make_unique<StreamSink>(*out);
  // decompress stops at once while the flag is false, as it is after an earlier run ended.
  continueFlag_ = true;
  return decompress(source, sink.get(), write, false);
}

// ---------------------------------------------------------------------------
// Title and file list

std::string TBackupFile::readTitle(Source& in, std::vector<std::string>* list) {
  // Reads the header and the first record's length; only when a list is wanted and that record is
  // FILE:LIST is the entry read and decoded into lines.
  int32_t titleLength = 0, total = 0, count = 0, n = 0;
  std::string title;
  if (!in.readInt(titleLength) || !in.readText(titleLength, title) || !in.readInt(total) || !in.readInt(count) ||
      !in.readInt(n))
    return fail(kInvalidArchiveType), std::string();
  totalSize_ = static_cast<uint32_t>(total);
  fileCount_ = count;
  if (n > 0 && list != nullptr) {
    std::string name;
    int32_t date = 0;
    if (!in.readText(n, name)) return fail(kInvalidArchiveType), std::string();
    if (name == kFileListName) {
      std::ostringstream text;
      StreamSink sink(text);
      continueFlag_ = true;
      if (!in.readInt(date) || !decompress(in, &sink, true, false)) return fail(kInvalidArchiveType), std::string();
      std::istringstream lines(text.str());
      for (std::string line; std::getline(lines, line);) {
        // The CR is removed so runBackup's CRLF lines become plain paths; the last line ends with
        // CRLF, so no empty element follows.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        list->push_back(line);
      }
    }
  }
  return title;
}

std::string TBackupFile::GetArchiveTitle(const std::string& archiveName, std::vector<std::string>* list) {
  // Counters are cleared first; on error the list is emptied and an empty title returned.
  totalSize_ = 0;
  fileCount_ = 0;
  filesDone_ = 0;
  errorCode_ = 0;
  if (list != nullptr) list->clear();
  FilePtr file;
  std::unique_ptr<Source> in;
  if (archiveName == kStreamName) {
    if (restoreStream_ == nullptr) return {};
    in = std::make_unique<StreamSource>(*restoreStream_);
  } else {
    // A missing archive gives an empty title with no error code.
    if (!fs::exists(archiveName)) return {};
    file.reset(std::fopen(archiveName.c_str(), "rb"));
    if (!file) {
      fail(kCannotReadArchive);
      MessageError(errorCode_);
      return {};
    }
    in = std::make_unique<FileSource>(file.get());
  }
  std::string title = readTitle(*in, list);
  if (errorCode_ != 0) {
    if (list != nullptr) list->clear();
    MessageError(errorCode_);
    return {};
  }
  return title;
}

std::string TBackupFile::GetArchiveTitleFromStream(std::istream* in, std::vector<std::string>* list) {
  if (in == nullptr) return {};
  restoreStream_ = in;
  std::string title = GetArchiveTitle(kStreamName, list);
  restoreStream_ = nullptr;
  return title;
}

}  // namespace qb::backup
