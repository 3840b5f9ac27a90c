// The info button's switch to the info screen. The viewer and the editor switch to their
// screens in their own handlers, the log-in through the drill session's view.
#include "app/tform1.h"

namespace numora {

void TForm1::XP_Button1Click() {
    ui.FlatPanel2->hide();
    ui.FlatPanel3->hide();
    ui.FlatPanel4->hide();
    ui.FlatPanel5->show();
}

}  // namespace numora
