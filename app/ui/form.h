#pragma once

#include "ui/form_field.h"

#include <QList>
#include <QPointer>

namespace larkmend::ui {

// The fields that a form validates together. It does not own them; a field deleted meanwhile is skipped.
class Form {
public:
    void add(FormField* field);
    // Validates every field, so that each shows its own message, and focuses the first that failed. True when
    // all passed.
    bool validate();

private:
    QList<QPointer<FormField>> m_fields;
};

} // namespace larkmend::ui
