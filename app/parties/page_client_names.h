#pragma once

#include "data/data_change.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace larkmend::jobs {

// The names of the clients a list page shows (the clients of its rows), read in one query for the ids of a page
// that were not read yet, and again after a write to them: a list names its clients without reading every client
// of the company. Emits changed() when names have come.
class PageClientNames : public QObject {
    Q_OBJECT
public:
    explicit PageClientNames(QObject* parent = nullptr);

    // Reads the live clients of the company among these ids that were not read yet (not awaited); a new company
    // drops those held.
    void showPage(data::CompanyId companyId, const QList<qint64>& clientIds);
    // The live client's name; `unknown` for an id of no live client, empty while it is first being read.
    QString name(qint64 clientId, const QString& unknown) const;

signals:
    void changed();

private:
    QCoro::Task<void> read(data::CompanyId companyId, QList<qint64> clientIds);
    QCoro::Task<void> followChange(data::DataChange change);

    qint64 m_companyId = -1;
    QHash<qint64, QString> m_names;
    // The ids read or being read, live or not, and of those the ids being read.
    QSet<qint64> m_asked;
    QSet<qint64> m_reading;
};

} // namespace larkmend::jobs
