#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

// The child of a window with the given object name; a missing one fails the test (GoogleTest
// reports the exception) instead of crashing it.
template<class T> T *child(const QObject *window, const char *name)
{
    T *found = window ? window->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        throw std::runtime_error(std::string("no child named ") + name);
    return found;
}
