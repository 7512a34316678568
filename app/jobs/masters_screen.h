#pragma once

#include "shell/app_scope.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QTabWidget;

namespace larkmend::jobs {

class MasterTab;

// The "Masters" page: the company's equipments, problems and categories, one tab each, added, renamed and
// deleted (hidden) here. The lists are BusinessDataState's; the page redraws whenever it notifies. Every write
// is awaited with the button that started it disabled, and the message bar says how it went.
class MastersScreen : public QWidget {
    Q_OBJECT
public:
    explicit MastersScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }

private:
    void refresh();

    data::BusinessDataState& m_business;
    QStackedWidget* m_body;
    QTabWidget* m_tabs;
    QList<MasterTab*> m_pages;
};

// Asks for a master's name in a small dialog (the title, the field's hint, its text at the start and the
// confirming button): the name without surrounding spaces, or none when the dialog was cancelled. A name of
// spaces only keeps the dialog open.
QCoro::Task<std::optional<QString>> askMasterName(QWidget* parent, QString title, QString hint, QString initial,
                                                  QString confirmLabel);

} // namespace larkmend::jobs
