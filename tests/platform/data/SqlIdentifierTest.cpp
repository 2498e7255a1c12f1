#include "platform/data/SqlIdentifier.h"

#include <gtest/gtest.h>

TEST(SqlIdentifier, AcceptsOnlyPlainNames)
{
    struct Case {
        const char16_t* name;
        bool plain;
    } const cases[] = {
        {u"MCC_COMISSAO_PERIODO", true}, {u"ger_usuario", true}, {u"V$INSTANCE", true},
        {u"COL#1", true},                {u"", false},           {u"MCC X", false},
        {u"T;DROP", false},              {u"T--", false},        {u"T/*", false},
        {u"\"T\"", false},               {u"T.C", false},        {u"CAMPOÇ", false},
        {u"T\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data::isSqlIdentifier(QString::fromUtf16(c.name)), c.plain) << QString::fromUtf16(c.name).toStdString();
}
