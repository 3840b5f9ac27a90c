/*
 * Finds plugin root objects, preferring one linked into the program by interface id, else loading
 * the file; each failure raises an AppError naming the path.
 */
#include "app/module_loader.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>

#include "base/app_error.h"
#include "base/text.h"

namespace numora {

QObject* loadModuleFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        throw AppError(u("程序模块缺失，请重新安装本程序：%1").arg(path));
    // The loader is left loaded: the module's widgets live as long as the window.
    QPluginLoader loader(path);
    QObject* root = loader.instance();
    // A null instance covers files that exist but fail to load; the loader's error text is added.
    if (!root)
        throw AppError(
            u("程序模块无法载入，请重新安装本程序：%1 (%2)").arg(path, loader.errorString()));
    return root;
}

QObject* linkedModule(const char* iid) {
    const QString wanted = QString::fromLatin1(iid);
    // Matches the IID in each linked plugin's metadata against the wanted interface id.
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins())
        if (plugin.metaData().value(QLatin1String("IID")).toString() == wanted)
            return plugin.instance();
    return nullptr;
}

void throwWrongModule(const QString& path) {
    throw AppError(u("程序模块版本不符，请重新安装本程序：%1").arg(path));
}

}  // namespace numora
