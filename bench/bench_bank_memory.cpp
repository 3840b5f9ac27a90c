// Peak memory of a 200 MB bank: at the log-in (both files read into the two hidden lists)
// and in the editor (both files opened, a few rows changed, both files saved).
//
// Writes the self-made bank into a temporary program folder in pieces, then measures each
// case in a fresh process of its own, so that neither the writing nor the other case raises
// the peak: the process's resident size before the bank is touched is its baseline, and its
// high-water mark (VmHWM) at the end is the peak.

#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "base/app_error.h"
#include "bench/proc_status.h"
#include "files/file_writer.h"
#include "files/question_bank.h"
#include "files/regular_file.h"
#include "tools/row_list_model.h"

namespace {

constexpr qint64 kBankBytes = 200LL * 1000 * 1000;

// Rows as a teacher would write them: "123+45×6=" over "393", CR LF after each.
bool writeBank(const QString& questionPath, const QString& answerPath, qint64* rows) {
    QFile questions(questionPath);
    QFile answers(answerPath);
    if (!questions.open(QIODevice::WriteOnly) || !answers.open(QIODevice::WriteOnly)) return false;
    const QByteArray times("\xA1\xC1");  // × in GBK
    QByteArray q;
    QByteArray a;
    qint64 written = 0;
    *rows = 0;
    while (written < kBankBytes) {
        const qint64 i = (*rows)++;
        const int x = 10 + int(i % 90), y = 2 + int((i / 90) % 8), z = int(i % 1000);
        const QByteArray question = QByteArray::number(z) + '+' + QByteArray::number(x) + times +
                                    QByteArray::number(y) + "=\r\n";
        const QByteArray answer = QByteArray::number(z + x * y) + "\r\n";
        q += question;
        a += answer;
        written += question.size() + answer.size();
        if (q.size() > (1 << 20)) {
            if (questions.write(q) != q.size() || answers.write(a) != a.size()) return false;
            q.clear();
            a.clear();
        }
    }
    return questions.write(q) == q.size() && answers.write(a) == a.size();
}

int login(const QString& base, long baseline) {
    numora::RowList questions;
    numora::RowList answers;
    numora::loadBank(base, 0, questions, answers);
    // The answer step reads a row of each list.
    const QByteArray row = questions.at(questions.count() / 2) + answers.at(answers.count() / 2);
    std::printf("%ld %ld %lld\n", baseline, bench::statusKb("VmHWM"),
                static_cast<long long>(row.isEmpty() ? 0 : questions.count()));
    return 0;
}

int editor(const QString& base, long baseline) {
    numora::RowListModel questions;
    numora::RowListModel answers;
    const QString questionPath = numora::joinPath(base, numora::kSelfMadeQuestions);
    const QString answerPath = numora::joinPath(base, numora::kSelfMadeAnswers);
    questions.setContent(numora::readFileBytes(questionPath));
    answers.setContent(numora::readFileBytes(answerPath));
    // A page of rows is shown, a few are changed, added and deleted, and the bank is saved.
    for (int r = 0; r < 30; ++r) questions.data(questions.index(r), Qt::DisplayRole);
    for (numora::RowListModel* list : {&questions, &answers}) {
        list->replace(list->count() / 3, "1+1=");
        list->remove(list->count() / 2);
        list->add("2");
    }
    numora::writeFileAtomically(questionPath, questions.fileBytes());
    numora::writeFileAtomically(answerPath, answers.fileBytes());
    std::printf("%ld %ld %lld\n", baseline, bench::statusKb("VmHWM"),
                static_cast<long long>(questions.count()));
    return 0;
}

// Runs this program again for one case and reads back "baseline peak rows".
bool measure(const char* mode, const QString& base, long* baseline, long* peak) {
    int out[2];
    if (pipe(out) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const QByteArray dir = base.toLocal8Bit();
        execl("/proc/self/exe", "bench_bank_memory", mode, dir.constData(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char buffer[256] = {};
    const ssize_t n = read(out[0], buffer, sizeof buffer - 1);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    long long rows = 0;
    return n > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(buffer, "%ld %ld %lld", baseline, peak, &rows) == 3 && rows > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        const long baseline = bench::statusKb("VmRSS");
        const QString base = QString::fromLocal8Bit(argv[2]);
        try {
            if (std::strcmp(argv[1], "login") == 0) return login(base, baseline);
            if (std::strcmp(argv[1], "editor") == 0) return editor(base, baseline);
        } catch (const numora::AppError& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        return 1;
    }

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir(dir.path()).mkdir(QStringLiteral("data"))) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QString base = dir.path();
    const QString questionPath = numora::joinPath(base, numora::kSelfMadeQuestions);
    const QString answerPath = numora::joinPath(base, numora::kSelfMadeAnswers);
    qint64 rows = 0;
    if (!writeBank(questionPath, answerPath, &rows)) {
        std::fprintf(stderr, "cannot write the bank\n");
        return 1;
    }
    const double fileMiB = (QFile(questionPath).size() + QFile(answerPath).size()) / 1048576.0;
    std::printf("bank: %lld rows, %.1f MiB in the two files\n", static_cast<long long>(rows),
                fileMiB);
    for (const char* mode : {"login", "editor"}) {
        long baseline = 0, peak = 0;
        if (!measure(mode, base, &baseline, &peak)) {
            std::fprintf(stderr, "the %s case failed\n", mode);
            return 1;
        }
        const double above = (peak - baseline) / 1024.0;
        std::printf(
            "%s: peak %.1f MiB above the process's start (%.2f x the files; peak %ld kB, "
            "start %ld kB)\n",
            std::strcmp(mode, "login") == 0 ? "log-in" : "editor (open, edit, save)", above,
            above / fileMiB, peak, baseline);
    }
    return 0;
}
