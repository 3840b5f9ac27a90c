// Who drills: the pupil named in the status bar, chosen in the pupil dialog from the link
// or at log-in, or by the settings at start. The choice decides the record's folder, the
// review's records and where the viewer's open dialog starts.
#include "app/status_bar.h"
#include "app/tform1.h"
#include "base/app_error.h"
#include "base/text.h"
#include "drill/drill_session.h"
#include "drill/pupils.h"
#include "widgets/flat_style.h"
#include "widgets/xp_url.h"

namespace numora {

void TForm1::setUpPupils() {
    m_pupils.startWith(readPupilSettings(BaseDir), accountLoginName());
    // The network edition's pupils are the class's roster: an account named after a pupil of
    // the class drills as that pupil, any other account chooses one.
    if (m_net && !m_roster.isEmpty()) m_pupils.keepOnlyAmong(m_roster);
    XpUrl* link = ui.StatusBar1->pupilLink();
    link->setToolTip(u("选择练习者"));
    connect(link, &XpUrl::pressed, this, [this] { guarded([this] { PupilLinkPress(); }); });
    wireSession();
    showPupil();
}

void TForm1::PupilLinkPress() {
    // The link is inactive once the training screen is up; a press already on its way
    // then changes nothing either.
    if (ui.FlatPanel1->isHidden()) return;
    askPupil();
}

bool TForm1::askPupil() {
    PupilDialogState state;
    const QString last = m_pupils.lastChosen();
    if (m_net) {
        state.pupils = m_roster;
        state.rosterOnly = true;
    } else {
        state.pupils = listPupils(BaseDir);
        // A pupil chosen in this run stays on offer before the first record makes the folder.
        if (!last.isEmpty() && !state.pupils.contains(last)) {
            state.pupils << last;
            sortPupilNames(state.pupils);
        }
    }
    state.selected = last;
    const PupilDialogResult result = dialogs().choosePupil(state);
    switch (result.answer) {
        case PupilDialogResult::Answer::Cancel:
            return false;
        case PupilDialogResult::Answer::NoPupil:
            m_pupils.choose(std::nullopt);
            break;
        case PupilDialogResult::Answer::Pupil:
            m_pupils.choose(result.pupil);
            break;
    }
    showPupil();
    return true;
}

void TForm1::showPupil() {
    const std::optional<QString>& pupil = m_pupils.pupil();
    // Before the roster is known, no pupil is sure of being on it.
    const bool shown = pupil && (!m_net || m_roster.contains(*pupil));
    ui.StatusBar1->setPupilText(shown ? u("练习者：") + *pupil : u("选择练习者"));
}

std::optional<QString> TForm1::pupilStepAtLogIn() {
    const QString& baseDir = BaseDir;
    if (m_net) {
        if (!rosterPupilAtLogIn()) return std::nullopt;
    } else if (!m_pupils.decided() && !listPupils(baseDir).isEmpty() && !askPupil()) {
        return std::nullopt;
    }
    if (const std::optional<QString>& pupil = m_pupils.pupil()) {
        try {
            checkPupilFolderOwner(baseDir, *pupil);
        } catch (const AppError& e) {
            dialogs().messageDlg(e.message(), MsgKind::Warning, mbOK, mbOK, mbOK);
            return std::nullopt;
        }
    }
    return recordFolder(baseDir, m_pupils.pupil());
}

}  // namespace numora
