#pragma once

#include "platform/sqlite/row.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace larkmend::shell {
class PcSettings;
}

namespace larkmend::jobs {

// A text of a job in its row-map form; none when the key is absent or holds no value.
std::optional<QString> jobMapText(const sqlite::Row& job, const QString& key);

// Builds a job document under the progress dialog and, while the screen is still shown, offers it through the
// output dialog under the file name and title. A failed build closes the progress dialog and reaches the caller.
QCoro::Task<void> offerJobDocument(QWidget* screen, const shell::PcSettings& pcSettings,
                                   std::function<QCoro::Task<QByteArray>()> build, QString fileName, QString title);

} // namespace larkmend::jobs
