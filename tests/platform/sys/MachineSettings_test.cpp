#include "platform/sys/MachineSettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(MachineSettings, TransmitterPathFromTheSystemWideSettings)
{
    QTemporaryDir etc;
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, etc.path());
    EXPECT_EQ(TransmitterPath(), QString());

    ASSERT_TRUE(QDir(etc.path()).mkpath(QStringLiteral("XOG")));
    {
        QFile f(etc.filePath(QStringLiteral("XOG/JQT.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\r\nPATH=/opt/xog/jqt/JQT, versao 2\r\n");
    }
    EXPECT_EQ(TransmitterPath(), QStringLiteral("/opt/xog/jqt/JQT, versao 2"));
    QString other;
    EXPECT_FALSE(ReadMachineSetting(QStringLiteral("XOG"), QStringLiteral("JQT"), QStringLiteral("OUTRO"), other));
}

} // namespace
