// A class competition on a pupil's computer. The network thread tells of the class's running
// competition; a program that shows its control panel joins it: the pupil is asked for if
// none is chosen, the competition's range, mode and amount are set and locked, the log-in
// runs as usual, and a count-down to the server's start time ends in the start press, so
// every pupil's first question appears at the same moment. The competition's seed (and, for
// the self-made bank, its rows) give every pupil the same questions. Answers go out as they
// happen; a timed drill ends at the server's end time; the teacher's end ends the drill as
// the clock does. When the ending box is closed the window is back on its control panel with
// a fresh drill session, ready for the next round.
#include <QApplication>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTimer>
#include <cmath>

#include "app/status_bar.h"
#include "app/tform1.h"
#include "base/gbk.h"
#include "base/text.h"
#include "drill/drill_session.h"
#include "net/net_client.h"
#include "widgets/xp_url.h"

namespace numora {

namespace {

Rows gbkRows(const QStringList& rows) {
    Rows out;
    out.reserve(rows.size());
    for (const QString& row : rows) out << toGbk(row);
    return out;
}

}  // namespace

void TForm1::setUpCompetitions() {
    m_countdown.setInterval(100);
    connect(&m_countdown, &QTimer::timeout, this, [this] { guarded([this] { countDown(); }); });
    connect(m_net, &net::NetClient::competitionChanged, this,
            [this](const std::optional<net::Competition>& competition) {
                guarded([this, competition] { competitionChanged(competition); });
            });
    connect(m_net, &net::NetClient::competitionJoined, this,
            [this](const QUuid& competition, const QString& refusal) {
                guarded([this, competition, refusal] { competitionJoined(competition, refusal); });
            });
    m_net->watchCompetitions();
}

void TForm1::competitionChanged(const std::optional<net::Competition>& competition) {
    const bool sameAsJoined =
        competition && m_competitionPupil && competition->id == m_competitionPupil->competition;
    if (!competition || (m_competitionPupil && !sameAsJoined)) {
        // Ended by the teacher, or by every pupil's finish: the drill ends as by its clock. A
        // competition started since is joined once this round is over.
        m_competition = competition;
        if (m_competitionPupil) endCompetitionDrill();
        return;
    }
    m_competition = competition;
    if (sameAsJoined) return;
    joinCompetitionWhenFree();
}

bool TForm1::joinedIsRunning() const {
    return m_competition && m_competitionPupil &&
           m_competition->id == m_competitionPupil->competition;
}

void TForm1::competitionJoined(const QUuid& competition, const QString& refusal) {
    if (refusal.isEmpty() || !m_competitionPupil || m_competitionPupil->competition != competition)
        return;
    // Refused: this program left the competition before (its join token was another), or the
    // competition is over. Before the start press the window goes back to its control panel;
    // a drill already under way goes on as an ordinary one and is kept on this computer.
    if (m_session->drill().startedAt.isValid()) return;
    m_countdown.stop();
    if (m_countdownLabel) m_countdownLabel->hide();
    startNextRound();
    dialogs().messageDlg(u("不能再加入这场比赛。"), MsgKind::Information, mbOK, mbOK, mbOK);
}

void TForm1::joinCompetitionWhenFree() {
    if (!m_competition || m_competitionPupil || m_doneCompetitions.contains(m_competition->id))
        return;
    // One-way as ever outside competitions: a program in an ordinary drill stays in it.
    if (ui.FlatPanel1->isHidden()) return;
    // Not under an open dialog: joined once it is closed.
    if (QApplication::activeModalWidget() || m_joining) {
        QTimer::singleShot(300, this, [this] { guarded([this] { joinCompetitionWhenFree(); }); });
        return;
    }
    const QScopedValueRollback<bool> joining(m_joining, true);
    const net::Competition c = *m_competition;
    ensureHiddenScreens();
    // Back to the control panel from the viewer, the editor or the info screen.
    ui.FlatPanel3->hide();
    ui.FlatPanel4->hide();
    ui.FlatPanel5->hide();
    ui.FlatPanel2->show();

    const std::optional<QString>& chosen = m_pupils.pupil();
    if ((!chosen || !m_roster.contains(*chosen)) &&
        (m_roster.isEmpty() || !askPupil() || !m_pupils.pupil())) {
        m_doneCompetitions.insert(c.id);  // declined: not asked again for this one
        return;
    }

    // The competition's choices, as if picked in the control panel.
    controls.FlatComboBox1->setCurrentIndex(c.rangeNumber - 1);
    FlatComboBox1Change();
    const int mode = c.mode == net::DrillMode::Timed ? 0 : 1;
    controls.FlatComboBox2->setCurrentIndex(mode);
    FlatComboBox2Change();
    controls.FlatComboBox3->setCurrentIndex(-1);
    controls.FlatComboBox3->setEditText(QString::number(c.amount));
    m_session->chooseAmount(0);
    lockChoices(true);
    if (c.rangeNumber == net::kSelfMadeRangeNumber)
        m_session->useLists(gbkRows(c.bankQuestions), gbkRows(c.bankAnswers));
    m_session->seedRandom(c.seed);

    m_competitionPupil = net::CompetitionPupil{c.id, m_net->settings().className, *m_pupils.pupil(),
                                               QUuid::createUuid()};
    FlatButton1Click();
    if (ui.Panel1->isHidden()) {
        // The log-in stopped (a bank fault, a foreign pupil folder): not this competition.
        m_doneCompetitions.insert(c.id);
        m_competitionPupil.reset();
        lockChoices(false);
        return;
    }
    m_net->joinCompetition(*m_competitionPupil);
    training.FlatButton3->setEnabled(false);
    if (!m_countdownLabel) {
        m_countdownLabel = new QLabel(ui.Panel1);
        m_countdownLabel->setObjectName(QStringLiteral("CompetitionCountdown"));
        m_countdownLabel->setAlignment(Qt::AlignCenter);
        m_countdownLabel->setFont(training.Label4->font());
        m_countdownLabel->setPalette(training.Label4->palette());
    }
    // Over the question, which stays empty until the first question.
    training.Label4->setBytes(QByteArray());
    m_countdownLabel->setGeometry(training.Label4->geometry().adjusted(0, -6, 0, 6));
    m_countdownLabel->show();
    m_countdownLabel->raise();
    countDown();
    m_countdown.start();
}

void TForm1::countDown() {
    if (!m_competition || !m_competitionPupil) {
        m_countdown.stop();
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const double toStart = net::secondsToStart(*m_competition, now);
    if (toStart > 0) {
        m_countdownLabel->setText(u("比赛即将开始  ") +
                                  QString::number(static_cast<int>(std::ceil(toStart))));
        return;
    }
    m_countdown.stop();
    m_countdownLabel->hide();
    // The start press, at the same moment on every pupil's computer.
    training.FlatButton3->setEnabled(true);
    FlatButton5Click();
    // Joined late: the clock starts where the competition's is.
    followCompetitionClock();
}

void TForm1::followCompetitionClock() {
    if (!m_competitionPupil || !m_competition || m_competition->mode != net::DrillMode::Timed)
        return;
    const double elapsed = -net::secondsToStart(*m_competition, QDateTime::currentDateTime());
    m_session->syncClock(static_cast<int>(std::floor(elapsed)));
}

void TForm1::sendCompetitionAnswer(int number, const AnsweredQuestion& answer) {
    if (!m_competitionPupil || !m_net) return;
    m_net->addCompetitionAnswer(*m_competitionPupil,
                                net::CompetitionAnswer{number, answer.question, answer.typed,
                                                       answer.right, answer.seconds});
}

void TForm1::endCompetitionDrill() {
    // Not from under an open dialog (the drill's own ending box among them): the drill
    // session must not change under a step that waits for it.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(300, this, [this] {
            guarded([this] {
                if (m_competitionPupil && !joinedIsRunning()) endCompetitionDrill();
            });
        });
        return;
    }
    m_countdown.stop();
    if (m_countdownLabel) m_countdownLabel->hide();
    // Ended before its start press: no drill, nothing recorded.
    if (!m_session->drill().startedAt.isValid()) {
        startNextRound();
        return;
    }
    m_session->endNow();
    afterCompetitionStep();
}

void TForm1::afterCompetitionStep() {
    // The ending box of a competition drill is closed: ready for the next round.
    if (m_competitionPupil && m_session->recordSaved()) startNextRound();
}

void TForm1::lockChoices(bool locked) {
    for (QWidget* w : {static_cast<QWidget*>(controls.FlatComboBox1),
                       static_cast<QWidget*>(controls.FlatComboBox2),
                       static_cast<QWidget*>(controls.FlatComboBox3),
                       static_cast<QWidget*>(controls.FlatButton6)})
        w->setEnabled(!locked);
}

void TForm1::startNextRound() {
    if (m_competitionPupil) m_doneCompetitions.insert(m_competitionPupil->competition);
    m_competitionPupil.reset();
    Timer1.stop();
    m_session = std::make_unique<DrillSession>(*m_drillView);
    m_session->start(BaseDir, m_services.today ? m_services.today() : QDate::currentDate());
    wireSession();

    // The training screen as the log-in first finds it.
    training.FlatEdit2->clear();
    training.FlatEdit2->setEnabled(false);
    training.FlatEdit2->show();
    training.FlatButton3->setEnabled(true);
    training.FlatButton4->setEnabled(true);
    training.FlatMemo1->clearLines();
    training.FlatMemo1->hide();
    training.Label4->setBytes(m_firstQuestionCaption);
    ui.Panel1->hide();
    ui.FlatPanel1->show();
    ui.FlatPanel2->show();
    ui.StatusBar1->pupilLink()->setEnabled(true);

    // The choices back to "请选择：", and free again.
    lockChoices(false);
    for (QComboBox* box :
         {controls.FlatComboBox1, controls.FlatComboBox2, controls.FlatComboBox3}) {
        box->setCurrentIndex(-1);
        box->setEditText(u("请选择："));
    }
    // A competition still running (another one started meanwhile) is joined at once.
    joinCompetitionWhenFree();
}

}  // namespace numora
