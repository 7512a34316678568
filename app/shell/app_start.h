#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace larkmend::shell {

// The application's start: serves only a web view's title bar when asked to, else prepares the theme, the
// job-images folder and the main window, then builds the root of the user interface inside `surface` and
// reports the first frame.
QCoro::Task<void> startApplication(QStringList arguments, QPointer<QWidget> surface,
                                   std::function<void()> firstFrameReady);

// Makes sure the job-images folder exists on the first drive where it can; silent when none can hold it.
QCoro::Task<void> createImagesFolder();

// The main window's title while no company is open.
QString welcomeWindowTitle();

} // namespace larkmend::shell
