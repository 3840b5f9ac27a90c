// The drill's handlers: each forwards to the window's drill session.
#include <QCloseEvent>

#include "app/tform1.h"
#include "drill/drill_session.h"

namespace numora {

// The combo's current index goes straight to the session, so an index of -1 after a cleared choice
// is passed on as well.
void TForm1::FlatComboBox1Change() {
    m_session->chooseRange(controls.FlatComboBox1->currentIndex());
}

void TForm1::FlatComboBox2Change() {
    m_session->chooseMode(controls.FlatComboBox2->currentIndex());
}

void TForm1::FlatComboBox3Change() {
    m_session->chooseAmount(controls.FlatComboBox3->currentIndex());
}

void TForm1::FlatButton6Click() {
    m_session->askCustomAmount();
}

void TForm1::FlatButton1Click() {
    m_session->logIn();
}

// Key 13 clicks FlatButton5, so the answer goes through FlatButton5Click exactly as a press of the
// button would.
void TForm1::FlatEdit2KeyDown(int key) {
    if (key == 13) training.FlatButton5->click();
}

void TForm1::FlatEdit2KeyPress(QChar& key) {
    m_session->filterAnswerKey(key);
}

void TForm1::FlatButton5Click() {
    m_session->answer();
    // Runs after every answer: once a competition drill's record is saved, this starts the next
    // round.
    afterCompetitionStep();
}

void TForm1::Timer1Timer() {
    m_session->tick();
    followCompetitionClock();
    // Each tick re-syncs a timed competition drill to the server's elapsed seconds before checking
    // for a saved record.
    afterCompetitionStep();
}

void TForm1::FlatButton2Click() {
    if (m_session->requestEnd()) endProgram();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Once endProgram has run, the close is accepted without asking the session again.
    bool mayClose = m_ending;
    if (!mayClose) guarded([this, &mayClose] { mayClose = m_session->requestEnd(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    endProgram();
    event->accept();
}

void TForm1::endProgram() {
    // m_ending makes terminate run once, whether the end comes from FlatButton2 or from closing
    // the window.
    if (m_ending) return;
    m_ending = true;
    m_services.terminate();
}

}  // namespace numora
