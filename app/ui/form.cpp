/*
 * Routes Enter from the fields to the next field or to the submit action, and validates the fields
 * together.
 */
#include "ui/form.h"

namespace larkmend::ui {

void Form::add(FormField* field)
{
    m_shared->fields.append(field);
    // The field is the context object, so the connection ends with it; the lambda holds the shared
    // state and not the form.
    QObject::connect(field, &FormField::submitRequested, field,
                     [shared = m_shared, field] { enterPressedIn(*shared, field); });
}

void Form::setSubmit(std::function<void()> submit)
{
    m_shared->submit = std::move(submit);
}

void Form::setSubmitField(FormField* field)
{
    m_shared->submitField = field;
}

void Form::enterPressedIn(const Shared& shared, FormField* field)
{
    if (shared.submitField && field != shared.submitField) {
        // With A, B and C added and C as submit field, Enter in A starts at index 1 and focuses B,
        // or C while B is hidden. With no visible field left, the form submits.
        for (qsizetype next = shared.fields.indexOf(field) + 1; next < shared.fields.size(); ++next) {
            if (FormField* following = shared.fields.at(next); following && following->isVisible()) {
                following->focusInput();
                return;
            }
        }
    }
    if (shared.submit)
        shared.submit();
}

bool Form::validate()
{
    FormField* firstFailed = nullptr;
    for (const QPointer<FormField>& field : std::as_const(m_shared->fields)) {
        // validate() stands before the firstFailed test, so a failure does not short-circuit the
        // later fields' checks.
        if (field && !field->validate() && !firstFailed)
            firstFailed = field;
    }
    if (firstFailed)
        firstFailed->focusInput();
    return !firstFailed;
}

} // namespace larkmend::ui
