// The calculation screen against the appserver executable on a demo database
// and the payroll web API stand-in: March 2025 of dealership 1.1 computed,
// paid, reopened and exported to the text file, the CSV file, the payroll
// table and the payroll web API. The paid rule rows, read back from the
// database with their salespeople, are what every export must carry.
#include "client/commissions/CalculoComissao.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/TDatePicker.h"
#include "client/functions/udmFuncoesGerais.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DateTime.h"
#include "server/web/ServidorWeb.h"
#include "tests/client/commissions/ClienteProcessoFixture.h"
#include "tests/e2e/PeriodoFixture.h"
#include "tests/e2e/ProcessFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QPushButton>
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace {

// The screen's clock: the payroll table's dates take its time of day.
TDateTime relogio()
{
    return EncodeDateTime(2025, 4, 5, 10, 20, 30, 456);
}

// A paid rule row of dealership 1.1 with its salesperson, as the database keeps them.
struct RegraPaga {
    int formula = 0;
    int vendedor = 0;
    int regra = 0;
    QString verba;
    qint64 comissao = 0;  // cents
    qint64 salario = 0;   // cents
    QString cpf;
    QString nome;
    QString funcional;
};

qint64 centavos(double v)
{
    return std::llround(v * 100);
}

QList<RegraPaga> regrasPagas(TdmConexao& con)
{
    TClientDataSet* lido = nullptr;
    const bool ok = con.RetornaDataset(
        lido, QStringLiteral("select R.COD_COMISSAO, R.VENDEDOR, R.COD_REGRA, R.VERBA, R.TOTAL_COMISSAO, R.TOTAL_SALARIO, "
                             "U.CPF, U.NOME, U.CODIGO_FUNCIONAL from MCC_REGRA_COMISSAO_PERIODO R "
                             "join GER_USUARIO U on U.USUARIO = R.VENDEDOR "
                             "where R.COD_PERIODO = 202503 and R.EMPRESA = 1 and R.REVENDA = 1 "
                             "order by R.COD_COMISSAO, R.VENDEDOR, R.COD_REGRA"));
    std::unique_ptr<TClientDataSet> ds(lido);
    EXPECT_TRUE(ok) << con.GetMensagemErro().toStdString();
    QList<RegraPaga> out;
    if (!ds)
        return out;
    for (ds->First(); !ds->Eof(); ds->Next())
        out.append({ds->Fields(0).AsInteger(), ds->Fields(1).AsInteger(), ds->Fields(2).AsInteger(),
                    ds->Fields(3).AsString().trimmed(), centavos(ds->Fields(4).AsFloat()),
                    centavos(ds->Fields(5).AsFloat()), ds->Fields(6).AsString(), ds->Fields(7).AsString(),
                    ds->Fields(8).AsString()});
    return out;
}

// Fixed-width fields written the way a payroll file reads them.
QString texto(const QString& s, int largura)
{
    return s.left(largura).leftJustified(largura, u' ');
}

QString zeros(const QString& s, int largura)
{
    return s.size() >= largura ? s.left(largura) : s.rightJustified(largura, u'0');
}

// Implied decimals, the sign inside the width.
QString decimalFixo(qint64 cents, int largura)
{
    const bool negativo = cents < 0;
    const QString digitos = zeros(QString::number(std::llabs(cents)), largura - (negativo ? 1 : 0));
    return negativo ? u'-' + digitos : digitos;
}

// Grouped thousands and decimal comma (the process's Brazilian number format).
QString decimalCsv(qint64 cents)
{
    QString inteiro = QString::number(std::llabs(cents) / 100);
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, u'.');
    return (cents < 0 ? QStringLiteral("-") : QString()) + inteiro + u',' +
           QString::number(std::llabs(cents) % 100).rightJustified(2, u'0');
}

// The layout the test sets: COD_FUNCIONAL S 10, CPF N 11, NOME S 30, VERBA N 4,
// TOTAL_COMISSAO D 10.2, TOTAL_SALARIO D 12.2.
QByteArray arquivoEsperado(const QList<RegraPaga>& regras, bool csv)
{
    QString out;
    for (const RegraPaga& r : regras) {
        if (csv)
            out += QStringLiteral("1;") + texto(r.funcional, 10) + u';' + zeros(r.cpf, 11) + u';' + texto(r.nome, 30) +
                   u';' + QString::number(r.verba.toLongLong()) + u';' + decimalCsv(r.comissao) + u';' +
                   decimalCsv(r.salario) + u';';
        else
            out += texto(r.funcional, 10) + zeros(r.cpf, 11) + texto(r.nome, 30) + zeros(r.verba, 4) +
                   decimalFixo(r.comissao, 10) + decimalFixo(r.salario, 12);
        out += QStringLiteral("\r\n");
    }
    return out.toLatin1();  // the accented letters of a Portuguese name are the same in Windows-1252
}

class ExportacaoProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(e2e::AppServerPath().isEmpty()) << "ZELT_APPSERVER not set";
        QString output;
        const quint16 porta = e2e::StartDemoAppServer(servidor, dir.file(QStringLiteral("demo.db")), output);
        ASSERT_NE(porta, 0) << output.toStdString();
        web.defineCredenciais(QStringLiteral("ADMIN"), QStringLiteral("ADMIN123"));
        ASSERT_NE(web.escuta(), 0);

        apl.SetBancoDados(QStringLiteral("DATASNAP"));
        apl.SetDataBase(QStringLiteral("127.0.0.1"));
        apl.SetPorta(QString::number(porta));
        conexao.AtribuiConexao();
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetUsuario(1);
        apl.SetLoginUsuario(QStringLiteral("ADMIN"));
        apl.SetsPbSenhaUsuario(QStringLiteral("ADMIN123"));
        apl.SetAPIZeltDMS(web.enderecoBase());
        apl.SetDirArquivosExportacao(dir.path());
        apl.SetDataProcessamento(EncodeDate(2025, 4, 5));
        SetClockSource(&relogio);
        Aplicacao = &apl;
        dmConexao = &conexao;
        dm = std::make_unique<TdmVazozidizIzovezodazor>(&conexao, &apl);
        funcoes = std::make_unique<TdmFuncoesGerais>(&conexao, &apl);
        publicado.emplace(apl, conexao, dm.get(), funcoes.get());
        form = ui::createForm<TfrmCalculoComissao>(nullptr, dm.get());
        form->show();
    }
    void TearDown() override
    {
        delete form.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        publicado.reset();
        funcoes.reset();
        dm.reset();
        SetClockSource(nullptr);
        if (servidor.state() != QProcess::NotRunning) {
            servidor.terminate();
            EXPECT_TRUE(servidor.waitForFinished(10000));
        }
    }

    void exportaArquivo(const char* botao, const QString& nome)
    {
        dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao(botao));
        dialogos.expectForm(QStringLiteral("frmArquivo"), [nome](QDialog* d) {
            d->findChild<QLineEdit*>(QStringLiteral("edtArqFolha"))->setText(nome);
            return testsupport::clicaBotao("btnOkArquivo")(d);
        });
        const bool csv = QByteArray(botao) == "btnFolhaCSV";
        dialogos.expectMessage(QStringLiteral("%1 [%2] gerado.").arg(csv ? QStringLiteral("Arquivo CSV") : QStringLiteral("Arquivo Texto"), nome), mrOk);
        form->btnExportarTodosClick();
        EXPECT_EQ(dialogos.pending(), 0);
    }

    testsupport::TempDir dir;
    QProcess servidor;
    server::ServidorWeb web;
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
    std::unique_ptr<TdmVazozidizIzovezodazor> dm;
    std::unique_ptr<TdmFuncoesGerais> funcoes;
    std::optional<comissao::ClienteProcesso> publicado;
    QPointer<TfrmCalculoComissao> form;
};

TEST_F(ExportacaoProcess, ComputePayReopenAndExportAPeriod)
{
    // Compute March 2025 for the schemes of dealership 1.1, zero rows hidden.
    form->edtPeriodo->setText(QStringLiteral("202503"));
    form->edtDataIni->SetDate(EncodeDate(2025, 3, 1));
    form->edtDataFim->SetDate(EncodeDate(2025, 3, 31));
    form->chkMostrarZerados->setChecked(false);
    form->CarregaFormulas(QStringLiteral("C"));
    e2e::marcaRevenda11(form->motor().cdsFormula);
    form->btnExecutarClick();
    ASSERT_EQ(dialogos.pending(), 0);
    const int regras = e2e::linhasRevenda11(form->motor().cdsRegraComissao);
    ASSERT_GT(regras, 0);
    EXPECT_EQ(e2e::pagosRevenda11(conexao), (QList<int>{0, 0, 0, 0, 0, 0, 0}));

    // Pay: every rule row lands in the paid table with its salesperson.
    dialogos.expectMessage(QStringLiteral("marcadas como \"Comissão Paga\""), mrYes)
        .expectMessage(QStringLiteral("Execução encerrada com sucesso!"), mrOk);
    form->btnGravarClick();
    ASSERT_EQ(dialogos.pending(), 0);
    const QList<RegraPaga> pagas = regrasPagas(conexao);
    ASSERT_EQ(pagas.size(), regras);
    EXPECT_GT(e2e::pagosRevenda11(conexao)[0], 0);

    // Reopen: nothing of the period stays paid.
    e2e::marcaRevenda11(form->motor().cdsFormula);
    dialogos.expectMessage(QStringLiteral("serão reabertas"), mrYes)
        .expectMessage(QStringLiteral("Execução encerrada com sucesso!"), mrOk);
    form->btnReabrirClick();
    ASSERT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(e2e::pagosRevenda11(conexao), (QList<int>{0, 0, 0, 0, 0, 0, 0}));

    // Computed again, the period gives the rows that were paid.
    e2e::marcaRevenda11(form->motor().cdsFormula);
    form->btnExecutarClick();
    ASSERT_EQ(dialogos.pending(), 0);
    ASSERT_EQ(e2e::linhasRevenda11(form->motor().cdsRegraComissao), regras);

    // A scheme goes out whole when one of its rows has a salary to pay; the
    // web API takes only those rows.
    QSet<int> exportadas;
    for (const RegraPaga& r : pagas)
        if (r.salario != 0)
            exportadas.insert(r.formula);
    QList<RegraPaga> arquivo, comSalario;
    for (const RegraPaga& r : pagas) {
        if (exportadas.contains(r.formula))
            arquivo.append(r);
        if (r.salario != 0)
            comSalario.append(r);
    }
    ASSERT_FALSE(arquivo.isEmpty());

    // Nothing was exported yet.
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from MET_COMISSAO")), 0);
    EXPECT_TRUE(web.importacoesHumanus().isEmpty());

    // Text and CSV files by the layout.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("delete from MCC_LAYOUT_ARQUIVO"))) << conexao.GetMensagemErro().toStdString();
    struct Campo {
        const char* nome;
        int tamanho;
        const char* tipo;
        int decimais;
        const char* selecionado;
    };
    int ordem = 0;
    for (const Campo& c : {Campo{"COD_FUNCIONAL", 10, "S", 0, "S"}, Campo{"CPF", 11, "N", 0, "S"}, Campo{"NOME", 30, "S", 0, "S"},
                           Campo{"VERBA", 4, "N", 0, "S"}, Campo{"TOTAL_COMISSAO", 10, "D", 2, "S"},
                           Campo{"TOTAL_SALARIO", 12, "D", 2, "S"}, Campo{"VENDEDOR", 6, "N", 0, "N"}}) {
        ++ordem;
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("insert into MCC_LAYOUT_ARQUIVO (COD_CAMPO, NOME_CAMPO, DES_CAMPO, SELECIONADO, ORDEM, TAMANHO, "
                           "TIPO, DECIMAIS) values (%1, '%2', '%2', '%3', %1, %4, '%5', %6)")
                .arg(ordem)
                .arg(QString::fromLatin1(c.nome), QString::fromLatin1(c.selecionado))
                .arg(c.tamanho)
                .arg(QString::fromLatin1(c.tipo))
                .arg(c.decimais)))
            << conexao.GetMensagemErro().toStdString();
    }
    const QString txt = dir.file(QStringLiteral("folha.txt"));
    exportaArquivo("btnFolhaTexto", txt);
    EXPECT_EQ(testsupport::readFile(txt), arquivoEsperado(arquivo, false));
    const QString csv = dir.file(QStringLiteral("folha.csv"));
    exportaArquivo("btnFolhaCSV", csv);
    EXPECT_EQ(testsupport::readFile(csv), arquivoEsperado(arquivo, true));

    // The payroll table: the commissions added up per scheme, CPF and item.
    dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaOnline"));
    dialogos.expectForm(QStringLiteral("frmDatas"), [](QDialog* d) {
        d->findChild<TDatePicker*>(QStringLiteral("edtDtaVencimento"))->SetDate(EncodeDate(2025, 4, 7));
        d->findChild<TDatePicker*>(QStringLiteral("edtDtaLancamento"))->Clear();
        return testsupport::clicaBotao("btnOkDatas")(d);
    });
    dialogos.expectMessage(QStringLiteral("Atualização Online Efetuada com Sucesso !"), mrOk);
    form->btnExportarTodosClick();
    ASSERT_EQ(dialogos.pending(), 0);
    EXPECT_TRUE(web.importacoesHumanus().isEmpty());
    // One entry per scheme, CPF and item: a salesperson of two schemes is paid
    // by two entries, each known by its scheme.
    std::map<QString, qint64> somas;  // "scheme CPF VDB" -> cents
    for (const RegraPaga& r : arquivo)
        somas[QString::number(r.formula) + u' ' + zeros(r.cpf, 11) + u' ' + QString::number(r.verba.toInt())] +=
            r.comissao;
    QStringList esperadas;
    for (const auto& [chave, valor] : somas)
        esperadas << chave.section(u' ', 1) + u' ' + QString::number(valor);
    esperadas.sort();
    // On the due and entry days chosen, at the export's time (a scheme whose
    // entry meets another's key a second later).
    TClientDataSet* lido = nullptr;
    ASSERT_TRUE(conexao.RetornaDataset(
        lido, QStringLiteral("select CPF, VDB, QUANTIDADEVALOR from MET_COMISSAO "
                             "where DATAVENCIMENTO >= to_date('07/04/2025 10:20:30', 'dd/mm/yyyy hh24:mi:ss') "
                             "and DATAVENCIMENTO < to_date('08/04/2025', 'dd/mm/yyyy') "
                             "and DATALANCAMENTO >= to_date('05/04/2025 10:20:30', 'dd/mm/yyyy hh24:mi:ss') "
                             "and DATALANCAMENTO < to_date('06/04/2025', 'dd/mm/yyyy')")))
        << conexao.GetMensagemErro().toStdString();
    std::unique_ptr<TClientDataSet> folha(lido);
    QStringList gravadas;
    for (folha->First(); !folha->Eof(); folha->Next())
        gravadas << folha->Fields(0).AsString() + u' ' + folha->Fields(1).AsString() + u' ' +
                        QString::number(centavos(folha->Fields(2).AsFloat()));
    gravadas.sort();
    EXPECT_EQ(gravadas, esperadas);
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from MET_COMISSAO")), esperadas.size());

    // The web API: one import "<company><dealership><period>" with a movement
    // per rule row that has a salary (the schemes are in the payroll table
    // too: a second payroll, asked about first).
    dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnHumanusWebServ"))
        .expectInput(QStringLiteral("Código da Folha de Pagto.:"), QStringLiteral("0042"))
        .expectMessage(QStringLiteral("estão na tabela da folha (Metadados On Line)"), mrYes)
        .expectMessage(QStringLiteral("Integração concluída."), mrOk);
    form->btnExportarTodosClick();
    ASSERT_EQ(dialogos.pending(), 0);
    ASSERT_EQ(web.importacoesHumanus().keys(), QStringList{QStringLiteral("11202503")});
    const server::ServidorWeb::ImportacaoHumanus importacao = web.importacoesHumanus().value(QStringLiteral("11202503"));
    EXPECT_EQ(importacao.empresa, 1);
    EXPECT_EQ(importacao.revenda, 1);
    QStringList enviados, esperados;
    for (const QJsonValue& v : importacao.movimentos) {
        const QJsonObject m = v.toObject();
        EXPECT_EQ(m.value(QStringLiteral("codigoFolha")).toString(), u"0042");
        EXPECT_EQ(m.value(QStringLiteral("competencia")).toInt(), 202504);
        enviados << m.value(QStringLiteral("cpf")).toString() + u' ' + m.value(QStringLiteral("rubrica")).toString() + u' ' +
                        QString::number(centavos(m.value(QStringLiteral("valor")).toDouble()));
    }
    for (const RegraPaga& r : comSalario)
        esperados << r.cpf + u' ' + r.verba + u' ' + QString::number(r.salario);
    enviados.sort();
    esperados.sort();
    EXPECT_EQ(enviados, esperados);

    // Exporting changed nothing of what was paid, and the files stay as written.
    EXPECT_EQ(e2e::pagosRevenda11(conexao), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(testsupport::readFile(txt), arquivoEsperado(arquivo, false));
}

}  // namespace
