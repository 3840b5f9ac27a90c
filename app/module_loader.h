#pragma once

#include <QObject>
#include <QString>

namespace numora {

// Parts of the program that need large libraries most runs never use are modules (Qt
// plugins) beside the program file, loaded when first used: the progress chart, with Qt
// Charts and Qt OpenGL behind it. Code the network edition adds on Qt Sql follows the same
// rule; Qt's own SQL drivers already do, as QSqlDatabase::addDatabase("QPSQL") loads the
// PostgreSQL driver and libpq only when it is called.

// The root object of the module file at path, loaded once per process. Throws AppError
// naming the file when it is missing or is no loadable plugin.
QObject* loadModuleFile(const QString& path);

// The root object of a module with the given interface id linked into the program itself
// (the tests link the chart so), or nullptr.
QObject* linkedModule(const char* iid);

[[noreturn]] void throwWrongModule(const QString& path);

// The module implementing Interface: a linked one, else the file fileName in folder.
template <class Interface>
Interface& loadModule(const QString& folder, const QString& fileName) {
    QObject* root = linkedModule(qobject_interface_iid<Interface*>());
    const QString path = folder + QLatin1Char('/') + fileName;
    if (!root) root = loadModuleFile(path);
    Interface* module = qobject_cast<Interface*>(root);
    if (!module) throwWrongModule(path);
    return *module;
}

}  // namespace numora
