#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <ostream>

// Places read as numbers in failure messages.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace numora::test {

// A control as a form in app/forms declares it.
struct FormControl {
    QString form;       // the .ui file's name
    QString className;  // as the form names it, "numora::" included
    QString name;
    QString parent;  // the enclosing widget in the form; empty for the form's own widget
    QRect geometry;
};

// Every widget of every form, read from the source tree, so tests compare the live window
// with the forms instead of typing the places again.
const QList<FormControl>& formControls();

// The control of that name; a failed assertion (and an empty control) when no form has it.
FormControl formControl(const QString& name);

// Where the form places the control inside its parent.
QRect formRect(const QString& name);

}  // namespace numora::test
