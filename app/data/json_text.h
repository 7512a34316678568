#pragma once

#include <QString>
#include <QStringList>

namespace larkmend::data {

// JSON texts of the stored columns are compact, keep their keys in the order written, write texts outside
// ASCII as they are and reals always with a fraction ("450.0"); see inward_entry.h for the repair job's
// forms.

// A list of texts: ["a","b"].
QString writeJsonList(const QStringList& texts);
// A JSON list of texts; anything else ("", not JSON, another shape, an element that is not a text) reads as
// the empty list.
QStringList readJsonList(const QString& text);

} // namespace larkmend::data
