#pragma once

#include "platform/console.h"
#include "ui/write_outcome.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace larkmend::ui {

// The figures a list screen's summary cards show over what its search finds. They are read again (one query)
// only when the fingerprint of what they depend on changed since the last read asked for; a read that a newer one
// overtook is dropped, and a failed read writes one console line (`failureLine` and the reason) and keeps the
// figures shown. Once a read is kept the screen is told through `shown`, with the figures it replaced.
template<typename Figures>
class ListFigures : public QObject {
public:
    using Reader = std::function<QCoro::Task<Figures>()>;
    using Shown = std::function<void(const Figures& before)>;

    ListFigures(QString failureLine, Shown shown, QObject* parent)
        : QObject(parent)
        , m_failureLine(std::move(failureLine))
        , m_shown(std::move(shown))
    {
    }

    const Figures& figures() const { return m_figures; }
    // Whether the figures kept were read for the newest fingerprint asked for.
    bool isCurrent() const { return m_keptFor && *m_keptFor == m_askedFor; }

    // Starts `read` (not awaited) when `fingerprint` is not the one asked for last.
    void readFor(size_t fingerprint, Reader read)
    {
        if (m_askedFor == fingerprint)
            return;
        m_askedFor = fingerprint;
        readNow(std::move(read), fingerprint, ++m_generation);
    }

private:
    QCoro::Task<void> readNow(Reader read, size_t fingerprint, quint64 ticket)
    {
        QPointer<QObject> self(this);
        const QString failureLine = m_failureLine;
        Figures figures;
        try {
            auto reading = read();
            figures = co_await reading;
        } catch (...) {
            platform::consoleLine(failureLine + failureReason(std::current_exception()));
            co_return;
        }
        if (!self || ticket != m_generation)
            co_return;
        const Figures before = std::exchange(m_figures, std::move(figures));
        m_keptFor = fingerprint;
        m_shown(before);
    }

    QString m_failureLine;
    Shown m_shown;
    Figures m_figures;
    std::optional<size_t> m_askedFor;
    std::optional<size_t> m_keptFor;
    quint64 m_generation = 0;
};

} // namespace larkmend::ui
