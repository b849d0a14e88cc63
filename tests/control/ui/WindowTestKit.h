#pragma once

#include "FindWidget.h"
#include "LoginDialog.h"
#include "MessageBox.h"
#include "ProgramUnderTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <QTimer>

// Records every message box and answers it with OK (or the given answer for questions).
struct MessageRecorder
{
    QList<QPair<MessageBox::Kind, QString>> shown;
    MessageBox::Handler previous;
    MessageRecorder()
    {
        previous
            = MessageBox::setHandler([this](MessageBox::Kind k, const QString &, const QString &t) {
                  shown << qMakePair(k, t);
                  return k == MessageBox::Kind::Confirmation ? MessageBox::Answer::Yes
                                                             : MessageBox::Answer::Ok;
              });
    }
    ~MessageRecorder() { MessageBox::setHandler(previous); }
    QStringList texts() const
    {
        QStringList out;
        for (const auto &m : shown)
            out << m.second;
        return out;
    }
};

// Answers the login dialog the next time it comes up: fills the boxes and presses OK, or
// presses Cancel.
inline void answerLoginOnce(const QString &name, const QString &password, bool ok = true)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto *login = qobject_cast<LoginDialog *>(QApplication::activeModalWidget());
        if (!login)
            return;
        timer->stop();
        timer->deleteLater();
        child<QLineEdit>(login, "userEdit")->setText(name);
        child<QLineEdit>(login, "passwordEdit")->setText(password);
        if (ok)
            login->acceptLogin();
        else
            login->cancelLogin();
    });
    timer->start();
}

// A private runtime and settings directory, so that tests never touch the user's own.
struct PrivateDirs
{
    QTemporaryDir dir;
    PrivateDirs()
    {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    }
};
