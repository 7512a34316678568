#pragma once

// The record types of the data store: plain values read from rows with fromRow and written with toRow.
#include "data/billing_records.h"
#include "data/company_records.h"
#include "data/date_time_text.h"
#include "data/inward_entry.h"
#include "data/json_text.h"
#include "data/stock_records.h"
