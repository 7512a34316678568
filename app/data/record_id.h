#pragma once

#include <QtGlobal>

namespace larkmend::data {

// The id of a stored row of `Record`, as its own type, so that an id of one table is never taken for another's
// and a swapped (company, row) pair does not compile. Made only on purpose, from the number the row carries.
template<typename Record>
class Id {
public:
    constexpr explicit Id(qint64 value)
        : m_value(value)
    {
    }

    constexpr qint64 value() const { return m_value; }
    friend constexpr bool operator==(Id, Id) = default;

private:
    qint64 m_value;
};

// The company that scopes a read or a write. It converts from the plain number that every record and the session
// carry (so company-wide lists take a record's `companyId` as it is), but never from or to a row's Id.
class CompanyId {
public:
    constexpr CompanyId(qint64 value) // NOLINT(google-explicit-constructor): see above
        : m_value(value)
    {
    }
    constexpr qint64 value() const { return m_value; }
    friend constexpr bool operator==(CompanyId, CompanyId) = default;

private:
    qint64 m_value;
};

} // namespace larkmend::data
