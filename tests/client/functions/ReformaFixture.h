#pragma once
// The general-functions module on a copy of the demo database with the web API
// stand-in beside it, for the consumption-tax reform: session 1.1 on
// 15/04/2026 (the reform in force there since 01/01/2026), the web address the
// stand-in's, the dealership's files folder (the exchange log) and the current
// folder (the debug switch file) in temporary folders.
#include <QDir>
#include <QFile>

#include "platform/data/Formats.h"
#include "server/web/ServidorWeb.h"
#include "tests/client/functions/FuncoesGeraisFixture.h"

namespace teste {

class Reforma : public FuncoesGerais {
protected:
    void SetUp() override
    {
        FuncoesGerais::SetUp();
        ASSERT_NE(web.escuta(), 0);
        web.defineCredenciais(QStringLiteral("ADMIN"), QStringLiteral("ADMIN123"));
        apl.SetUsuario(1);
        apl.SetLoginUsuario(QStringLiteral("ADMIN"));
        apl.SetsPbSenhaUsuario(QStringLiteral("ADMIN123"));
        apl.SetAPIZeltDMS(web.enderecoBase());
        Sql(QStringLiteral("UPDATE GER_REVENDA SET DIR_ARQUIVOS = '%1' WHERE EMPRESA = 1 AND REVENDA = 1").arg(dirArquivos.path()));
        pastaAnterior = QDir::currentPath();
        QDir::setCurrent(pastaAtual.path());
        SetClockSource([] { return EncodeDateTime(2026, 4, 15, 10, 30, 0, 0); });
    }
    void TearDown() override
    {
        SetClockSource(nullptr);
        QDir::setCurrent(pastaAnterior);
        FuncoesGerais::TearDown();
    }

    // Today's exchange log (15/04/2026) in the dealership's files folder.
    QString arquivoLog() const { return dirArquivos.file(QStringLiteral("LogMovImposto-15042026.txt")); }
    void ligaDepuracao() { QFile(pastaAtual.file(QStringLiteral("tarvekFiscal.ini"))).open(QIODevice::WriteOnly); }

    // The requests the tax route received, in order.
    QList<server::ServidorWeb::Requisicao> pedidosTributacao() const
    {
        QList<server::ServidorWeb::Requisicao> out;
        for (const auto& r : web.requisicoes())
            if (r.rota == u"/api/fiscal/tributacao")
                out << r;
        return out;
    }

    // One column of the tax rows of an invoice of 1.1, in item order, as text.
    QStringList coluna(int nota, const QString& nome)
    {
        const server::QueryResult r =
            roda(QStringLiteral("select %1 from FAT_MOVIMENTO_IMPOSTOS where EMPRESA = 1 and REVENDA = 1 and NUMERO_NOTA_FISCAL = %2"
                                " order by coalesce(ORDEM_ITEM, ORDEM_SERVICO, ORDEM_DESC_LIVRE, ORDEM_VEICULO)")
                     .arg(nome)
                     .arg(nota));
        QStringList out;
        for (const QVariantList& linha : r.rows)
            out << (linha.value(0).isNull() ? QStringLiteral("null") : linha.value(0).toString());
        return out;
    }

    server::ServidorWeb web;
    testsupport::TempDir dirArquivos;
    testsupport::TempDir pastaAtual;
    QString pastaAnterior;
};

}  // namespace teste
