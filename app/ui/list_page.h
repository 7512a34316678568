#pragma once

#include <QList>
#include <QString>

class QDateTime;
class QHBoxLayout;
class QLayout;
class QTableView;
class QWidget;

namespace larkmend::ui {

class RecordListView;

// The head of a list screen: its title (large and bold, named "title") over a muted line when `subtitle` is not
// empty, and the screen's buttons side by side at the top right.
QHBoxLayout* listPageHeader(const QString& title, const QString& subtitle, const QList<QWidget*>& buttons,
                            QWidget* parent);

// Lays a list screen out from top to bottom: the header, the widgets between it and the list (summary cards, the
// search), and the list taking the height that is left.
void layOutListPage(QWidget* screen, QLayout* header, const QList<QWidget*>& between, RecordListView* list);

// A list table of set column widths: rows 44 pixels high, each column as wide as `widths` says and the column
// `stretched` taking the width that is left (its entry in `widths` is not used); the others can still be dragged.
// When the table is too narrow for them all, the columns not `kept` (the money columns stay) give way, and long
// texts are elided. Where even that leaves the stretched column less than its least width, it gives way too, or,
// for a table that `scrollsSideways`, keeps that width while the table scrolls sideways.
void setListColumns(QTableView* table, const QList<int>& widths, int stretched, const QList<int>& kept = {},
                    bool scrollsSideways = false);

// A day as the lists and the editors show it: the moment's local date as "dd MMM yyyy" ("05 Mar 2026").
QString shownDay(const QDateTime& moment);

} // namespace larkmend::ui
