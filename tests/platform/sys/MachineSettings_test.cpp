/*
 * Checks that ReadMachineSetting finds a key in the system-scope INI file of an organisation and
 * application, and returns false leaving the output alone when the file or the key is missing.
 */
#include "platform/sys/MachineSettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(MachineSettings, ValueFromTheSystemWideSettings)
{
    QTemporaryDir etc;
    // An empty temporary folder as the system path makes the first read find no file at all.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, etc.path());
    const QString org = QStringLiteral("Vendor"), app = QStringLiteral("Tool"), key = QStringLiteral("PATH");
    QString value = QStringLiteral("unchanged");
    EXPECT_FALSE(ReadMachineSetting(org, app, key, value));
    EXPECT_EQ(value, QStringLiteral("unchanged"));

    ASSERT_TRUE(QDir(etc.path()).mkpath(org));
    {
        QFile f(etc.filePath(QStringLiteral("Vendor/Tool.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\r\nPATH=/opt/vendor/tool, version 2\r\n");
    }
    ASSERT_TRUE(ReadMachineSetting(org, app, key, value));
    EXPECT_EQ(value, QStringLiteral("/opt/vendor/tool, version 2"));
    QString other;
    EXPECT_FALSE(ReadMachineSetting(org, app, QStringLiteral("OTHER"), other));
}

} // namespace
