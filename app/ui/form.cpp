#include "ui/form.h"

namespace larkmend::ui {

void Form::add(FormField* field)
{
    m_fields.append(field);
    QObject::connect(field, &FormField::submitRequested, field, [submit = m_submit] {
        if (*submit)
            (*submit)();
    });
}

void Form::setSubmit(std::function<void()> submit)
{
    *m_submit = std::move(submit);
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
