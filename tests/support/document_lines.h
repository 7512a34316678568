#pragma once

#include "data/stock_records.h"

#include <QString>

namespace larkmend::test {

// A product as a document names it: its id, name and HSN code.
inline data::Product namedProduct(qint64 id, const QString& name, const QString& hsn = {})
{
    data::Product result;
    result.id = id;
    result.name = name;
    result.hsnCode = hsn;
    return result;
}

// A line of a bill or a quotation (`Item`): the product, how many, at what price, its serial and GST rate.
template<typename Item>
Item documentLine(qint64 productId, qint64 quantity, double price, const QString& serial = {}, double gst = 0)
{
    Item result;
    result.productId = productId;
    result.quantity = quantity;
    result.unitPrice = price;
    result.serialNo = serial;
    result.gstPercentage = gst;
    return result;
}

} // namespace larkmend::test
