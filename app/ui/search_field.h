#pragma once

#include <QLineEdit>
#include <QString>

#include <chrono>

class QTimer;

namespace larkmend::ui {

// The search box of a list screen: a line edit with a search icon and a clear button that says what to search
// for once the user has stopped typing, so quick typing reloads the list once rather than once a keystroke.
// Only the user's edits count: setText (a screen restoring the holder's search text) searches nothing.
class SearchField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDelay{250};

    explicit SearchField(const QString& hint, QWidget* parent = nullptr,
                         std::chrono::milliseconds delay = defaultDelay);

signals:
    // The text as it stands (untrimmed), `delay` after the last edit.
    void searchChanged(const QString& text);

private:
    QTimer* m_settle;
};

} // namespace larkmend::ui
