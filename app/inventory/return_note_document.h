#pragma once

#include "data/company_records.h"
#include "platform/pdf/pdf_document.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace larkmend::inventory {

// One amount line under a note's items: a label and its value.
struct NoteAmount {
    QString label;
    QString value;
};

using NoteRow = std::array<QString, 7>;

// What a return's note prints: the debit note of a purchase return and the credit note of a sales return share
// this layout (the company's header, the party and the note's number, the items table, the amounts, the remarks,
// terms and signature) and differ in their words, colours and column shapes.
struct ReturnNote {
    data::Company company;
    QString title;        // in the header: "DEBIT NOTE"
    QString documentName; // the PDF's own title
    QString partyHeading; // "Vendor Details:"
    QString partyName;
    QStringList partyLines; // under the name, 10 points
    QString partyBoldLine;  // a bold line among them (the GSTIN), none when empty
    QString partyTrailLine; // after the bold line (the state), none when empty
    QString numberLine;     // "Debit Note No: DN-0007"
    QString dateLine;       // "Date: 05 Mar 2026"
    QStringList references; // grey, 10 points
    QColor accent;          // the table's header fill and the final amount's colour
    std::array<qreal, 7> columnShares{};
    std::array<Qt::Alignment, 7> alignments{};
    qreal minRowHeight = 0;
    std::vector<NoteRow> rows;
    bool boxedAmounts = false; // the amounts in a box joined to the table, else free at the right
    QList<NoteAmount> amounts;
    NoteAmount finalAmount;
    qreal finalSize = 13;
    std::optional<QString> amountInWords;
    QColor wordsFill;
    QString remarks;
    QString terms;
};

// The items table's header.
inline const NoteRow kNoteHeaders{
    QStringLiteral("S.No"),        QStringLiteral("Product"),      QStringLiteral("HSN"),       QStringLiteral("Qty"),
    QStringLiteral("Refund/Unit"), QStringLiteral("GST Reversed"), QStringLiteral("Line Total")};

// The note on A4 pages with the company's header and footer on each; the items continue over further pages
// with their header repeated.
std::vector<platform::pdf::PageFlow> returnNoteDocument(const ReturnNote& note);

// The note's PDF, laid out and written on a worker thread.
QCoro::Task<QByteArray> buildReturnNotePdf(ReturnNote note);

} // namespace larkmend::inventory
