#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

// A widget of the window, found by the role it is named for. Without it the window is broken
// and the test cannot go on, so a missing one ends the test with its name.
template<typename T> T *child(const QObject &parent, const QString &name)
{
    T *found = parent.findChild<T *>(name);
    if (!found)
        throw std::runtime_error("no child named " + name.toStdString());
    return found;
}
