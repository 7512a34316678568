/*
 * Looks up the GST code of a state by its name and tests whether two parties are in the same
 * state. The two functions are independent: the test compares the names themselves and never
 * consults the table.
 */
#include "documents/pdf_document_service.h"

namespace larkmend::billing {

namespace {

// Codes are kept as text because the leading zero belongs to them, as in "01".
struct StateCode {
    const char* name;
    const char* code;
};

// The GST state codes; 25 and 28 belong to no state of today.
constexpr StateCode kStateCodes[] = {
    {"Jammu and Kashmir", "01"},
    {"Himachal Pradesh", "02"},
    {"Punjab", "03"},
    {"Chandigarh", "04"},
    {"Uttarakhand", "05"},
    {"Haryana", "06"},
    {"Delhi", "07"},
    {"Rajasthan", "08"},
    {"Uttar Pradesh", "09"},
    {"Bihar", "10"},
    {"Sikkim", "11"},
    {"Arunachal Pradesh", "12"},
    {"Nagaland", "13"},
    {"Manipur", "14"},
    {"Mizoram", "15"},
    {"Tripura", "16"},
    {"Meghalaya", "17"},
    {"Assam", "18"},
    {"West Bengal", "19"},
    {"Jharkhand", "20"},
    {"Odisha", "21"},
    {"Chhattisgarh", "22"},
    {"Madhya Pradesh", "23"},
    {"Gujarat", "24"},
    {"Dadra and Nagar Haveli and Daman and Diu", "26"},
    {"Maharashtra", "27"},
    {"Karnataka", "29"},
    {"Goa", "30"},
    {"Lakshadweep", "31"},
    {"Kerala", "32"},
    {"Tamil Nadu", "33"},
    {"Puducherry", "34"},
    {"Andaman and Nicobar Islands", "35"},
    {"Telangana", "36"},
    {"Andhra Pradesh", "37"},
    {"Ladakh", "38"},
};

} // namespace

QString PdfDocumentService::gstStateCode(const QString& state)
{
    const QString name = state.trimmed();
    if (name.isEmpty())
        return {};
    // The exact pass comes first as the cheaper comparison; the second pass accepts any letter
    // case, so " kerala" still yields "32". A name in neither pass, such as an abbreviation, gives
    // an empty code.
    for (const StateCode& entry : kStateCodes)
        if (name == QLatin1String(entry.name))
            return QString::fromLatin1(entry.code);
    for (const StateCode& entry : kStateCodes)
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.code);
    return {};
}

bool PdfDocumentService::isIntraStateSupply(const QString& sellerState, const QString& buyerState)
{
    // With a state missing, the answer is true, which makes gstBreakdown charge CGST and SGST
    // instead of IGST.
    if (sellerState.isEmpty() || buyerState.isEmpty())
        return true;
    return sellerState.trimmed().compare(buyerState.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace larkmend::billing
