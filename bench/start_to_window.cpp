// Start to window: how long a user waits from starting the program until its first window is painted, beside a bare
// Qt main window started the same way on the same machine. Each start is a new process, timed until it says its
// window is painted (LARKMEND_EXIT_AFTER_START), so its exit is not counted; the figure of five starts is their
// median. Run it under a display (`xvfb-run -a` on a build machine). --shop=DIR opens the shop in DIR (a copy: the
// program writes to it), else a new empty one.

#include "bench_timing.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <tuple>
#include <utility>

namespace {

const QByteArray kPaintedLine = QByteArrayLiteral("window painted");
const QString kBareWindowArgument = QStringLiteral("--bare-window");

// The bare window: a main window of the program's size that says so once its first frame is painted, then ends.
class BareWindow : public QMainWindow {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QMainWindow::paintEvent(event);
        if (std::exchange(m_painted, true))
            return;
        QTimer::singleShot(0, this, [this] {
            std::printf("%s\n", kPaintedLine.constData());
            std::fflush(stdout);
            close();
        });
    }

private:
    bool m_painted = false;
};

int showBareWindow(int argc, char** argv)
{
    QApplication application(argc, argv);
    BareWindow window;
    window.resize(1200, 680);
    window.show();
    return QApplication::exec();
}

// The milliseconds from starting `program` until it says its window is painted; a failed start ends the benchmark.
void startToWindow(benchmark::State& state, const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment)
{
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const auto start = std::chrono::steady_clock::now();
        process.start(program, arguments);
        QByteArray output;
        while (!output.contains(kPaintedLine) && process.waitForReadyRead(60000))
            output += process.readAllStandardOutput();
        const double milliseconds = larkmend::bench::millisecondsSince(start);
        process.waitForFinished(60000);
        if (!output.contains(kPaintedLine)) {
            state.SkipWithError("the program ended without painting its window");
            return;
        }
        state.SetIterationTime(milliseconds / 1000);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == kBareWindowArgument)
        return showBareWindow(argc, argv);

    benchmark::Initialize(&argc, argv);
    QString shop;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QStringLiteral("--shop=")))
            shop = QDir(argument.mid(7)).absolutePath();
    }
    // The program's settings stay out of the user's own: one home for every start, so each start after the first
    // finds the settings and the shop as a daily start does.
    const QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LARKMEND_EXIT_AFTER_START"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("LARKMEND_DRIVE_ROOTS"), shop.isEmpty() ? home.path() : shop);

    const QString self = QString::fromLocal8Bit(argv[0]);
    for (const auto& [name, program, arguments] :
         {std::tuple{"larkmend", QStringLiteral(LARKMEND_BINARY), QStringList()},
          std::tuple{"bare_qt_window", self, QStringList{kBareWindowArgument}}}) {
        larkmend::bench::registerTimed(name, startToWindow, 1, program, arguments, environment)
            ->Repetitions(5)
            ->ReportAggregatesOnly();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
