#pragma once
// The members of a server class's method table (contract/<classe>.methods), as
// the tests that call each of them over the wire read it, and the error a call
// answers.
#include <QCborArray>
#include <QFile>
#include <QJsonValue>
#include <QList>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <gtest/gtest.h>

#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "platform/net/WireValue.h"
#include "tests/support/TestSupport.h"

namespace teste {

struct MembroTabela {
    QString nome;
    QStringList tipos;  // the argument kinds, in order ("string", "integer", ...)
};

// A test failure, and no member, when the table cannot be read.
inline QList<MembroTabela> MembrosDaTabela(const QString& classe)
{
    QList<MembroTabela> membros;
    QFile f(testsupport::SourceDir() + QStringLiteral("/contract/") + classe + QStringLiteral(".methods"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "no method table for " << classe.toStdString();
        return membros;
    }
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString linha = in.readLine().section(u'#', 0, 0).trimmed();
        if (linha.isEmpty() || linha.startsWith(u"class "))
            continue;
        MembroTabela m{linha.section(u'(', 0, 0), {}};
        for (const QString& a : linha.section(u'(', 1).section(u')', 0, 0).split(u';', Qt::SkipEmptyParts))
            m.tipos << a.section(u':', 1).trimmed();
        membros << m;
    }
    return membros;
}

// One value of each argument's kind, for calling a member over the wire:
// `texto` for each text, 1 for numbers, true, a date-time, nulls otherwise.
inline QCborArray ValoresDoMembro(const MembroTabela& m, const QString& texto = QStringLiteral("1"))
{
    QCborArray valores;
    for (const QString& kind : m.tipos)
        valores.append(kind == u"string"        ? net::wireString(texto)
                       : kind == u"integer"     ? net::wireInteger(1)
                       : kind == u"boolean"     ? net::wireBoolean(true)
                       : kind == u"double"      ? net::wireDouble(1)
                       : kind == u"datetime"    ? net::wireDateTime(TDateTime(46000.5))
                       : kind == u"reader"      ? net::wireReader(nullptr)
                       : kind == u"streamvalue" ? net::wireStreamValue(std::nullopt)
                       : kind == u"json"        ? net::wireJson(QJsonValue())
                                                : net::wireVariant(QVariant()));
    return valores;
}

// The message of the Exception `f` throws, "<sem erro>" when it throws none.
inline QString ErroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message;
    }
    return QStringLiteral("<sem erro>");
}

}  // namespace teste
