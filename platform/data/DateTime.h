#pragma once
// Date-times as the system stores them: a day count from 30 December 1899 whose
// fraction is the time of day. 0 is "no date". Negative values are dates before
// 1899-12-30; their fraction still counts forward from midnight (the platform's
// rule: -1.25 is 29/12/1899 06:00). Decoding rounds the value to milliseconds
// first, so a hair before midnight is 00:00 of the next day; a value that is not
// finite or lies beyond the year 9999 raises EConvertError.
#include <QDate>
#include <QDateTime>
#include <QTime>

using TDateTime = double;

// Conversions to and from Qt types. A null QDate converts to 0 and back.
TDateTime FromQDate(const QDate& d);
TDateTime FromQDateTime(const QDateTime& dt);
QDate ToQDate(TDateTime t);
QDateTime ToQDateTime(TDateTime t);
QTime ToQTime(TDateTime t);

// Encoding and decoding. The Encode forms throw EConvertError on invalid parts;
// the Try forms return false.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
void DecodeDate(TDateTime t, int& year, int& month, int& day);
void DecodeTime(TDateTime t, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime t, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);

// Parts and arithmetic.
TDateTime DateOf(TDateTime t);
TDateTime TimeOf(TDateTime t);
int YearOf(TDateTime t);
int MonthOf(TDateTime t);
int DayOf(TDateTime t);
int DayOfWeek(TDateTime t);  // 1 = Sunday ... 7 = Saturday
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
TDateTime IncDay(TDateTime t, int days = 1);  // keeps the time of day, also across the epoch
// The day is clamped to the target month's last day; the time of day is kept;
// EConvertError when the year leaves 1..9999.
TDateTime IncMonth(TDateTime t, int months = 1);
TDateTime IncYear(TDateTime t, int years = 1);
TDateTime StartOfTheMonth(TDateTime t);
TDateTime EndOfTheMonth(TDateTime t);  // last day, 23:59:59.999
int DaysBetween(TDateTime a, TDateTime b);  // whole days between the two moments

// The clock. Now() and Date() read the process clock, which tests can replace.
TDateTime Now();
TDateTime Date();
using ClockSource = TDateTime (*)();
void SetClockSource(ClockSource source);  // nullptr restores the system clock
