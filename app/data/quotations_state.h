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

// The quotations of the held company as the screens read them: the quotation list screen's page, and what a
// screen asks for (the open ones, every live one, one by its id), read when asked; no list of every quotation is
// kept. After a write of quotations the page is read again and the generation moves, so that a screen knows to
// read again what it computed over them. Emits changed() after a write and with the page's loads.
class QuotationsState : public QObject {
    Q_OBJECT
public:
    explicit QuotationsState(QObject* parent = nullptr);

    // -1 while no company is held.
    qint64 companyId() const { return m_companyId; }
    void setCompany(qint64 companyId) { m_companyId = companyId; }
    PagedListState<Quotation>& pagedQuotations() { return *m_page; }
    const PagedListState<Quotation>& pagedQuotations() const { return *m_page; }
    // Moves with every write of the held company's quotations and every reload of them.
    quint64 generation() const { return m_generation; }

    // The page read again where the screen left it, the company's quotations taken as changed behind the holder's
    // back.
    QCoro::Task<void> reload(qint64 companyId);

    // An add returns the new quotation's id.
    QCoro::Task<qint64> addQuotation(Quotation quotation, QList<QuotationItem> items);
    QCoro::Task<void> editQuotation(Quotation quotation, QList<QuotationItem> items);
    QCoro::Task<void> deleteQuotation(CompanyId companyId, Id<Quotation> quotationId);
    QCoro::Task<QList<QuotationItem>> getQuotationItems(CompanyId companyId, Id<Quotation> quotationId) const;
    // The company's live quotations newest first, those not billed yet, and one by its id (none when it is deleted
    // or not the company's).
    QCoro::Task<QList<Quotation>> getQuotations(CompanyId companyId) const;
    QCoro::Task<QList<Quotation>> getOpenQuotations(CompanyId companyId) const;
    QCoro::Task<std::optional<Quotation>> getLiveQuotation(CompanyId companyId, Id<Quotation> quotationId) const;
    // The summary cards' figures over the quotations the search finds (see BusinessRepository).
    QCoro::Task<QuotationSummary> summarize(CompanyId companyId, QString search) const;
    // Every number of the company that starts with the prefix, deleted quotations included (a new default
    // number must not repeat any of them).
    QCoro::Task<QStringList> quotationNumbers(CompanyId companyId, QString prefix) const;

signals:
    void changed();

private:
    // Reads again the page after a write of quotations (this holder's own, or a bill save that billed one).
    QCoro::Task<void> followChange(DataChange change);

    qint64 m_companyId = -1;
    quint64 m_generation = 0;
    PagedListState<Quotation>* m_page;
};

} // namespace larkmend::data
