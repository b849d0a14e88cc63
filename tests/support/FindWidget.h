#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

// The child of a window with the given object name; a missing one fails the test (GoogleTest
// reports the exception) instead of crashing it.
template<class T> T *child(const QObject *window, const QString &name)
{
    T *found = window ? window->findChild<T *>(name) : nullptr;
    if (!found)
        throw std::runtime_error("no child named " + name.toStdString());
    return found;
}

template<class T> T *child(const QObject &window, const QString &name)
{
    return child<T>(&window, name);
}
