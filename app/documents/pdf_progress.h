#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QString>

#include <type_traits>

class QLabel;
class QPushButton;

namespace larkmend::billing {

// The modal dialog shown while a document is built ("Generating PDF..." unless another text is given). Neither
// Escape nor the window's close button closes it: only the handle that opened it does (finish()).
class PdfProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit PdfProgressDialog(QWidget* parent, const QString& text = QStringLiteral("Generating PDF..."));

    // Closes the dialog and deletes it once control is back in the event loop.
    void finish();

    // A line under the text that says how far the work has come; none until it is set.
    void setProgressText(const QString& text);
    // Shows "Cancel" for work that may take long; pressing it emits cancelRequested. The dialog stays open until
    // the one who listens closes it.
    void offerCancel();

    void reject() override;

signals:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_progress;
    QPushButton* m_cancel;
    bool m_finishing = false;
};

// Opens the progress dialog over the context for as long as the handle lives. The dialog is closed through this
// handle, never as "whatever dialog is on top": another dialog may have opened over it meanwhile. A context that
// goes away takes its dialog with it.
class PdfProgress {
public:
    explicit PdfProgress(QWidget* context, const QString& text = QStringLiteral("Generating PDF..."));
    ~PdfProgress();
    PdfProgress(const PdfProgress&) = delete;
    PdfProgress& operator=(const PdfProgress&) = delete;

    // The dialog while it is open, for a caller that shows progress in it; null once it has gone.
    PdfProgressDialog* dialog() const { return m_dialog; }

private:
    QPointer<PdfProgressDialog> m_dialog;
};

// Runs the builder (a callable without arguments that returns a QCoro::Task of the document) while the progress
// dialog is shown over the context, and yields the builder's value. A builder that throws closes the dialog too,
// and its exception reaches the caller unchanged.
template<typename Builder>
auto runWithPdfProgress(QWidget* context, Builder builder) -> std::invoke_result_t<Builder&>
{
    const PdfProgress progress(context);
    auto building = builder();
    auto value = co_await building;
    co_return value;
}

} // namespace larkmend::billing
