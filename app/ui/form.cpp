#include "ui/form.h"

namespace larkmend::ui {

void Form::add(FormField* field)
{
    m_fields.append(field);
}

bool Form::validate()
{
    FormField* firstFailed = nullptr;
    for (const QPointer<FormField>& field : std::as_const(m_fields)) {
        if (field && !field->validate() && !firstFailed)
            firstFailed = field;
    }
    if (firstFailed)
        firstFailed->focusInput();
    return !firstFailed;
}

} // namespace larkmend::ui
