/*
 * Reads every Qt Designer form under the source tree's app/forms into one flat list of controls,
 * parsed once and kept for the rest of the process, and looks controls up by name. readForm walks
 * each XML stream with a stack of enclosing widgets, so each widget records its parent's name, and
 * hands each geometry property to readRect. A lookup prefers a control declared inside another
 * widget over a form's top-level widget of the same name.
 */
#include "ui/form_layout.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include "test_support.h"

namespace numora::test {

namespace {

// Entered at a geometry property's start, it reads children until the property closes and keeps
// the last rect; fields that are missing stay 0, so a rect with only x 5 gives QRect(5, 0, 0, 0).
QRect readRect(QXmlStreamReader& xml) {
    QRect rect;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("rect")) {
            xml.skipCurrentElement();
            continue;
        }
        int x = 0, y = 0, width = 0, height = 0;
        while (xml.readNextStartElement()) {
            const QString field = xml.name().toString();
            // readElementText moves past the element's end, so the inner loop goes on to the next
            // sibling; text that is not a number reads as 0.
            const int value = xml.readElementText().toInt();
            if (field == QLatin1String("x")) x = value;
            if (field == QLatin1String("y")) y = value;
            if (field == QLatin1String("width")) width = value;
            if (field == QLatin1String("height")) height = value;
        }
        rect = QRect(x, y, width, height);
    }
    return rect;
}

void readForm(const QString& path, QList<FormControl>& controls) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return;
    }
    QXmlStreamReader xml(&file);
    const QString form = QFileInfo(path).fileName();
    QList<qsizetype> open;  // indices of the widgets enclosing the reader's position
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("widget")) {
            FormControl control;
            control.form = form;
            control.className = xml.attributes().value(QLatin1String("class")).toString();
            control.name = xml.attributes().value(QLatin1String("name")).toString();
            // The parent is taken before this widget is pushed, so it is the nearest enclosing
            // widget and not the widget itself.
            if (!open.isEmpty()) control.parent = controls[open.last()].name;
            open << controls.size();
            controls << control;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("widget")) {
            // Each widget end matches the start that pushed it in a well-formed file, so this pops
            // the widget that just closed.
            open.removeLast();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("property") &&
                   xml.attributes().value(QLatin1String("name")) == QLatin1String("geometry") &&
                   !open.isEmpty()) {
            // readRect reads the whole property, so the rect's elements never reach the branches
            // above.
            controls[open.last()].geometry = readRect(xml);
        }
    }
    // One failure per broken form; the controls read before the parse error are kept.
    if (xml.hasError())
        ADD_FAILURE() << form.toStdString() << ": " << xml.errorString().toStdString();
}

}  // namespace

const QList<FormControl>& formControls() {
    // Built on the first call only; a missing forms folder yields an empty list, and every lookup
    // then fails.
    static const QList<FormControl> controls = [] {
        QList<FormControl> all;
        const QDir forms(sourceDir() + QStringLiteral("/app/forms"));
        for (const QString& name : forms.entryList({QStringLiteral("*.ui")}, QDir::Files))
            readForm(forms.filePath(name), all);
        return all;
    }();
    return controls;
}

FormControl formControl(const QString& name) {
    for (const FormControl& control : formControls())
        if (control.name == name && !control.parent.isEmpty()) return control;
    // A screen's own widget is placed by the client area, which names it as a child.
    for (const FormControl& control : formControls())
        if (control.name == name) return control;
    // The default control has an empty name and a null geometry, so a caller that keeps going
    // compares against QRect().
    ADD_FAILURE() << "no form declares " << name.toStdString();
    return {};
}

QRect formRect(const QString& name) {
    return formControl(name).geometry;
}

}  // namespace numora::test
