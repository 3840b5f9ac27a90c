// How long the bank editor takes to open a self-made bank of 100,000 rows.
//
// Builds the main window offscreen over a temporary program folder, writes make.tm and
// make.da with 100,000 rows each, then opens the editor several times and prints the median
// and worst time of the open handler alone and of the open handler followed by the repaint
// of the window.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/tform1.h"
#include "drill/drill_state.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/sound.h"
#include "platform/web_link.h"
#include "tools/row_list_model.h"

namespace {

// Both files get exactly this many rows, and the check after the runs fails unless each list in
// the editor holds exactly this many.
constexpr int kRows = 100000;
// With 15 runs, summarize picks the median at sorted index 15 / 2 = 7, the true middle of the
// fifteen times.
constexpr int kRuns = 15;

// No dialog is expected; any error box is counted and ends the benchmark with a failure.
class QuietDialogs : public numora::Dialogs {
  public:
    // Every error box lands here, and main fails if the list is not empty after the runs.
    QStringList errors;
    void errorBox(const QString& text) override { errors << text; }
    // A message box is answered No and not counted as an error.
    numora::ModalResult messageDlg(const QString&, numora::MsgKind, int, numora::MsgButton,
                                   numora::MsgButton) override {
        return numora::ModalResult::No;
    }
    numora::ModalResult systemInfoYesNo(const QString&, const QString&) override {
        return numora::ModalResult::No;
    }
    // The input box returns its default text, as if the user accepted it unchanged.
    QString inputBox(const QString&, const QString&, const QString& defaultText) override {
        return defaultText;
    }
    // No file is ever chosen in the open and save dialogs.
    bool openFile(numora::OpenDialogState&) override { return false; }
    bool saveFile(numora::SaveDialogState&) override { return false; }
    numora::PupilDialogResult choosePupil(const numora::PupilDialogState&) override { return {}; }
};

class SilentSound : public numora::Sound {
  public:
    void open(const QString&) override {}
    void play() override {}
    void beep() override {}
};

class NoBrowser : public numora::UrlOpener {
  public:
    bool open(const QUrl&) override { return false; }
};

// Builds each file whole in memory and writes it in one call; for example, row 95 gives x = 10 + 5
// = 15, y = 2 + 1 = 3 and answer 95 + 15 × 3 = 140.
bool writeBank(const QString& dataDir) {
    QByteArray questions;
    QByteArray answers;
    const QByteArray times("\xA1\xC1");  // × in GBK
    for (int i = 0; i < kRows; ++i) {
        const int x = 10 + i % 90;
        const int y = 2 + (i / 90) % 8;
        questions += QByteArray::number(i % 1000) + '+' + QByteArray::number(x) + times +
                     QByteArray::number(y) + "=\r\n";
        answers += QByteArray::number(i % 1000 + x * y) + "\r\n";
    }
    QFile q(dataDir + QStringLiteral("/make.tm"));
    QFile a(dataDir + QStringLiteral("/make.da"));
    // The && chain stops at the first failure, so make.da is opened only once make.tm is fully
    // written, and a short write returns false.
    return q.open(QIODevice::WriteOnly) && q.write(questions) == questions.size() &&
           a.open(QIODevice::WriteOnly) && a.write(answers) == answers.size();
}

struct Figures {
    double median;
    double worst;
};

// Takes the times by value so sorting leaves the caller's vectors untouched; the worst is the last
// after sorting.
Figures summarize(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set only when none is given, so a caller can still choose another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    numora::installFontSubstitutions();

    QTemporaryDir dir;
    // Both data and job folders are created, and the bank is written into data.
    if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("data")) ||
        !QDir(dir.path()).mkpath(QStringLiteral("job")) ||
        !writeBank(dir.path() + QStringLiteral("/data"))) {
        std::fprintf(stderr, "cannot write the bank into a temporary folder\n");
        return 1;
    }

    QuietDialogs dialogs;
    SilentSound sound;
    NoBrowser urls;
    numora::TForm1Services services;
    services.dialogs = &dialogs;
    services.sound = &sound;
    services.urls = &urls;
    // Points into the temporary folder, beside the data and job folders made above.
    services.programFile = dir.path() + QStringLiteral("/Train");
    // A fixed date makes every run independent of the real clock.
    services.today = [] { return QDate(2003, 5, 12); };
    services.terminate = [] {};
    numora::TForm1 form(services);
    form.show();
    // Handles the pending show events so the first paint is not counted in the first run.
    QCoreApplication::processEvents();

    std::vector<double> openMs;
    std::vector<double> openAndPaintMs;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        form.guarded([&form] { form.FlatButton8Click(); });
        // The timer is not restarted between the two readings, so the second figure covers the
        // open handler and the repaint together.
        const qint64 opened = timer.nsecsElapsed();
        form.repaint();
        const qint64 painted = timer.nsecsElapsed();
        // Nanoseconds to milliseconds: 2,500,000 ns becomes 2.5 ms.
        openMs.push_back(opened / 1e6);
        openAndPaintMs.push_back(painted / 1e6);
        // Runs after both readings, so its cost counts in neither figure.
        form.guarded([&form] { form.FlatButton17Click(); });
    }

    // Checked once after all runs, on the editor's last state.
    if (!dialogs.errors.isEmpty() || form.bankEditor().questions().count() != kRows ||
        form.bankEditor().answers().count() != kRows) {
        std::fprintf(
            stderr,
            "the editor did not open the bank: %lld questions, %lld answers, %lld errors%s%s\n",
            static_cast<long long>(form.bankEditor().questions().count()),
            static_cast<long long>(form.bankEditor().answers().count()),
            static_cast<long long>(dialogs.errors.size()), dialogs.errors.isEmpty() ? "" : ": ",
            qPrintable(dialogs.errors.value(0)));
        return 1;
    }

    const Figures open = summarize(openMs);
    const Figures paint = summarize(openAndPaintMs);
    std::printf("editor open, %d rows in each list, %d runs\n", kRows, kRuns);
    std::printf("  open handler          median %8.2f ms   worst %8.2f ms\n", open.median,
                open.worst);
    std::printf("  open handler + paint  median %8.2f ms   worst %8.2f ms\n", paint.median,
                paint.worst);
    return 0;
}
