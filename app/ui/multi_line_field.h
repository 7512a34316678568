#pragma once

#include "ui/form_field.h"

class QPlainTextEdit;

namespace larkmend::ui {

// A text input of several lines in a form (an address, terms printed on documents); Tab moves on to the next
// field rather than typing a tab.
class MultiLineField : public FormField {
    Q_OBJECT
public:
    MultiLineField(const QString& label, int lines, QWidget* parent = nullptr);

    QString value() const override { return text(); }
    QString text() const;
    void setText(const QString& text);
    void setHint(const QString& hint);
    // Return moves on to the next field, as in a one-line field, instead of starting a new line.
    void setReturnMovesOn(bool movesOn) { m_returnMovesOn = movesOn; }

    QPlainTextEdit* textEdit() const { return m_edit; }

protected:
    // Return starts a new line here unless it moves on; it does not submit the form.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_edit;
    bool m_returnMovesOn = false;
};

} // namespace larkmend::ui
