#pragma once

#include "data/billing_records.h"
#include "data/business_repository.h"
#include "data/data_change.h"
#include "data/paged_list_state.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

namespace larkmend::data {

// The quotations of the held company: every live quotation newest first, the quotation list screen's page and
// the quotation writes. The quotations a write changed are read again with the page. Emits changed() after a write and
// with the page's loads; the whole load notifies through BusinessDataState.
class QuotationsState : public QObject {
    Q_OBJECT
public:
    explicit QuotationsState(QObject* parent = nullptr);

    // -1 while no company is held.
    qint64 companyId() const { return m_companyId; }
    void setCompany(qint64 companyId) { m_companyId = companyId; }
    const QList<Quotation>& allQuotations() const { return m_allQuotations; }
    PagedListState<Quotation>& pagedQuotations() { return *m_page; }
    const PagedListState<Quotation>& pagedQuotations() const { return *m_page; }

    // Catches its own failure: one console line, the list kept. False when the company changed meanwhile.
    QCoro::Task<bool> load(qint64 companyId);

    // An add returns the new quotation's id.
    QCoro::Task<qint64> addQuotation(Quotation quotation, QList<QuotationItem> items);
    QCoro::Task<void> editQuotation(Quotation quotation, QList<QuotationItem> items);
    QCoro::Task<void> deleteQuotation(CompanyId companyId, Id<Quotation> quotationId);
    QCoro::Task<QList<QuotationItem>> getQuotationItems(CompanyId companyId, Id<Quotation> quotationId) const;
    // The summary cards' figures over the quotations the search finds (see BusinessRepository).
    QCoro::Task<QuotationSummary> summarize(CompanyId companyId, QString search) const;
    // Every number of the company that starts with the prefix, deleted quotations included (a new default
    // number must not repeat any of them).
    QCoro::Task<QStringList> quotationNumbers(CompanyId companyId, QString prefix) const;

signals:
    void changed();

private:
    // Reads again the quotations a write changed (this holder's own, or a bill save that billed one) and the page.
    QCoro::Task<void> followChange(DataChange change);

    qint64 m_companyId = -1;
    QList<Quotation> m_allQuotations;
    PagedListState<Quotation>* m_page;
};

} // namespace larkmend::data
