#pragma once

#include "data/company_records.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace larkmend::reports {

class ExportProgress;

// What a report's PDF shows: the company's page header, the title, the moment it was made and the table.
struct ReportDocument {
    data::Company company;
    QString title;
    QStringList headers;
    QList<QStringList> rows;
    QDateTime generatedAt;
};

// Tables of up to this many columns fit upright A4 pages; wider ones are printed on landscape pages.
inline constexpr int kPortraitColumnLimit = 6;

// "14 Dec 2026, 03:05 PM": the moment as the report's first page states it.
QString reportGeneratedText(const QDateTime& moment);

// The report as a PDF of A4 pages: every page has the company's header and the footer with "Page n of m", the
// first page the "Report Generated" line, and the table continues from page to page under its header row. Lays
// out on the calling thread (a worker); counts each row done on the progress.
QByteArray reportPdf(const ReportDocument& report, ExportProgress& progress);

} // namespace larkmend::reports
