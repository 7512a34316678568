#pragma once

#include <QCoroTask>
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;

namespace larkmend::data {
class BusinessDataState;
}

namespace larkmend::inventory {

// The upkeep of the product categories or of the locations: the live entries with a delete button each, and a
// field whose Enter adds the name typed. The list follows the business data as it reloads.
class MasterListDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Categories, Locations };

    MasterListDialog(Kind kind, data::BusinessDataState& businessData, QWidget* parent = nullptr);

    QLineEdit* entryField() const { return m_entry; }

private:
    void refresh();
    QCoro::Task<void> add();
    QCoro::Task<void> remove(qint64 id, QString name);

    Kind m_kind;
    data::BusinessDataState& m_businessData;
    QListWidget* m_list;
    QLabel* m_empty;
    QLineEdit* m_entry;
};

} // namespace larkmend::inventory
