#pragma once

#include "ui/form_field.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

namespace larkmend::ui {

// The fields that a form validates together. It does not own them; a field deleted meanwhile is skipped.
// Return or Enter in any of its fields submits the form, as its button does; or, once a submit field is set,
// Return or Enter moves to the next field in the order they were added and only the submit field submits.
class Form {
public:
    void add(FormField* field);
    // What submitting the form does; usually the same as its button's click.
    void setSubmit(std::function<void()> submit);
    void setSubmitField(FormField* field);
    // Validates every field, so that each shows its own message, and focuses the first that failed. True when
    // all passed.
    bool validate();

private:
    struct Shared {
        QList<QPointer<FormField>> fields;
        QPointer<FormField> submitField;
        std::function<void()> submit;
    };
    static void enterPressedIn(const Shared& shared, FormField* field);

    // Shared with the fields' connections, which may outlive this object.
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

} // namespace larkmend::ui
