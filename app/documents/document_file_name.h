#pragma once

#include <QString>

namespace larkmend::billing {

// The file name as Windows accepts it: every character it refuses (\ / : * ? " < > | and control characters)
// becomes "_", and trailing dots and spaces are trimmed ("Invoice_INV/2025/7.pdf" gives
// "Invoice_INV_2025_7.pdf").
QString safeDocumentFileName(const QString& fileName);

} // namespace larkmend::billing
