#pragma once
// The payroll targets on the real calculation screen, two sessions over one
// stand-in and the web API stand-in: scheme 931 "FOLHA UM" pays ANA (900001,
// CPF 12345678901) 100,25 and BRUNO (900002) 40,00 on item 12; 932 "FOLHA
// DOIS" and 933 "FOLHA TRES" pay ANA; 934 belongs to dealership 7.8. The
// fixture tries a target as the user does (tenta), pays, reopens and computes
// on either screen, and reads what each target holds (enviados, verbas).
#include <QDialog>
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <map>

#include "client/components/TDatePicker.h"
#include "client/functions/HumanusAPI.h"
#include "client/functions/udmFuncoesGerais.h"
#include "server/modules/TdmFuncoesGeraisServer.h"
#include "server/web/ServidorWeb.h"
#include "tests/client/commissions/DuasSessoesFixture.h"
#include "tests/support/Mouse.h"

namespace folha {


using namespace pagamento;

enum class Destino { Tabela, Texto, Csv, Humanus, Reabre, Paga };

inline const char* nome(Destino d)
{
    switch (d) {
    case Destino::Tabela: return "tabela";
    case Destino::Texto: return "texto";
    case Destino::Csv: return "csv";
    case Destino::Humanus: return "humanus";
    case Destino::Reabre: return "reabre";
    case Destino::Paga: return "paga";
    }
    return "";
}

inline const QString kAna = QStringLiteral("12345678901");

class FolhaDestinos : public DuasSessoes {
protected:
    void SetUp() override
    {
        DuasSessoes::SetUp();
        Sql(QStringLiteral(
            "INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES "
            "(9031, 'VEICULOS FOLHA', 'V', 'S', '12');"
            "INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, CALC_DSR, "
            "DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 931, 'FOLHA UM', '900001,900002', 'N', 'N', 'N', 1), "
            "(7, 7, 932, 'FOLHA DOIS', '900001', 'N', 'N', 'N', 1), (7, 7, 933, 'FOLHA TRES', '900001', 'N', 'N', 'N', 1), "
            "(7, 8, 934, 'FOLHA OUTRA', '900001', 'N', 'N', 'N', 1);"
            "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 931, 9031), "
            "(7, 7, 932, 9031), (7, 7, 933, 9031), (7, 8, 934, 9031);"
            "DELETE FROM MCC_LAYOUT_ARQUIVO;"
            "INSERT INTO MCC_LAYOUT_ARQUIVO (COD_CAMPO, NOME_CAMPO, DES_CAMPO, SELECIONADO, ORDEM, TAMANHO, TIPO, "
            "DECIMAIS) VALUES (1, 'CPF', 'CPF', 'S', 1, 11, 'N', 0), (2, 'VERBA', 'VERBA', 'S', 2, 4, 'N', 0), "
            "(3, 'TOTAL_COMISSAO', 'TOTAL_COMISSAO', 'S', 3, 10, 'D', 2);"));
        Documentos(QStringLiteral("V"), [this](const commissions::CalculationEngine& m) {
            if (m.ctx.iPvCodFormula == falha_)
                throw Exception(QStringLiteral("Divisão por zero no percentual de lucro."));
            return QList<Documento>{{900001, 1000, 100.25, {}}, {900002, 500, brunoZerado_ ? 0.0 : 40.0, {}}};
        });
        form->motor().calculators() = motor->calculators();
        formB->motor().calculators() = motor->calculators();
        ASSERT_NE(web.escuta(), 0);
        // The general functions on a stand-in of their own over the same database.
        servidorFuncoes = teste::IniciaServidorBanco(banco, [](server::ServerClassRegistry& r) {
            server::registerTdmVazozidizIzovezodazorServer(r);
            server::registerTdmFuncoesGeraisServer(r);
        });
        teste::ConectaDireto(aplF, conexaoF, servidorFuncoes->port());
        aplF.SetEmpresa(7);
        aplF.SetRevenda(7);
        for (TAplicacao* a : {&apl2, &aplB, &aplF}) {
            a->SetLoginUsuario(QStringLiteral("zelt"));
            a->SetsPbSenhaUsuario(QStringLiteral("zelt"));
            a->SetAPIZeltDMS(web.enderecoBase());
            a->SetDirArquivosExportacao(pasta.path());
        }
        funcoes = std::make_unique<TdmFuncoesGerais>(&conexaoF, &aplF);
        // The payment the common fixture keeps in the period (scheme 905) is
        // no part of these cases: an integration would have to carry it.
        Sql(QStringLiteral("DELETE FROM MCC_COMISSAO_PERIODO WHERE COD_PERIODO = 990301 AND COD_COMISSAO = 905"));
        dmFuncoesGerais = funcoes.get();
    }
    void TearDown() override
    {
        THumanusAPI::DefineEsperaResposta(0);
        web.soltaHumanus();
        dmFuncoesGerais = nullptr;
        funcoes.reset();
        DuasSessoes::TearDown();
    }

    // The state every case starts from: nothing paid nor exported, BRUNO as
    // the fixture made him, no run failing.
    void reinicia()
    {
        QString sql;
        for (const char* t : {"MCC_COMISSAO_PERIODO", "MCC_RESUMO_PERIODO", "MCC_REGRA_COMISSAO_PERIODO",
                              "MCC_VEICULOS_PERIODO"})
            sql += QStringLiteral("DELETE FROM %1 WHERE COD_COMISSAO IN (931, 932, 933, 934);").arg(QLatin1String(t));
        Sql(sql + QStringLiteral(
                      "DELETE FROM MET_COMISSAO; DELETE FROM MCC_EXPORTACAO_FOLHA; DELETE FROM GER_USUARIO WHERE "
                      "USUARIO = 900002; INSERT INTO GER_USUARIO (USUARIO, NOME, CPF, CODIGO_FUNCIONAL) VALUES "
                      "(900002, 'BRUNO TESTE', '22222222222', '0002000020');"
                      "UPDATE MCC_REGRA SET VERBA = '12' WHERE COD_REGRA = 9031;"
                      "DELETE FROM MCC_INTEGRACAO_FOLHA; DELETE FROM MCC_INTEGRACAO_FOLHA_FORMULA; "
                      "DELETE FROM MCC_INTEGRACAO_FOLHA_MOVIMENTO; DELETE FROM MCC_INTEGRACAO_FOLHA_INICIO; "
                      "DELETE FROM MCC_INTEGRACAO_FOLHA_PAGAS; DELETE FROM MCC_EXPORTACAO_ARQUIVO_FOLHA;"
                      "INSERT OR IGNORE INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES "
                      "(7, 7, 931, 9031);"
                      "INSERT OR IGNORE INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, "
                      "PERMISSAO, CALC_DSR, DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 931, 'FOLHA UM', "
                      "'900001,900002', 'N', 'N', 'N', 1);"));
        falha_ = 0;
        brunoZerado_ = false;
        QFile::remove(arquivo());
        web.defineFimHumanus(server::ServidorWeb::FimHumanus::Responde);
        web.soltaHumanus();
        humanusEnviado();
    }
    QString arquivo() const { return pasta.file(QStringLiteral("folha.txt")); }

    void usa(char t) { t == 'A' ? usaA() : usaB(); }
    TfrmCalculoComissao* tela(char t) { return t == 'A' ? form.data() : formB.data(); }
    static void MarcaSo(TfrmCalculoComissao* f, const QList<int>& formulas)
    {
        TClientDataSet& l = f->motor().cdsFormula;
        for (l.First(); !l.Eof(); l.Next()) {
            l.Edit();
            l.FieldByName(QStringLiteral("EXECUTA"))
                .SetAsString(formulas.contains(l.FieldByName(QStringLiteral("FORMULA")).AsInteger()) ? QStringLiteral("S")
                                                                                                    : QStringLiteral("N"));
            l.Post();
        }
    }
    // "Calcular" of the schemes on a screen; `aviso` a part of the message
    // the run shows, when it shows one.
    void calcula(char t, const QList<int>& formulas, const QString& aviso = QString())
    {
        usa(t);
        TfrmCalculoComissao* f = tela(t);
        f->CarregaFormulas(QStringLiteral("C"));
        MarcaSo(f, formulas);
        if (!aviso.isEmpty())
            dialogos.expectMessage(aviso, mrOk);
        testsupport::clicaMouse(f->btnExecutar);
        usaA();
    }
    // "Pagar Comissão" of what the run computed; `semCpf`, when given, the
    // question naming the salespeople without a CPF, answered Yes.
    void paga(char t, const QString& semCpf = QString())
    {
        usa(t);
        if (!semCpf.isEmpty())
            dialogos.expectMessage(semCpf, mrYes);
        dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
        dialogos.expectMessage(QStringLiteral("Execução encerrada com sucesso!"), mrOk);
        testsupport::clicaMouse(tela(t)->btnGravar);
        usaA();
    }
    // The schemes computed on A, paid and computed again: the result shows
    // the payment reloaded.
    void pagaERecarrega(const QList<int>& formulas)
    {
        calcula('A', formulas);
        paga('A');
        calcula('A', formulas);
    }
    void reabre(char t, const QList<int>& formulas, const QString& resposta)
    {
        usa(t);
        // The list as the colleague opens it now.
        tela(t)->CarregaFormulas(QStringLiteral("C"));
        MarcaSo(tela(t), formulas);
        dialogos.expectMessage(QStringLiteral("serão reabertas"), mrYes);
        dialogos.expectMessage(resposta, mrOk);
        testsupport::clicaMouse(tela(t)->btnReabrir);
        usaA();
    }

    // The target tried on screen A with the schemes ticked: the message it
    // ends with (which must hold `mensagem`); `antes` when the export is
    // refused before any target is chosen.
    void tenta(Destino d, const QList<int>& marcadas, const QString& mensagem, bool antes,
               const QList<QPair<QString, TModalResult>>& perguntas = {})
    {
        TfrmCalculoComissao* f = form.data();
        MarcaSo(f, marcadas);
        if (d == Destino::Reabre) {
            dialogos.expectMessage(QStringLiteral("serão reabertas"), mrYes);
            dialogos.expectMessage(mensagem, mrOk);
            testsupport::clicaMouse(f->btnReabrir);
            return;
        }

        if (!antes) {
            const char* botao = d == Destino::Tabela    ? "btnFolhaOnline"
                                : d == Destino::Texto   ? "btnFolhaTexto"
                                : d == Destino::Csv     ? "btnFolhaCSV"
                                                        : "btnHumanusWebServ";
            dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao(botao));
            if (d == Destino::Tabela)
                dialogos.expectForm(QStringLiteral("frmDatas"), [](QDialog* dlg) {
                    dlg->findChild<TDatePicker*>(QStringLiteral("edtDtaVencimento"))->SetDate(EncodeDate(2026, 4, 5));
                    dlg->findChild<TDatePicker*>(QStringLiteral("edtDtaLancamento"))->SetDate(EncodeDate(2026, 4, 10));
                    return testsupport::clicaBotao("btnOkDatas")(dlg);
                });
            else if (d == Destino::Humanus)
                dialogos.expectInput(QStringLiteral("Código da Folha de Pagto.:"), QStringLiteral("1"));
            else
                dialogos.expectForm(QStringLiteral("frmArquivo"), [this](QDialog* dlg) {
                    dlg->findChild<QLineEdit*>(QStringLiteral("edtArqFolha"))->setText(arquivo());
                    return testsupport::clicaBotao("btnOkArquivo")(dlg);
                });
        }
        // The questions the target asks before it writes (a part of each, and the answer).
        for (const auto& [texto, resposta] : perguntas)
            dialogos.expectMessage(texto, resposta);
        dialogos.expectMessage(mensagem, mrOk);
        testsupport::clicaMouse(f->btnExportarTodos);
    }

    // "Integração Humanus" on screen A with the schemes ticked, ending at a
    // question (a part of it) answered so that nothing goes (No, Cancel).
    void integraAtePergunta(const QList<int>& marcadas, const QString& pergunta, TModalResult resposta)
    {
        MarcaSo(form.data(), marcadas);
        dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnHumanusWebServ"))
            .expectInput(QStringLiteral("Código da Folha de Pagto.:"), QStringLiteral("1"))
            .expectMessage(pergunta, resposta);
        testsupport::clicaMouse(form->btnExportarTodos);
        EXPECT_EQ(dialogos.pending(), 0);
    }

    // "Pagar Comissão" on screen A with the schemes ticked, answering the
    // messages `ditas` (each a part) in order.
    void tentaPagar(const QList<int>& marcadas, const QList<QPair<QString, TModalResult>>& ditas)
    {
        MarcaSo(form.data(), marcadas);
        for (const auto& [texto, resposta] : ditas)
            dialogos.expectMessage(texto, resposta);
        testsupport::clicaMouse(form->btnGravar);
    }

    // The CPFs the target sent, sorted (one per entry).
    QStringList enviados(Destino d)
    {
        QStringList cpfs;
        if (d == Destino::Tabela) {
            for (const QString& l : Tabela(QStringLiteral("SELECT CPF FROM MET_COMISSAO")))
                cpfs << l;
        } else if (d == Destino::Texto || d == Destino::Csv) {
            QFile lido(arquivo());
            if (lido.open(QIODevice::ReadOnly))
                for (const QString& l : QString::fromLatin1(lido.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                    cpfs << (d == Destino::Texto ? l.left(11) : l.section(u';', 1, 1));
        } else if (d == Destino::Humanus) {
            for (const QJsonValue& m : web.importacoesHumanus().value(QStringLiteral("77990301")).movimentos)
                cpfs << m.toObject().value(QStringLiteral("cpf")).toString();
        }
        cpfs.sort();
        return cpfs;
    }
    // The Verba of each entry the target sent (the files' second field, the
    // import's rubric).
    QStringList verbas(Destino d)
    {
        QStringList l;
        if (d == Destino::Texto || d == Destino::Csv) {
            QFile lido(arquivo());
            if (lido.open(QIODevice::ReadOnly))
                for (const QString& linha : QString::fromLatin1(lido.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                    l << (d == Destino::Texto ? linha.mid(11, 4) : linha.section(u';', 2, 2));
        } else if (d == Destino::Humanus) {
            for (const QJsonValue& m : web.importacoesHumanus().value(QStringLiteral("77990301")).movimentos)
                l << m.toObject().value(QStringLiteral("rubrica")).toString();
        } else {
            for (const QString& v : Tabela(QStringLiteral("SELECT VDB FROM MET_COMISSAO")))
                l << v;
        }
        return l;
    }
    // Whether an import reached the payroll system since the last call (it
    // is taken back, so the next one shows).
    bool humanusEnviado()
    {
        if (!web.importacoesHumanus().contains(QStringLiteral("77990301")))
            return false;
        EXPECT_TRUE(funcoes->CriaHumanusAPI()->ExcluirMovimento(QStringLiteral("77990301")));
        return true;
    }

    server::ServidorWeb web;
    testsupport::TempDir pasta;
    std::unique_ptr<server::AppServer> servidorFuncoes;
    TAplicacao aplF;
    TdmConexao conexaoF{&aplF};
    std::unique_ptr<TdmFuncoesGerais> funcoes;
    int falha_ = 0;
    bool brunoZerado_ = false;  // BRUNO's document pays 0,00
};

}  // namespace folha
