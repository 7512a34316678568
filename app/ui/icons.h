#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace larkmend::ui {

// The glyphs of the application's icon font (Material Icons, copied into the data folder), by code point.
enum class Glyph : char16_t {
    AccountBalance = 0xe84f,
    AdminPanel = 0xef3d,
    Backup = 0xe864,
    Business = 0xe0af,
    Dashboard = 0xe871,
    Delete = 0xe872,
    Description = 0xe873,
    Edit = 0xe3c9,
    ExpandLess = 0xe5ce,
    ExpandMore = 0xe5cf,
    Handyman = 0xf10b,
    Insights = 0xf092,
    Inventory = 0xe1a1,
    Label = 0xe892,
    LabelOutline = 0xe893,
    LocalShipping = 0xe558,
    Lock = 0xe897,
    Logout = 0xe9ba,
    Menu = 0xe5d2,
    MoveToInbox = 0xe168,
    People = 0xe7fb,
    PeopleOutline = 0xe7fc,
    Payments = 0xef63,
    Person = 0xe7fd,
    PieChart = 0xe6c4,
    PieChartOutline = 0xf044,
    Print = 0xe8ad,
    Refresh = 0xe5d5,
    ReceiptLong = 0xef6e,
    RequestQuote = 0xf1b6,
    ReturnIn = 0xe861,
    ReturnOut = 0xe860,
    Settings = 0xe8b8,
    SettingsApplications = 0xe8b9,
    Share = 0xe80d,
    ShoppingCart = 0xe8cc,
    SwapHoriz = 0xe8d4,
    Sync = 0xe627,
    Tune = 0xe429,
    Visibility = 0xe8f4,
    Wallet = 0xe850,
};

// Draws the glyph centred in the rectangle, as large as the rectangle's smaller side.
void drawGlyph(QPainter& painter, const QRectF& rect, Glyph glyph, const QColor& color);

// The glyph in the colour as an icon, drawn sharp at whatever size it is asked for; grey when disabled.
QIcon glyphIcon(Glyph glyph, const QColor& color);

} // namespace larkmend::ui
