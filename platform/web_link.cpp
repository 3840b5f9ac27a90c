/*
 * Opens web addresses in the desktop's browser through an opener object, and supplies the update
 * address, which the environment can override.
 */
#include "platform/web_link.h"

#include <QDesktopServices>

#include "base/app_error.h"

#ifndef NUMORA_UPDATE_URL
// Used only when the build does not define the address.
#define NUMORA_UPDATE_URL "https://www.numora.example/rjxz"
#endif

namespace numora {

bool DesktopUrlOpener::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QString updateUrl() {
    const QString fromEnv = qEnvironmentVariable("NUMORA_UPDATE_URL");
    return fromEnv.isEmpty() ? QStringLiteral(NUMORA_UPDATE_URL) : fromEnv;
}

void openWebAddress(UrlOpener& opener, const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only valid http or https addresses with a host pass; the scheme is compared in lower case.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        throw AppError(QStringLiteral("Cannot open the address %1: only web addresses are opened")
                           .arg(address));
    // A false return from the opener is reported as no browser starting.
    if (!opener.open(url))
        throw AppError(QStringLiteral("Cannot open the address %1: no web browser could be started")
                           .arg(address));
}

}  // namespace numora
