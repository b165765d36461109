#pragma once
// File dates as the backup archive stores them: the MS-DOS date-time form, a
// 32-bit number with the local date in the high 16 bits (years from 1980 in
// bits 9-15, month in 5-8, day in 0-4) and the local time in the low 16 bits
// (hour in 11-15, minute in 5-10, seconds / 2 in 0-4).

#include <cstdint>
#include <ctime>
#include <string>

namespace qb::backup {

// The MS-DOS form of a time value in local time. Times before 1980 give
// 1980-01-01 00:00; times after 2107 give the last second of 2107.
int32_t toDosDateTime(std::time_t t);

// The time value of an MS-DOS date-time read as local time (daylight saving
// left to the C library). Out-of-range parts roll over as mktime does.
std::time_t fromDosDateTime(int32_t dos);

// The last-write time of a file in MS-DOS form, or -1 when the file is absent.
int32_t fileDosDateTime(const std::string& path);

}  // namespace qb::backup
