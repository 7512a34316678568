#pragma once

#include "ui/summary_cards.h"

#include <QStringList>

namespace larkmend::test {

// The values of the first `count` summary cards, in order.
inline QStringList cardValues(const ui::SummaryCards* cards, int count)
{
    QStringList values;
    for (int card = 0; card < count; ++card)
        values << cards->value(card);
    return values;
}

} // namespace larkmend::test
