// The web-update link of the control panel.
#include "app/tform1.h"
#include "platform/web_link.h"

namespace numora {

void TForm1::XP_Url1Press() {
    // The link is already marked as used by its press; a failure only reports.
    openWebAddress(*m_services.urls, updateUrl());
}

}  // namespace numora
