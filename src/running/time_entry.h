#pragma once

#include <QString>

// The rules of the start and end time keypads: what a digit or the delete key makes of the entry, and which
// entries may be taken as a job time.
namespace TimeEntry {

// Entries grow as h, hh, hh:m, hh:mm; the colon comes by itself after the hours and a fifth digit is ignored.
QString PressDigit(const QString& entry, int digit);
// Drops the last character; the colon of "hh:" goes on its own, leaving hh.
QString PressDelete(const QString& entry);
// Only a whole "HH:MM" of 00:00 to 23:59 is a time the running screen may take: a shorter entry or hours or
// minutes out of range would later be written as the job's start time.
bool IsValidTime(const QString& entry);

}  // namespace TimeEntry
