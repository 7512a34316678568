#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace larkmend::shell {

struct WelcomeTexts {
    // The welcome panel's lines.
    QString headline;
    QString blurb;
    // The form's heading.
    QString title;
    QString subtitle;
};

// The frame of the login and of the company registration: on a wide window a welcome panel with the brand
// beside the form, on a narrow one the brand above it. The form, at most 450 pixels wide, has a title, a
// subtitle and a red box for an error text; the screen adds its inputs under them.
class WelcomeFrame : public QWidget {
    Q_OBJECT
public:
    WelcomeFrame(const WelcomeTexts& texts, QWidget* parent = nullptr);

    QVBoxLayout* formLayout() const { return m_formLayout; }
    // Shows the text in the error box; an empty text hides the box.
    void setErrorText(const QString& text);
    QString errorText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_panel;
    QWidget* m_narrowBrand;
    QLabel* m_error;
    QVBoxLayout* m_formLayout;
};

} // namespace larkmend::shell
