#pragma once

#include "ui/form_field.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

namespace larkmend::ui {

// The fields that a form validates together. It does not own them; a field deleted meanwhile is skipped.
// Return or Enter in any of its fields submits the form, as its button does.
class Form {
public:
    void add(FormField* field);
    // What submitting the form does; usually the same as its button's click.
    void setSubmit(std::function<void()> submit);
    // Validates every field, so that each shows its own message, and focuses the first that failed. True when
    // all passed.
    bool validate();

private:
    QList<QPointer<FormField>> m_fields;
    // Shared with the fields' connections, which may outlive this object.
    std::shared_ptr<std::function<void()>> m_submit = std::make_shared<std::function<void()>>();
};

} // namespace larkmend::ui
