#pragma once

#include "MessageBox.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test gets its own configuration directory and records what the user is told.
class SettingsDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        m_oldHandler = MessageBox::setHandler(
            [this](MessageBox::Kind, const QString &, const QString &text) {
                m_told << text;
                return MessageBox::Answer::Ok;
            });
    }
    void TearDown() override
    {
        MessageBox::setHandler(m_oldHandler);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    QString iniPath() const { return m_dir.path() + "/Zentrol.INI"; }
    void writeIni(const QByteArray &text) const
    {
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray readIni() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList m_told;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfig;
    MessageBox::Handler m_oldHandler;
};
