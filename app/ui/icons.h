#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;
class QToolButton;
class QWidget;

namespace larkmend::ui {

// The glyphs of the application's icon font (Material Icons, copied into the data folder), by code point.
enum class Glyph : char16_t {
    AccountBalance = 0xe84f,
    Add = 0xe145,
    AddAPhoto = 0xe439,
    AdminPanel = 0xef3d,
    ArrowBack = 0xe5c4,
    Backup = 0xe864,
    BrokenImage = 0xe3ad,
    Business = 0xe0af,
    CalendarToday = 0xe935,
    CheckCircle = 0xe86c,
    ChevronLeft = 0xe5cb,
    ChevronRight = 0xe5cc,
    Close = 0xe5cd,
    CloudDownload = 0xe2c0,
    CloudSync = 0xeb5a,
    CloudUpload = 0xe2c3,
    Computer = 0xe30a,
    Dashboard = 0xe871,
    Delete = 0xe872,
    Description = 0xe873,
    Download = 0xf090,
    Edit = 0xe3c9,
    Email = 0xe0be,
    ErrorOutline = 0xe001,
    ExpandLess = 0xe5ce,
    ExpandMore = 0xe5cf,
    Handyman = 0xf10b,
    Image = 0xe3f4,
    Insights = 0xf092,
    Inventory = 0xe1a1,
    Label = 0xe892,
    LabelOutline = 0xe893,
    LocalShipping = 0xe558,
    Lock = 0xe897,
    Logout = 0xe9ba,
    Menu = 0xe5d2,
    MenuBook = 0xea19,
    MoveToInbox = 0xe168,
    Payments = 0xef63,
    People = 0xe7fb,
    PeopleOutline = 0xe7fc,
    Person = 0xe7fd,
    Phone = 0xe0cd,
    PhotoCamera = 0xe412,
    PictureAsPdf = 0xe415,
    PieChart = 0xe6c4,
    PieChartOutline = 0xf044,
    Place = 0xe55f,
    Print = 0xe8ad,
    ReceiptLong = 0xef6e,
    Refresh = 0xe5d5,
    Remove = 0xe15b,
    RequestQuote = 0xf1b6,
    ReturnIn = 0xe861,
    ReturnOut = 0xe860,
    Save = 0xe161,
    Search = 0xe8b6,
    Settings = 0xe8b8,
    SettingsApplications = 0xe8b9,
    Share = 0xe80d,
    ShoppingCart = 0xe8cc,
    Store = 0xe8d1,
    SwapHoriz = 0xe8d4,
    SystemUpdate = 0xe62a,
    Sync = 0xe627,
    Tune = 0xe429,
    UploadFile = 0xe9fc,
    Videocam = 0xe04b,
    VideocamOff = 0xe04c,
    Visibility = 0xe8f4,
    VpnKey = 0xe0da,
    Wallet = 0xe850,
    Warning = 0xe002,
};

// Draws the glyph centred in the rectangle, as large as the rectangle's smaller side.
void drawGlyph(QPainter& painter, const QRectF& rect, Glyph glyph, const QColor& color);

// The glyph in the colour as an icon, drawn sharp at whatever size it is asked for; grey when disabled.
QIcon glyphIcon(Glyph glyph, const QColor& color);

// A flat button that shows only the glyph (20 px), with its tooltip: the row actions of lists and cards.
QToolButton* glyphButton(Glyph glyph, const QColor& color, const QString& toolTip, QWidget* parent = nullptr);

} // namespace larkmend::ui
