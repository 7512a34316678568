/*
 * Builds a search box that reports its text once typing has paused: user edits start one
 * single-shot timer, and its timeout emits the signal.
 */
#include "ui/search_field.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QTimer>

namespace larkmend::ui {

SearchField::SearchField(const QString& hint, QWidget* parent, std::chrono::milliseconds delay)
    : QLineEdit(parent)
    , m_settle(new QTimer(this))
{
    setObjectName(QStringLiteral("searchField"));
    setPlaceholderText(hint);
    setClearButtonEnabled(true);
    addAction(glyphIcon(Glyph::Search, Theme::mutedText), QLineEdit::LeadingPosition);

    m_settle->setSingleShot(true);
    m_settle->setInterval(delay);
    // Each edit restarts the wait; the clear button counts as an edit.
    connect(this, &QLineEdit::textEdited, m_settle, qOverload<>(&QTimer::start));
    // The text is read as the wait ends, so edits made during it are included.
    connect(m_settle, &QTimer::timeout, this, [this] { emit searchChanged(text()); });
}

} // namespace larkmend::ui
