#pragma once
// TBackupFile packs a list of files into one compressed archive and unpacks it
// again. It has no user interface of its own: questions, errors and progress go
// to the caller through its events, and `ProcessMessages` (when set) is called
// after every block so that a window stays responsive and can call Stop().
//
// Archive layout (all integers 32-bit little-endian, texts without terminator):
//   header:  L, title (L bytes), total source size (low 32 bits), file count
//   records: N, name (N bytes), then for a file entry its MS-DOS date-time and a
//            block stream; N = 0 ends the archive; a negative N is skipped.
//   block stream: "EC2\0", then per 16384-byte read of the source a length n
//            and |n| bytes (n > 0: one complete zlib stream; n < 0: raw bytes),
//            then 0.
//   volumes: with MaxSize set, a file that does not fit continues in the next
//            volume after the record "NEXT:DISK" + three digits; volume k >= 2
//            is the archive name with the extension ".%03d" of k.
//   "FILE:LIST": with SaveFileID, a first entry listing the stored files, one
//            line "path<TAB>dosdate=size<CR><LF>" per file.
//
// Safety of the files involved:
// - A backup writes every volume under a temporary name beside it and puts the
//   volumes in place only once the end marker is written, so an earlier archive
//   of the same name stays whole until the new one is complete.
// - A restore writes every target under a temporary name beside it and puts the
//   targets in place only after the whole archive has been read to its end
//   marker with every block intact (complete zlib streams with their checksums,
//   block lengths within 16384); a truncated or damaged archive leaves every
//   target as it was and reports its error code.
// - Stored names longer than kMaxNameLength, titles longer than that, and block
//   lengths beyond 16384 are refused as damage. A restore into a folder uses the
//   stored name's last part, split at both "\" and "/"; with RestoreFullPath the
//   stored path (drive part removed) may not climb out of the folder with "..".
// - A MaxSize that cannot hold a block (below kMinVolumeSize) is refused.
//
// Not thread-safe; one operation at a time.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace qb::backup {

enum TBackupMode { bmAll = 0, bmIncremental = 1 };
enum TCompressionLevel { clFastest = 0, clNone = 1, clDefault = 2, clMax = 3 };
enum TRestoreMode { rmAll = 0, rmNoOverwrite = 1, rmNewer = 2, rmExisting = 3, rmExistingNewer = 4 };

class TBackupFile {
 public:
  // Error codes kept in errorCode() and shown through MessageError().
  enum ErrorCode : int32_t {
    kNoError = 0,
    kCannotReadFile = 1,
    kOverwritingFailed = 2,
    kCannotReadArchive = 3,
    kCannotWriteArchive = 4,
    kInvalidArchiveType = 5,
    kCompressionError = 6,
    kCannotCreateFileList = 7,
  };

  static constexpr int32_t kBlockSize = 16384;
  static constexpr int32_t kVolumeMargin = kBlockSize + 100;
  // The smallest MaxSize accepted: a fresh volume, holding only the 4-byte
  // signature, must still lie below the limit check and so take a block.
  static constexpr int32_t kMinVolumeSize = kVolumeMargin + 5;
  static constexpr uint32_t kMaxNameLength = 4096;
  static constexpr const char* kStreamName = ":STREAM";
  static constexpr const char* kFileListName = "FILE:LIST";

  // (sender, file name, percent 0..100, in/out continue)
  using TProgressEvent = std::function<void(TBackupFile&, const std::string&, int, bool&)>;
  // (sender, volume number, in/out continue)
  using TNeedDiskEvent = std::function<void(TBackupFile&, uint16_t, bool&)>;
  // (sender, in/out target name, stored MS-DOS date, in/out restore decision)
  using TRestoreFileEvent = std::function<void(TBackupFile&, std::string&, int32_t, bool&)>;
  // (sender, target name, the open output file)
  using TFileRestoredEvent = std::function<void(TBackupFile&, const std::string&, std::FILE*)>;
  // (sender, error code, error text)
  using TBackupErrorEvent = std::function<void(TBackupFile&, int32_t, const std::string&)>;

  TBackupFile();
  ~TBackupFile();
  TBackupFile(const TBackupFile&) = delete;
  TBackupFile& operator=(const TBackupFile&) = delete;

  // Properties. A new component has every one zero, false or empty.
  std::string Version() const { return "5.10"; }
  const std::string& BackupTitle() const { return backupTitle_; }
  void BackupTitle(const std::string& title) { backupTitle_ = title; }
  TBackupMode BackupMode() const { return backupMode_; }
  // bmIncremental also sets SetArchiveFlag.
  void BackupMode(TBackupMode mode);
  TCompressionLevel CompressionLevel() const { return compressionLevel_; }
  void CompressionLevel(TCompressionLevel level) { compressionLevel_ = level; }
  TRestoreMode RestoreMode() const { return restoreMode_; }
  void RestoreMode(TRestoreMode mode) { restoreMode_ = mode; }
  // Largest volume in bytes; 0 = one volume of any size.
  int32_t MaxSize() const { return maxSize_; }
  void MaxSize(int32_t bytes) { maxSize_ = bytes; }
  bool SetArchiveFlag() const { return setArchiveFlag_; }
  void SetArchiveFlag(bool on) { setArchiveFlag_ = on; }
  bool RestoreFullPath() const { return restoreFullPath_; }
  void RestoreFullPath(bool on) { restoreFullPath_ = on; }
  bool SaveFileID() const { return saveFileId_; }
  void SaveFileID(bool on) { saveFileId_ = on; }

  // Events. Without OnNeedDisk nobody is asked: a backup goes on into the next
  // volume, a restore goes on when the next volume's file exists. Without OnError
  // the error text goes to the standard error stream.
  TProgressEvent OnProgress;
  TNeedDiskEvent OnNeedDisk;
  TRestoreFileEvent OnRestoreFile;
  TFileRestoredEvent OnFileRestored;
  // Called, once every file of a restore was read intact, for each restored
  // file (its target and the temporary file holding it) before any is put in
  // place; false refuses the restore and replaces nothing.
  std::function<bool(TBackupFile&, const std::string&, const std::string&)> OnCheckRestored;
  TBackupErrorEvent OnError;
  // Called after every block so that the caller's user interface stays alive.
  std::function<void()> ProcessMessages;

  // Stores the files of the file patterns (see file_search.h) into the archive
  // (":STREAM" stands for the stream of a running BackupToStream and fails
  // otherwise). True when every file and the end marker were written.
  bool Backup(const std::vector<std::string>& files, const std::string& archiveName);
  // As Backup into `out` (not rewound, not closed); MaxSize becomes 0.
  bool BackupToStream(const std::vector<std::string>& files, std::ostream* out);
  // Restores the archive's files into `targetFolder` (their file names only), or
  // at their stored names when the folder is empty. True when no error occurred
  // and the run was not stopped. A missing archive file gives false silently.
  bool Restore(const std::string& archiveName, const std::string& targetFolder);
  // As Restore, reading `in` from its current position.
  bool RestoreFromStream(std::istream* in, const std::string& targetFolder);
  // The archive's title; fills totalSize() and fileCount() and, when `list` is
  // given and the archive begins with "FILE:LIST", loads that list into it (one
  // element per line). An empty title on failure.
  std::string GetArchiveTitle(const std::string& archiveName, std::vector<std::string>* list);
  std::string GetArchiveTitleFromStream(std::istream* in, std::vector<std::string>* list);
  // Reads one block stream from `in`, writing the source bytes into `out` when
  // `write` is set (and `out` given), else passing over them.
  bool DeCompress(std::istream& in, std::ostream* out, bool write);

  // 100 minus the written block bytes in percent of the source bytes.
  int CompressionRate() const;
  bool Busy() const { return busy_; }
  // The running operation ends after the current block.
  void Stop() { continueFlag_ = false; }
  // Reports the code's text through OnError, or on the standard error stream.
  void MessageError(int32_t code);
  static std::string errorText(int32_t code);

  // Run-time state of the last operation.
  int32_t fileCount() const { return fileCount_; }
  int32_t filesDone() const { return filesDone_; }
  int64_t totalSize() const { return totalSize_; }
  int64_t bytesDone() const { return bytesDone_; }
  int64_t bytesWritten() const { return bytesWritten_; }
  const std::string& currentFile() const { return currentFile_; }
  const std::string& archiveTitle() const { return title_; }
  int32_t errorCode() const { return errorCode_; }

  // Percentage of `done` in `total`, rounded half to even, within 0..100; 100
  // when `total` is 0.
  static int percentOf(int64_t done, int64_t total);
  // `name` with its extension (after the last "." of the last part) replaced by
  // "." and the three digits of `volume`.
  static std::string volumeName(const std::string& name, int volume);

  class Sink;
  class Source;

 private:
  struct Pending;

  bool runBackup(const std::vector<std::string>& files, const std::string& archiveName);
  bool runRestore(Source& first, const std::string& archiveName, const std::string& targetFolder);
  bool compressFile(Source& in, int64_t& remaining);
  bool nextBackupVolume();
  bool decompress(Source& in, Sink* out, bool write, bool countProgress);
  std::string readTitle(Source& in, std::vector<std::string>* list);
  bool placeTarget(const std::string& stored, const std::string& folder, std::string& target);
  void fail(int32_t code);
  void progress(const std::string& name, int percent);
  void pump();
  bool askDisk(int volume, const std::string& nextName, bool mustExist);

  std::string backupTitle_;
  TBackupMode backupMode_ = bmAll;
  TCompressionLevel compressionLevel_ = clFastest;
  TRestoreMode restoreMode_ = rmAll;
  int32_t maxSize_ = 0;
  bool setArchiveFlag_ = false;
  bool restoreFullPath_ = false;
  bool saveFileId_ = false;

  int32_t fileCount_ = 0;
  int32_t filesDone_ = 0;
  int64_t totalSize_ = 0;
  int64_t bytesDone_ = 0;
  int64_t bytesWritten_ = 0;
  std::string currentFile_;
  std::string title_;
  bool busy_ = false;
  bool continueFlag_ = false;
  int32_t errorCode_ = 0;
  std::ostream* backupStream_ = nullptr;
  std::istream* restoreStream_ = nullptr;

  // Backup output: the volume being written and the finished ones awaiting the end.
  std::unique_ptr<Sink> out_;
  std::vector<std::unique_ptr<Pending>> volumes_;
  std::string volumeBase_;
  int volume_ = 1;
  bool toStream_ = false;

  std::vector<unsigned char> src_;
  std::vector<unsigned char> packed_;
};

}  // namespace qb::backup
