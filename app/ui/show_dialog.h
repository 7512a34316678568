#pragma once

#include <QCoroTask>

class QDialog;

namespace larkmend::ui {

// Opens the dialog (modal to its window, without a nested event loop) and resumes with its result
// (QDialog::Accepted, QDialog::Rejected or the code given to done()) once it has finished.
//
// The caller builds the dialog, usually with a parent; showDialog schedules its deletion once it has finished.
// A dialog that returns a value is read right after the await, before anything else is awaited. A dialog
// destroyed before it finishes (its parent went away) resumes the caller with QDialog::Rejected.
QCoro::Task<int> showDialog(QDialog* dialog);

} // namespace larkmend::ui
