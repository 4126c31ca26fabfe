// Date (UTC only: creation, Date.parse of ISO texts, Date.UTC, Date.now and
// toISOString; every other method is an unimplemented member) and RegExp,
// which exists only as unimplemented members.
#pragma once

#include <string>

class QVObjectBase;

void JS_InitDate(QVObjectBase* global);
void JS_InitRegExp(QVObjectBase* global);

/// Time arithmetic in milliseconds since 1970-01-01T00:00:00 UTC.
double JS_MakeTime(double hour, double min, double sec, double ms);
double JS_MakeDay(double year, double month, double date);
double JS_MakeDate(double day, double time);
double JS_TimeClip(double time);
/// Year of a time; closed-form, so any finite time answers at once.
double JS_YearFromTime(double t);
/// Date.parse of a text: NaN unless it starts with a four-digit year.
double JS_DateParse(const char* text);
/// "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ"; false for NaN and years outside
/// 0 to 9999.
bool JS_DateToIsoText(double t, std::string* out);
