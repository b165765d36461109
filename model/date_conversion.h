#pragma once
// Conversions between dbDateTime and the user interface's date-time value: a
// real count of days since 1899-12-30 with the time of day as fraction (0 is
// the user interface's empty date).
//
// toDbDateTime drops milliseconds and builds the local time from the parts
// with the year rule of dbDateTime (a year of 1900 or earlier counts from 1900,
// so the empty date 1899-12-30 and every date up to 1900 give -1, never a
// wrapped value). toTDateTime gives 0 for a value without a date.

#include <string>

#include "engine286/date_time.h"

double toTDateTime(const dbDateTime& value);
dbDateTime toDbDateTime(double dateTime);

// Calendar date of the user interface's date-time (days since 1899-12-30).
double encodeDate(int year, int month, int day);
double encodeTime(int hour, int minute, int second, int millisecond);
void decodeDateTime(double dateTime, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& millisecond);

// The date part of a value in the user's short date format, as a text of its
// own. The format comes from the installed formatter (default yyyy/MM/dd).
std::string formatDbDate(const dbDateTime& value);
using dbShortDateFormatter = std::string (*)(int year, int month, int day);
void setShortDateFormatter(dbShortDateFormatter formatter);  // null restores the default
