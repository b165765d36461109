/*
 * Packs a time value into the MS-DOS date-time form using local time, and unpacks it again with
 * mktime. The packing clamps times outside 1980-2107. fileDosDateTime packs a file's last-write
 * time.
 */
#include "backup/dos_date_time.h"

#include <sys/stat.h>

namespace qb::backup {

int32_t toDosDateTime(std::time_t t) {
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) return int32_t{0x00210000};  // 1980-01-01 00:00
  if (tm.tm_year > 207) return static_cast<int32_t>(0xFF9FBF7Du);                       // 2107-12-31 23:59:58
  const uint32_t date = (static_cast<uint32_t>(tm.tm_year - 80) << 9) | (static_cast<uint32_t>(tm.tm_mon + 1) << 5) |
                        static_cast<uint32_t>(tm.tm_mday);
  const uint32_t time = (static_cast<uint32_t>(tm.tm_hour) << 11) | (static_cast<uint32_t>(tm.tm_min) << 5) |
                        static_cast<uint32_t>(tm.tm_sec / 2);
  return static_cast<int32_t>((date << 16) | time);
}

std::time_t fromDosDateTime(int32_t dos) {
  const uint32_t v = static_cast<uint32_t>(dos);
  std::tm tm{};
  tm.tm_year = static_cast<int>((v >> 25) & 0x7F) + 80;
  // The form stores months from 1, while tm_mon counts from 0.
  tm.tm_mon = static_cast<int>((v >> 21) & 0x0F) - 1;
  tm.tm_mday = static_cast<int>((v >> 16) & 0x1F);
  tm.tm_hour = static_cast<int>((v >> 11) & 0x1F);
  tm.tm_min = static_cast<int>((v >> 5) & 0x3F);
  tm.tm_sec = static_cast<int>(v & 0x1F) * 2;
  // Letting mktime choose daylight saving keeps summer dates from reading an hour off.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

int32_t fileDosDateTime(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link reports its target's time.
  if (::stat(path.c_str(), &st) != 0) return -1;
  return toDosDateTime(st.st_mtime);
}

}  // namespace qb::backup
