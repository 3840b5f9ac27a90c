#pragma once

#include <QString>
#include <QUrl>

namespace numora {

// Opens a web address in the desktop's default browser without waiting for it.
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl& url) = 0;
};

class DesktopUrlOpener : public UrlOpener {
  public:
    bool open(const QUrl& url) override;
};

// The update page's address: NUMORA_UPDATE_URL from the environment, else the build's
// setting.
QString updateUrl();

// Only http and https addresses are opened; throws AppError for anything else and when the
// browser cannot be started.
void openWebAddress(UrlOpener& opener, const QString& address);

}  // namespace numora
