#include "ui/list_page.h"

#include "ui/record_list_view.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace larkmend::ui {

QHBoxLayout* listPageHeader(const QString& title, const QString& subtitle, const QList<QWidget*>& buttons,
                            QWidget* parent)
{
    auto* heading = new QLabel(title, parent);
    heading->setObjectName(QStringLiteral("title"));
    heading->setFont(boldFont(heading->font(), 1.6));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(heading);
    if (!subtitle.isEmpty()) {
        auto* line = new QLabel(subtitle, parent);
        line->setWordWrap(true);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Theme::mutedText)));
        titles->addWidget(line);
    }
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addLayout(titles, 1);
    for (QWidget* button : buttons)
        header->addWidget(button, 0, Qt::AlignTop);
    return header;
}

void layOutListPage(QWidget* screen, QLayout* header, const QList<QWidget*>& between, RecordListView* list)
{
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addLayout(header);
    for (QWidget* widget : between)
        layout->addWidget(widget);
    layout->addWidget(list, 1);
}

void setListColumns(QTableView* table, const QList<int>& widths, int stretched)
{
    table->verticalHeader()->setDefaultSectionSize(44);
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(stretched, QHeaderView::Stretch);
    for (int column = 0; column < widths.size(); ++column)
        if (column != stretched)
            table->setColumnWidth(column, widths.at(column));
}

} // namespace larkmend::ui
