#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

TEST(FormatFloat, AppFormats)
{
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234567.891), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), 1.005), QStringLiteral("1,01"));
    EXPECT_EQ(FormatFloat(QStringLiteral("R$ ,0.00;-R$ ,0.00"), -1234.5), QStringLiteral("-R$ 1.234,50"));
}

TEST(StrToDate, ParsesDayMonthYear)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(StrToDate(QStringLiteral("29/02/2024")), y, m, d);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(d, 29);
    EXPECT_THROW(StrToDate(QStringLiteral("29/02/2023")), EConvertError);
}
