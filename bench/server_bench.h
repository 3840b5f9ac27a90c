#pragma once

// What the benchmarks against a real PostgreSQL server share: failing loudly, a drill view
// that shows nothing, a program folder, the server's superuser (from PGHOST, PGPORT, PGUSER
// and PGPASSWORD), numora-admin, and the figures.

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

#include "drill/drill_view.h"
#include "files/rows.h"

namespace numora::serverbench {

// The program's name in fail()'s message.
void setBenchName(const char* name);
[[noreturn]] void fail(const QString& text);

// What the window's controls would hold, and nothing shown. Any error fails the benchmark.
class QuietDrillView : public DrillView {
  public:
    QuietDrillView(QString amount, QString rangeTitle)
        : amount(std::move(amount)), m_rangeTitle(std::move(rangeTitle)) {}

    QString amount;
    QString answerBox;
    bool answerEnabled = false;
    bool running = false;
    QByteArray question;
    Rows record;

    QString amountText() const override { return amount; }
    QString rangeText(int) const override { return m_rangeTitle; }
    QString answerText() const override { return answerBox; }
    bool answerBoxEnabled() const override { return answerEnabled; }
    bool drillRunning() const override { return running; }
    QByteArray questionShown() const override { return question; }
    const Rows& recordLines() const override { return record; }
    void setAmountPresets(const QStringList&) override {}
    void setAmountText(const QString& text) override { amount = text; }
    void showTrainingScreen() override {}
    void setLabel(Label, const QString&) override {}
    void startDrillOnScreen() override { answerEnabled = running = true; }
    void endDrillOnScreen() override { running = false; }
    void setAnswerText(const QString& text) override { answerBox = text; }
    void clearAnswer() override { answerBox.clear(); }
    void focusAnswerBox() override {}
    void showQuestion(const QByteArray& q) override { question = q; }
    void appendRecordLine(const QByteArray& line) override { record << line; }
    void deleteRecordLine(qsizetype index) override { record.removeAt(index); }
    void showRecord() override {}
    void playSound(const QString&) override {}
    void beep() override {}
    void showError(const QString& text) override { fail(QStringLiteral("drill error: ") + text); }
    void showChoiceError(const QString& text) override { showError(text); }
    void showInformation(const QString& text) override { showError(text); }
    bool confirm(const QString& text) override {
        showError(text);
        return false;
    }
    bool confirmDefaultNo(const QString& text) override { return confirm(text); }
    void announce(const QString&, const QString&) override {}
    QString askText(const QString&, const QString&, const QString& defaultText) override {
        return defaultText;
    }

  private:
    QString m_rangeTitle;
};

// A program folder with job/ and the bank data/201 (a+b= for a, b from 0 to 10).
void makeProgramFolder(const QString& base);

// The superuser's connection to a database, made once and kept.
QSqlDatabase superuser(const QString& dbname);
// One value of a statement with bound values, as the superuser.
QVariant scalar(const QString& dbname, const QString& sql, const QVariantList& values = {});
// A server setting (current_setting).
QString setting(const char* name);
// numora-admin against a database; fails the benchmark when it does not succeed.
void runAdmin(const QString& admin, const QString& dbname, const QStringList& args,
              const QByteArray& input = {});

QString className(int k);
QString randomPassword();

// The value at or above which a fraction p of the values lie below.
double percentile(std::vector<double> values, double p);
// Runs the event loop until done() or the deadline; false at the deadline.
bool waitFor(const std::function<bool()>& done, int timeoutMs);
// Proportional memory of the database's backends, in MiB (root or the server's account).
double backendsMemoryMiB(const QString& dbname);

}  // namespace numora::serverbench
