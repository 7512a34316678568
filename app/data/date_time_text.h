#pragma once

#include <QDateTime>
#include <QString>
#include <QTypeInfo>

#include <optional>

namespace larkmend::data {

// A moment as the data store keeps it. QDateTime stops at milliseconds, so the microseconds within the
// millisecond ride beside it: a text written with six fraction digits (by a peer or an older version) reads
// and writes back unchanged. `moment` is local time unless it was read from a text with a zone, then UTC.
struct DateTime {
    QDateTime moment;
    int microsecond = 0; // 0..999, on top of moment's milliseconds
};

// The stored text: YYYY-MM-DDTHH:MM:SS.mmm, three more digits when `microsecond` is not 0, then "Z" for a
// value that is not local time (written in UTC); a local value carries no zone. An unset (invalid) moment is
// refused with an AppError: records write their dates through here, so no record is stored without one.
QString dateTimeText(const DateTime& value);

// Reads a stored text leniently: a date alone is local midnight; "T" or a space before the time; seconds and
// the fraction (any number of digits, microseconds kept) are optional; "Z" or a numeric offset (+05:30,
// +0530, +05) gives a UTC value. Anything else is unreadable.
std::optional<DateTime> parseDateTimeText(const QString& text);

} // namespace larkmend::data

// A moment moves as its bytes do: a list of records grows and reorders without copying each date.
Q_DECLARE_TYPEINFO(larkmend::data::DateTime, Q_RELOCATABLE_TYPE);
