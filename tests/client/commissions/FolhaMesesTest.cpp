// The payroll table MET_COMISSAO over consecutive months: sequences of
// computing, paying, exporting, reopening, correcting and exporting again, on
// one calculation screen or two over one database, February to April 2026,
// with the law checked after every step: the table holds, for each period,
// scheme, CPF and payroll item, exactly the figure of the payment last
// exported for that period and scheme, once, and nothing of a payment
// reopened and exported over; each row is known by what it pays; the text and
// CSV files of each export equal the screen, and a file export that is
// refused or fails leaves the last export's file as it was.
//
// Figures, worked by hand. Rules 9031 (vehicles, item 12), 9032 (parts, item
// 12) and 9033 (workshop, item 7). Scheme 931 "FOLHA UM": ANA (CPF
// 12345678901) and BRUNO (22222222222) on the three rules; 932 "FOLHA DOIS":
// ANA on 9031 and 9032. Commission of each rule, February and March alike,
// April doubled; the correction raises ANA's vehicles from 100,25 to 101,30:
//
//     rule    ANA      BRUNO
//     9031  100,25    40,00     (corrected: ANA 101,30)
//     9032    0,50      -
//     9033    5,00    10,10
//
// The two rules on item 12 are one entry, their sum:
//     931 Feb/Mar   ANA/12 100,75  ANA/7 5,00   BRUNO/12 40,00  BRUNO/7 10,10
//     931 Apr       ANA/12 201,50  ANA/7 10,00  BRUNO/12 80,00  BRUNO/7 20,20
//     931 corrected ANA/12 101,80 (101,30 + 0,50), April 203,60 (202,60 +
//                   1,00), the rest as before
//     932 Feb/Mar   ANA/12 100,75; Apr 201,50; corrected 101,80, April 203,60
// 932's ANA/12 equals 931's on the same dates: the pair an export must not
// take for one another. A scheme corrected to nothing computes 0,00 on every
// rule: its payment holds ANA/12 0,00, which replaces what it sent before,
// with zero rows shown or hidden (hidden and never exported, it sends
// nothing). A scheme left without rules computes no row: its payment holds
// nothing, and what it sent before is withdrawn.
//
// A paid month is its payment: re-exported after today's rules and users
// changed (a rule deactivated, detached, made kind "D", moved to another item;
// ANA's CPF and functional code changed or cleared; the zero options
// unticked), it sends what was paid, under the CPF, contract and unit the
// payment keeps (ANA's "F1": unit "F1", contract 0; "0099000077": unit
// "0099", contract 77). A run that stops with an error exports nothing.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <map>
#include <set>

#include <QCheckBox>

#include "client/components/TDatePicker.h"
#include "client/session/AntesDoComando.h"
#include "platform/data/Formats.h"
#include "server/modules/TdmFuncoesGeraisServer.h"
#include "tests/client/commissions/ComissaoFixture.h"
#include "tests/client/commissions/ConexaoQueCai.h"
#include "tests/client/commissions/DuasSessoesFixture.h"
#include "tests/support/Mouse.h"

namespace {

using namespace pagamento;

constexpr int kFevereiro = 990201, kMarco = 990301, kAbril = 990401;
const QString kSucesso = QStringLiteral("Execução encerrada com sucesso!");
// The first and last days of each period.
const std::map<int, int> kInicio = {{kFevereiro, int(EncodeDate(2026, 2, 1))},
                                    {kMarco, int(EncodeDate(2026, 3, 1))},
                                    {kAbril, int(EncodeDate(2026, 4, 1))}};
const std::map<int, int> kFim = {{kFevereiro, int(EncodeDate(2026, 2, 28))},
                                 {kMarco, int(EncodeDate(2026, 3, 31))},
                                 {kAbril, int(EncodeDate(2026, 4, 30))}};

// The entries of each figure set, "CPF|item|value".
const std::map<QString, QStringList> kFiguras = {
    {"931", {"12345678901|12|100.75", "12345678901|7|5.00", "22222222222|12|40.00", "22222222222|7|10.10"}},
    {"931 abril", {"12345678901|12|201.50", "12345678901|7|10.00", "22222222222|12|80.00", "22222222222|7|20.20"}},
    {"931 corrigida", {"12345678901|12|101.80", "12345678901|7|5.00", "22222222222|12|40.00", "22222222222|7|10.10"}},
    {"931 abril corrigida",
     {"12345678901|12|203.60", "12345678901|7|10.00", "22222222222|12|80.00", "22222222222|7|20.20"}},
    {"932", {"12345678901|12|100.75"}},
    {"932 abril corrigida", {"12345678901|12|203.60"}},
    {"932 abril", {"12345678901|12|201.50"}},
    {"932 corrigida", {"12345678901|12|101.80"}},
    {"932 zerada", {"12345678901|12|0.00"}},
    {"932 abril zerada", {"12345678901|12|0.00"}},
    {"931 sem oficina", {"12345678901|12|100.75", "22222222222|12|40.00"}},
    {"", {}},  // nothing shown: nothing sent
};

// The due and entry dates of the export dialog, by number.
struct Datas {
    TDateTime vencimento, lancamento;
    const char* texto;  // as the reopening names them
};
const Datas kDatas[] = {
    {},
    {EncodeDate(2026, 4, 5), EncodeDate(2026, 4, 10), "(vencimento 05/04/2026, lançamento 10/04/2026)"},
    {EncodeDate(2026, 4, 6), EncodeDate(2026, 4, 11), "(vencimento 06/04/2026, lançamento 11/04/2026)"},
};

enum class Acao {
    Calcula,       // the period chosen, the schemes marked, "Calcular"
    Paga,          // "Pagar Comissão" of what is marked
    Exporta,       // "Metadados On Line" on the dates, then the text and CSV files
    ExportaPerdida,  // the same, the commit's answer lost on the way
    ExportaDefasada,  // refused: the scheme's payment is no longer the one shown
    Reabre,        // "Reabrir Comissão" of the schemes given
    Corrige,       // the vehicle rule's figure for ANA changed
    FolhaProcessa,  // the payroll takes the rows of the period and scheme
    ExportaProcessada,  // refused: a row to replace was taken by the payroll
    Zera,          // the step's schemes corrected to nothing (every rule 0,00)
    EscondeZeradas,  // "Mostrar Regras com Comissão Zerada" unticked on the screen
    ExportaComColega,  // while the dates dialog is open, screen B reopens the
                       // step's schemes, corrects, computes, pays and exports
                       // on dates 2; OK is then refused
    ReabrePerdida,  // "Reabrir Comissão", the commit's answer lost on the way
    ExportaJunto,  // screen B exports the same schemes on the same dates at the
                   // moment this export sends its first write
    ArquivoRecusado,  // the text file, refused: screen B reopens the step's
                      // schemes as the export takes its write turn
    ArquivoFalho,  // the text file, its commit refused, then its commit's
                   // answer lost
    Hoje,          // today's rules or users changed by the step's statement
    EscondeZeros,  // both zero options unticked on the screen
    SemRegras,     // the step's schemes left without rules
    SemOficina,    // the workshop rule (item 7) detached from 931
    CalculaComFalha,  // "Calcular" of the step's schemes, the parts rule of the
                      // last one failing
    ExportaAposFalha,  // refused: the last run stopped with an error
};

struct Passo {
    Acao acao;
    char tela = 'A';
    int periodo = 0;
    QList<int> formulas = {};
    int datas = 1;
    const char* hoje = nullptr;  // Hoje: the statement
};

// What the sequences' changes of today undo: the rules, their links and the
// users as the fixture made them.
const char* const kHojeComoEra =
    "UPDATE MCC_REGRA SET ATIVA = 'S', TIPO_REGRA = 'V', VERBA = '12' WHERE COD_REGRA = 9031;"
    "UPDATE MCC_REGRA SET ATIVA = 'S', TIPO_REGRA = 'P', VERBA = '12' WHERE COD_REGRA = 9032;"
    "UPDATE MCC_REGRA SET ATIVA = 'S', TIPO_REGRA = 'O', VERBA = '7' WHERE COD_REGRA = 9033;"
    "DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO IN (931, 932);"
    "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 931, 9031), "
    "(7, 7, 931, 9032), (7, 7, 931, 9033), (7, 7, 932, 9031), (7, 7, 932, 9032);"
    "UPDATE GER_USUARIO SET CPF = '12345678901', CODIGO_FUNCIONAL = 'F1' WHERE USUARIO = 900001;";

struct Sequencia {
    const char* nome;
    QList<Passo> passos;
};

int minutoDoPasso = 0;

TDateTime relogioDoPasso()
{
    // One export a minute, from 14:25 on 31/03/2026.
    return EncodeDateTime(2026, 3, 31, 14, 25, 0, 0) + minutoDoPasso / 1440.0;
}

class FolhaMeses : public DuasSessoes {
protected:
    void SetUp() override
    {
        DuasSessoes::SetUp();
        SetClockSource(&relogioDoPasso);
        Sql(QStringLiteral(
            "UPDATE GER_USUARIO SET CPF = '22222222222' WHERE USUARIO = 900002;"
            "INSERT INTO MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) VALUES (990201, %1, %2), (990401, %3, %4);"
            "INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES "
            "(9031, 'VEICULOS FOLHA', 'V', 'S', '12'), (9032, 'PECAS FOLHA', 'P', 'S', '12'), "
            "(9033, 'OFICINA FOLHA', 'O', 'S', '7');"
            "INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, CALC_DSR, "
            "DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 931, 'FOLHA UM', '900001,900002', 'N', 'N', 'N', 1), "
            "(7, 7, 932, 'FOLHA DOIS', '900001', 'N', 'N', 'N', 1);"
            "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 931, 9031), "
            "(7, 7, 931, 9032), (7, 7, 931, 9033), (7, 7, 932, 9031), (7, 7, 932, 9032);"
            "DELETE FROM MET_COMISSAO;"
            "DELETE FROM MCC_LAYOUT_ARQUIVO;"
            "INSERT INTO MCC_LAYOUT_ARQUIVO (COD_CAMPO, NOME_CAMPO, DES_CAMPO, SELECIONADO, ORDEM, TAMANHO, TIPO, "
            "DECIMAIS) VALUES (1, 'VENDEDOR', 'VENDEDOR', 'S', 1, 6, 'N', 0), (2, 'VERBA', 'VERBA', 'S', 2, 4, 'N', 0), "
            "(3, 'TOTAL_COMISSAO', 'TOTAL_COMISSAO', 'S', 3, 10, 'D', 2);")
                .arg(kInicio.at(kFevereiro))
                .arg(kFim.at(kFevereiro))
                .arg(kInicio.at(kAbril))
                .arg(kFim.at(kAbril)));
        // The commissions of the run's period, before or after the correction.
        const auto porMes = [this](std::map<int, double> ana, std::map<int, double> bruno) {
            return [this, ana, bruno](const commissions::CalculationEngine& m) {
                if (falha_ == m.ctx.iPvCodFormula && m.ctx.sPvTipo_Regra == u"P")
                    throw Exception(QStringLiteral("Divisão por zero no percentual de lucro."));
                const double fator = zeradas_.contains(m.ctx.iPvCodFormula)         ? 0
                                     : m.inputs.periodo.trimmed().toInt() == kAbril ? 2
                                                                                    : 1;
                QList<Documento> docs;
                for (const auto& [vendedor, valores] : {std::pair{900001, ana}, std::pair{900002, bruno}})
                    if (const auto v = valores.find(corrigida_ && vendedor == 900001 ? 1 : 0); v != valores.end())
                        docs.append({vendedor, 1000, v->second * fator, {}});
                return docs;
            };
        };
        Documentos(QStringLiteral("V"), porMes({{0, 100.25}, {1, 101.30}}, {{0, 40.00}, {1, 40.00}}));
        Documentos(QStringLiteral("P"), porMes({{0, 0.50}, {1, 0.50}}, {}));
        Documentos(QStringLiteral("O"), porMes({{0, 5.00}, {1, 5.00}}, {{0, 10.10}, {1, 10.10}}));
        form->motor().calculators() = motor->calculators();
        formB->motor().calculators() = motor->calculators();
    }
    void TearDown() override
    {
        SetClockSource(nullptr);
        DuasSessoes::TearDown();
    }

    TfrmCalculoComissao* tela(char t) { return t == 'A' ? form.data() : formB.data(); }
    void usa(char t) { t == 'A' ? usaA() : usaB(); }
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
    static void VoltaALista(TfrmCalculoComissao* f)
    {
        QTabBar* abas = f->pgeCalculo->tabBar();
        testsupport::clicaMouse(abas, abas->tabRect(f->pgeCalculo->indexOf(f->tabCalculo)).center());
    }

    // The figure set a computed scheme holds now (shown or not).
    QString calculada(int periodo, int formula) const
    {
        if (semRegras_.contains(formula))
            return QString();
        if (zeradas_.contains(formula))
            return QString::number(formula) + (periodo == kAbril ? QStringLiteral(" abril") : QString()) +
                   QStringLiteral(" zerada");
        if (semOficina_ && formula == 931)
            return QStringLiteral("931 sem oficina");
        return QString::number(formula) + (periodo == kAbril ? QStringLiteral(" abril") : QString()) +
               (corrigida_ ? QStringLiteral(" corrigida") : QString());
    }

    void exportaOnline(TfrmCalculoComissao* f, int datas, const QString& mensagem)
    {
        dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaOnline"));
        dialogos.expectForm(QStringLiteral("frmDatas"), [datas](QDialog* d) {
            d->findChild<TDatePicker*>(QStringLiteral("edtDtaVencimento"))->SetDate(kDatas[datas].vencimento);
            d->findChild<TDatePicker*>(QStringLiteral("edtDtaLancamento"))->SetDate(kDatas[datas].lancamento);
            return testsupport::clicaBotao("btnOkDatas")(d);
        });
        dialogos.expectMessage(mensagem, mrOk);
        testsupport::clicaMouse(f->btnExportarTodos);
    }

    // The text and CSV files of the marked schemes hold one line per rule
    // row the screen shows for them: salesperson, item and commission.
    void arquivosIguaisATela(TfrmCalculoComissao* f)
    {
        QStringList texto, csv;
        TClientDataSet& formulas = f->motor().cdsFormula;
        TClientDataSet& regras = f->motor().cdsRegraComissao;
        QList<int> marcadas;
        for (formulas.First(); !formulas.Eof(); formulas.Next())
            if (formulas.FieldByName(QStringLiteral("EXECUTA")).AsString() == u"S")
                marcadas << formulas.FieldByName(QStringLiteral("FORMULA")).AsInteger();
        for (regras.First(); !regras.Eof(); regras.Next()) {
            if (!marcadas.contains(regras.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger()))
                continue;
            const int vendedor = regras.FieldByName(QStringLiteral("VENDEDOR")).AsInteger();
            const int verba = regras.FieldByName(QStringLiteral("VERBA")).AsInteger();
            const qint64 centavos = qRound64(regras.FieldByName(QStringLiteral("TOTAL_COMISSAO")).AsFloat() * 100);
            texto << QStringLiteral("%1%2%3").arg(vendedor, 6, 10, QChar(u'0')).arg(verba, 4, 10, QChar(u'0')).arg(centavos, 10, 10, QChar(u'0'));
            csv << QStringLiteral("7;%1;%2;%3,%4;").arg(vendedor).arg(verba).arg(centavos / 100).arg(centavos % 100, 2, 10, QChar(u'0'));
        }
        if (texto.isEmpty()) {
            // No rule row shown: a warning, before any name is asked, and no
            // file is made.
            QFile::remove(pasta.file(QStringLiteral("folha.txt")));
            dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaTexto"));
            dialogos.expectMessage(QString(), mrOk);
            testsupport::clicaMouse(f->btnExportarTodos);
            EXPECT_EQ(dialogos.asked().last().type, mtWarning);
            EXPECT_FALSE(QFile::exists(pasta.file(QStringLiteral("folha.txt"))));
            return;
        }
        for (const auto& [botao, esperado] : {std::pair{"btnFolhaTexto", texto}, std::pair{"btnFolhaCSV", csv}}) {
            const QString arquivo = pasta.file(QStringLiteral("folha.txt"));
            dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao(botao));
            dialogos.expectForm(QStringLiteral("frmArquivo"), [arquivo](QDialog* d) {
                d->findChild<QLineEdit*>(QStringLiteral("edtArqFolha"))->setText(arquivo);
                return testsupport::clicaBotao("btnOkArquivo")(d);
            });
            dialogos.expectMessage(QStringLiteral("gerado."), mrOk);
            testsupport::clicaMouse(f->btnExportarTodos);
            QFile lido(arquivo);
            ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
            QStringList linhas = QString::fromLatin1(lido.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            linhas.sort();
            QStringList e = esperado;
            e.sort();
            EXPECT_EQ(linhas, e) << botao;
        }
    }

    // The law, after every step.
    void confereLei(const QString& onde)
    {
        QStringList folha, conhecidas;
        for (const auto& [chave, exportacao] : exportadas_)
            for (const QString& l : kFiguras.at(exportacao.figuras)) {
                folha << l;
                conhecidas << QStringLiteral("%1|%2|").arg(chave.first).arg(chave.second) + l;
            }
        const auto ordenadas = [this](const QString& sql) {
            QStringList l = Tabela(sql);
            l.sort();
            return l.join(u'\n').toStdString();
        };
        folha.sort();
        conhecidas.sort();
        EXPECT_EQ(ordenadas(QStringLiteral("SELECT CPF, VDB, printf('%.2f', QUANTIDADEVALOR) FROM MET_COMISSAO")),
                  folha.join(u'\n').toStdString())
            << onde.toStdString();
        // Each row known by what it pays, at its own key and with its figure.
        EXPECT_EQ(ordenadas(QStringLiteral(
                      "SELECT e.COD_PERIODO, e.COD_COMISSAO, e.CPF, e.VDB, printf('%.2f', m.QUANTIDADEVALOR) "
                      "FROM MCC_EXPORTACAO_FOLHA e JOIN MET_COMISSAO m ON m.CPF = e.CPF AND m.VDB = e.VDB "
                      "AND m.TIPOLANCAMENTO = '1' AND m.DATAVENCIMENTO = e.DATAVENCIMENTO "
                      "AND m.DATALANCAMENTO = e.DATALANCAMENTO AND m.QUANTIDADEVALOR = e.VALOR")),
                  conhecidas.join(u'\n').toStdString())
            << onde.toStdString();
        // ANA's rows under the contract and unit of the functional code her
        // payment keeps.
        for (const auto& [chave, exportacao] : exportadas_)
            for (const QVariantList& l :
                 Linhas(QStringLiteral("SELECT m.UNIDADE, m.CONTRATO FROM MCC_EXPORTACAO_FOLHA e JOIN MET_COMISSAO m ON "
                                       "m.CPF = e.CPF AND m.VDB = e.VDB AND m.TIPOLANCAMENTO = '1' AND m.DATAVENCIMENTO = "
                                       "e.DATAVENCIMENTO AND m.DATALANCAMENTO = e.DATALANCAMENTO WHERE e.COD_PERIODO = %1 "
                                       "AND e.COD_COMISSAO = %2 AND e.CPF = '12345678901'")
                            .arg(chave.first)
                            .arg(chave.second))) {
                EXPECT_EQ(l.value(0).toString(), exportacao.funcional.left(4))
                    << onde.toStdString() << " " << chave.first << "/" << chave.second;
                EXPECT_EQ(l.value(1).toInt(), exportacao.funcional.mid(4, 6).toInt())
                    << onde.toStdString() << " " << chave.first << "/" << chave.second;
            }
        // On the days chosen for the period and scheme.
        for (const auto& [chave, exportacao] : exportadas_)
            for (const QVariantList& l : Linhas(QStringLiteral("SELECT DATAVENCIMENTO, DATALANCAMENTO FROM "
                                                               "MCC_EXPORTACAO_FOLHA WHERE COD_PERIODO = %1 AND "
                                                               "COD_COMISSAO = %2")
                                                    .arg(chave.first)
                                                    .arg(chave.second))) {
                EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy"), l.value(0).toDouble()),
                          FormatDateTime(QStringLiteral("dd/mm/yyyy"), kDatas[exportacao.datas].vencimento))
                    << onde.toStdString() << " " << chave.first << "/" << chave.second;
                EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy"), l.value(1).toDouble()),
                          FormatDateTime(QStringLiteral("dd/mm/yyyy"), kDatas[exportacao.datas].lancamento))
                    << onde.toStdString() << " " << chave.first << "/" << chave.second;
            }
    }

    // "Metadados On Line", over a connection whose commit's answer is lost
    // when the step says so, then the files.
    void exporta(const Passo& p, TfrmCalculoComissao* f)
    {
        std::unique_ptr<server::AppServer> servidorQueCai;
        std::unique_ptr<comissao::Cliente> queCai;
        if (p.acao == Acao::ExportaPerdida) {
            servidorQueCai = teste::IniciaServidorBanco(banco, [](server::ServerClassRegistry& r) {
                server::registerTdmVazozidizIzovezodazorServer(r);
                server::registerTdmFuncoesGeraisServer(r);
                comissao::registraConexaoQueCai(r, std::make_shared<std::atomic<bool>>(true));
            });
            queCai = std::make_unique<comissao::Cliente>(servidorQueCai->port());
            dmConexao = &queCai->conexao;
        }
        if (p.acao == Acao::Exporta && nadaAExportar(p.tela)) {
            // Computed, with nothing to send or withdraw: said so, before
            // any date is asked.
            dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaOnline"));
            dialogos.expectMessage(QStringLiteral("Não há informações para exportar."), mrOk);
            testsupport::clicaMouse(f->btnExportarTodos);
            EXPECT_EQ(dialogos.asked().last().type, mtWarning);
            arquivosIguaisATela(f);
            return;
        }
        // Every entry an earlier export wrote that this one no longer sends
        // is named.
        QStringList retiradas;
        for (const auto& [formula, figuras] : mostradas_[p.tela]) {
            const auto antes = exportadas_.find({periodoDaTela_[p.tela], formula});
            if (antes == exportadas_.end())
                continue;
            for (const QString& l : kFiguras.at(antes->second.figuras)) {
                const QStringList c = l.split(u'|');
                if (!kFiguras.at(figuras).filter(c[0] + u'|' + c[1] + u'|').isEmpty())
                    continue;
                retiradas << QStringLiteral("fórmula %1, período %2: CPF %3 na verba %4, valor %5")
                                 .arg(formula)
                                 .arg(periodoDaTela_[p.tela])
                                 .arg(c[0], c[1], QString(c[2]).replace(u'.', u','));
            }
        }
        exportaOnline(f, p.datas,
                      p.acao == Acao::Exporta
                          ? QStringLiteral("Atualização Online Efetuada com Sucesso !")
                          : QStringLiteral("não é possível saber se os lançamentos foram gravados.\n"
                                           "Feche o programa e abra-o novamente e exporte de novo"));
        usa(p.tela);
        if (p.acao == Acao::Exporta) {
            const QString resposta = dialogos.asked().last().text;
            EXPECT_EQ(resposta.contains(QStringLiteral("não são mais devidos")), !retiradas.isEmpty())
                << resposta.toStdString();
            for (const QString& r : retiradas)
                EXPECT_TRUE(resposta.contains(r)) << r.toStdString() << "\n" << resposta.toStdString();
        }
        if (p.acao == Acao::ExportaPerdida) {
            EXPECT_EQ(dialogos.asked().last().type, mtError);
            EXPECT_FALSE(dialogos.asked().last().text.contains(QLatin1String("procure o registro")));
        }
        // The commit was done either way.
        registraExportacao(p.tela, p.datas);
        arquivosIguaisATela(f);
    }

    // What an export of the screen's schemes leaves in the payroll table: a
    // scheme that shows nothing has its rows withdrawn.
    void registraExportacao(char t, int datas)
    {
        for (const auto& [formula, figuras] : mostradas_[t]) {
            const QPair<int, int> chave{periodoDaTela_[t], formula};
            if (figuras.isEmpty())
                exportadas_.erase(chave);
            else if (!oculta(t, figuras) || exportadas_.count(chave))
                exportadas_[chave] = {figuras, datas, funcionalMostrado_[t][formula]};
        }
    }
    // A payment of 0,00 entries on a screen that hides zero rule rows: shown
    // nowhere, sent only over an earlier export of its period and scheme.
    bool oculta(char t, const QString& figuras) const
    {
        return escondeZeradas_.count(t) && figuras.endsWith(QStringLiteral("zerada"));
    }
    // Whether an export of the screen's schemes has nothing to send nor to
    // withdraw.
    bool nadaAExportar(char t) const
    {
        for (const auto& [formula, figuras] : mostradas_.at(t)) {
            const bool exportada = exportadas_.count({periodoDaTela_.at(t), formula}) > 0;
            if (figuras.isEmpty() ? exportada : !oculta(t, figuras) || exportada)
                return false;
        }
        return true;
    }
    QString funcionalAna()
    {
        return Linhas(QStringLiteral("SELECT CODIGO_FUNCIONAL FROM GER_USUARIO WHERE USUARIO = 900001"))
            .value(0)
            .value(0)
            .toString();
    }

    // "Metadados On Line" on screen A while screen B does `colega` when the
    // dates dialog is open: A's OK is refused as out of date.
    void exportaComColega(const Passo& p)
    {
        TfrmCalculoComissao* f = tela('A');
        marcaAsMostradas('A');
        dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaOnline"));
        dialogos.expectForm(QStringLiteral("frmDatas"), [this, p](QDialog* d) {
            for (const Passo& colega : {Passo{Acao::Reabre, 'B', 0, p.formulas}, Passo{Acao::Corrige, 'B'},
                                        Passo{Acao::Calcula, 'B', periodoDaTela_['A'], p.formulas}, Passo{Acao::Paga, 'B'},
                                        Passo{Acao::Exporta, 'B', 0, {}, 2}})
                executa(colega);
            usa('A');
            d->findChild<TDatePicker*>(QStringLiteral("edtDtaVencimento"))->SetDate(kDatas[p.datas].vencimento);
            d->findChild<TDatePicker*>(QStringLiteral("edtDtaLancamento"))->SetDate(kDatas[p.datas].lancamento);
            dialogos.expectMessage(QStringLiteral("\"Comissão Paga\" por outro pagamento (no resultado, \"Comissão Paga\")."),
                                   mrOk);
            return testsupport::clicaBotao("btnOkDatas")(d);
        });
        testsupport::clicaMouse(f->btnExportarTodos);
        EXPECT_EQ(dialogos.asked().last().type, mtWarning);
        EXPECT_TRUE(dialogos.asked().last().text.contains(QStringLiteral("nada foi exportado")))
            << dialogos.asked().last().text.toStdString();
    }

    // Screen A exports; at its first write (an export that read the earlier
    // rows before taking the write turn has read them by then) screen B
    // exports the same schemes of the period on the same dates, a minute
    // later, whole. Both succeed; the table holds each entry once.
    void exportaJunto(const Passo& p)
    {
        TfrmCalculoComissao* f = tela('A');
        marcaAsMostradas('A');
        marcaAsMostradas('B');
        bool feito = false;
        session::antesDoComando() = [&, p](TdmConexao& conexao, const QString& comando) {
            if (feito || &conexao != &conexao2)
                return;
            const QString c = comando.trimmed().toLower();
            if (!c.startsWith(QStringLiteral("update")) && !c.startsWith(QStringLiteral("delete")) &&
                !c.startsWith(QStringLiteral("insert")))
                return;
            feito = true;
            // B a minute later: its rows take other instants of the days.
            ++minutoDoPasso;
            usa('B');
            exportaOnline(tela('B'), p.datas, QStringLiteral("Atualização Online Efetuada com Sucesso !"));
            usa('A');
            dialogos.expectMessage(QStringLiteral("Atualização Online Efetuada com Sucesso !"), mrOk);
        };
        dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaOnline"));
        dialogos.expectForm(QStringLiteral("frmDatas"), [this, p](QDialog* d) {
            d->findChild<TDatePicker*>(QStringLiteral("edtDtaVencimento"))->SetDate(kDatas[p.datas].vencimento);
            d->findChild<TDatePicker*>(QStringLiteral("edtDtaLancamento"))->SetDate(kDatas[p.datas].lancamento);
            return testsupport::clicaBotao("btnOkDatas")(d);
        });
        testsupport::clicaMouse(f->btnExportarTodos);
        session::antesDoComando() = nullptr;
        EXPECT_TRUE(feito);
        EXPECT_TRUE(dialogos.asked().last().text.contains(QStringLiteral("Atualização Online Efetuada com Sucesso !")))
            << dialogos.asked().last().text.toStdString();
        registraExportacao('A', p.datas);
    }

    // A text file of the step's screen that fails (Acao::ArquivoRecusado,
    // Acao::ArquivoFalho): the folder stays as the last export left it, its
    // file byte for byte, and nothing else is left there.
    void arquivoQueFalha(const Passo& p)
    {
        TfrmCalculoComissao* f = tela(p.tela);
        marcaAsMostradas(p.tela);
        const auto naPasta = [this] {
            QStringList l;
            const QDir d(pasta.path());
            for (const QString& n : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
                l << n + u'=' + QString::fromLatin1(testsupport::readFile(d.filePath(n)).toHex());
            return l;
        };
        const QStringList antes = naPasta();
        const QString arquivo = pasta.file(QStringLiteral("folha.txt"));
        const auto exportaTexto = [&](const QString& mensagem) {
            dialogos.expectForm(QStringLiteral("frmFolha"), testsupport::clicaBotao("btnFolhaTexto"));
            dialogos.expectForm(QStringLiteral("frmArquivo"), [arquivo](QDialog* d) {
                d->findChild<QLineEdit*>(QStringLiteral("edtArqFolha"))->setText(arquivo);
                return testsupport::clicaBotao("btnOkArquivo")(d);
            });
            if (!mensagem.isEmpty())
                dialogos.expectMessage(mensagem, mrOk);
            testsupport::clicaMouse(f->btnExportarTodos);
            usa(p.tela);
            EXPECT_EQ(dialogos.asked().last().type, p.acao == Acao::ArquivoRecusado ? mtWarning : mtError);
            EXPECT_EQ(naPasta(), antes) << dialogos.asked().last().text.toStdString();
        };
        if (p.acao == Acao::ArquivoRecusado) {
            bool feito = false;
            session::antesDoComando() = [&](TdmConexao& conexao, const QString& comando) {
                if (feito || &conexao != &conexao2 || !comando.trimmed().startsWith(QStringLiteral("update"), Qt::CaseInsensitive) ||
                    !comando.contains(QStringLiteral("MCC_COMISSAO_PERIODO")))
                    return;
                feito = true;
                executa(Passo{Acao::Reabre, 'B', 0, p.formulas});
                usa(p.tela);
                dialogos.expectMessage(QStringLiteral("nada foi exportado"), mrOk);
            };
            exportaTexto(QString());
            session::antesDoComando() = nullptr;
            EXPECT_TRUE(feito);
            return;
        }
        for (const bool perdida : {false, true}) {
            auto arma = std::make_shared<std::atomic<bool>>(true);
            const auto servidor = teste::IniciaServidorBanco(banco, [perdida, arma](server::ServerClassRegistry& r) {
                server::registerTdmVazozidizIzovezodazorServer(r);
                server::registerTdmFuncoesGeraisServer(r);
                if (perdida)
                    comissao::registraConexaoQueCai(r, arma);
                else
                    comissao::registraConexaoQueRecusa(r, arma);
            });
            comissao::Cliente cliente(servidor->port());
            dmConexao = &cliente.conexao;
            exportaTexto(perdida ? QStringLiteral("o arquivo [%1] não foi gerado").arg(arquivo)
                                 : QStringLiteral("Erro na Geração do Arquivo\r\nO banco de dados está ocupado"));
        }
    }

    // "Reabrir Comissão" of the step's schemes: the answer names the export
    // of a scheme whose figures are in the payroll table.
    void reabre(const Passo& p, TfrmCalculoComissao* f)
    {
        MarcaSo(f, p.formulas);
        QString falaDaFolha;
        bool processada = false;
        for (int formula : p.formulas) {
            if (const auto e = exportadas_.find({periodoDaTela_[p.tela], formula}); e != exportadas_.end())
                falaDaFolha = QString::fromUtf8(kDatas[e->second.datas].texto);
            processada = processada || processadas_.count({periodoDaTela_[p.tela], formula});
        }
        if (p.acao == Acao::ReabrePerdida) {
            // The commit done on the server, the connection dropped before
            // its answer leaves.
            std::lock_guard l(gravador->m);
            gravador->aposConfirmar = Gravador::AposConfirmar::DerrubaNaResposta;
        }
        dialogos.expectMessage(QStringLiteral("serão reabertas"), mrYes);
        dialogos.expectMessage(p.acao == Acao::ReabrePerdida ? QStringLiteral("não é possível saber se as fórmulas foram "
                                                                              "reabertas")
                                                             : kSucesso,
                               mrOk);
        testsupport::clicaMouse(f->btnReabrir);
        const QString resposta = dialogos.asked().last().text;
        // The program started again.
        if (!conexao2.SQLConnection.Connected())
            teste::ConectaDireto(apl2, conexao2, servidorPagamento->port());
        if (p.acao == Acao::ReabrePerdida) {
            // How to see it, and what stays in the payroll table.
            EXPECT_EQ(dialogos.asked().last().type, mtError);
            EXPECT_TRUE(resposta.contains(QStringLiteral("Tipo de Cálculo \"Calcular Período\""))) << resposta.toStdString();
            EXPECT_TRUE(resposta.contains(QStringLiteral("continuam lá"))) << resposta.toStdString();
        } else if (falaDaFolha.isEmpty()) {
            EXPECT_EQ(resposta, kSucesso);
        } else {
            EXPECT_TRUE(resposta.contains(falaDaFolha)) << resposta.toStdString();
            EXPECT_TRUE(resposta.contains(QStringLiteral("continuam lá"))) << resposta.toStdString();
            EXPECT_TRUE(resposta.contains(QStringLiteral("substituídos pelos do novo cálculo"))) << resposta.toStdString();
        }
        // Rows the payroll processed are named when the scheme is reopened.
        if (p.acao != Acao::ReabrePerdida) {
            EXPECT_EQ(resposta.contains(QStringLiteral("A folha de pagamento já processou estes lançamentos")), processada)
                << resposta.toStdString();
        }
        for (int formula : p.formulas)
            pagas_.erase({periodoDaTela_[p.tela], formula});
    }

    // Paying reloads the list, which clears its ticks: the user ticks the
    // schemes on screen again before exporting them.
    void marcaAsMostradas(char t)
    {
        QList<int> formulas;
        for (const auto& [formula, figuras] : mostradas_[t])
            formulas << formula;
        MarcaSo(tela(t), formulas);
    }

    void executa(const Passo& p)
    {
        ++minutoDoPasso;
        usa(p.tela);
        TfrmCalculoComissao* f = tela(p.tela);
        auto& mostradas = mostradas_[p.tela];
        switch (p.acao) {
        case Acao::Calcula: {
            f->edtPeriodo->setText(QString::number(p.periodo));
            f->edtDataIni->SetDate(kInicio.at(p.periodo));
            f->edtDataFim->SetDate(kFim.at(p.periodo));
            f->CarregaFormulas(QStringLiteral("C"));
            MarcaSo(f, p.formulas);
            periodoDaTela_[p.tela] = p.periodo;
            testsupport::clicaMouse(f->btnExecutar);
            ASSERT_EQ(f->pgeCalculo->currentWidget(), f->tabResultado);
            mostradas.clear();
            for (int formula : p.formulas) {
                const auto paga = pagas_.find({p.periodo, formula});
                mostradas[formula] = paga != pagas_.end() ? paga->second : calculada(p.periodo, formula);
                const auto funcional = funcionaisPagos_.find({p.periodo, formula});
                funcionalMostrado_[p.tela][formula] = funcional != funcionaisPagos_.end() ? funcional->second : funcionalAna();
            }
            VoltaALista(f);
            break;
        }
        case Acao::Paga:
            dialogos.expectMessage(QStringLiteral("Confirma a execução ?"), mrYes);
            dialogos.expectMessage(kSucesso, mrOk);
            testsupport::clicaMouse(f->btnGravar);
            for (const auto& [formula, figuras] : mostradas) {
                pagas_[{periodoDaTela_[p.tela], formula}] = figuras;
                funcionaisPagos_[{periodoDaTela_[p.tela], formula}] = funcionalMostrado_[p.tela][formula];
            }
            break;
        case Acao::Hoje:
            Sql(QString::fromUtf8(p.hoje));
            break;
        case Acao::EscondeZeros:
            f->chkMostrarZerados->setChecked(false);
            f->chkMostrarRegrasZeradas->setChecked(false);
            escondeZeradas_.insert(p.tela);
            escondeZerados_.insert(p.tela);
            break;
        case Acao::SemRegras:
            for (int formula : p.formulas) {
                Sql(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = %1").arg(formula));
                semRegras_.insert(formula);
            }
            break;
        case Acao::SemOficina:
            Sql(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 931 AND COD_REGRA = 9033"));
            semOficina_ = true;
            break;
        case Acao::CalculaComFalha:
            // The result keeps what the run did before it stopped; the
            // figures shown are those of the run before.
            f->edtPeriodo->setText(QString::number(p.periodo));
            f->edtDataIni->SetDate(kInicio.at(p.periodo));
            f->edtDataFim->SetDate(kFim.at(p.periodo));
            f->CarregaFormulas(QStringLiteral("C"));
            MarcaSo(f, p.formulas);
            falha_ = p.formulas.last();
            dialogos.expectMessage(QStringLiteral("Erro ao executar fórmula: Divisão por zero"), mrOk);
            testsupport::clicaMouse(f->btnExecutar);
            falha_ = 0;
            EXPECT_EQ(dialogos.asked().last().type, mtError);
            break;
        case Acao::ExportaAposFalha:
            // Refused before any target is asked, whatever is marked.
            dialogos.expectMessage(QStringLiteral("O último cálculo terminou com erro e seu resultado não pode ser "
                                                  "exportado."),
                                   mrOk);
            testsupport::clicaMouse(f->btnExportarTodos);
            EXPECT_EQ(dialogos.asked().last().type, mtWarning);
            break;
        case Acao::Exporta:
        case Acao::ExportaPerdida:
            marcaAsMostradas(p.tela);
            exporta(p, f);
            break;
        case Acao::ExportaDefasada:
            // Refused at OK, once the export holds the write turn.
            marcaAsMostradas(p.tela);
            exportaOnline(f, p.datas,
                          QStringLiteral("\"Comissão Paga\" por outro pagamento (no resultado, \"Comissão Paga\")."));
            EXPECT_EQ(dialogos.asked().last().type, mtWarning);
            break;
        case Acao::ExportaProcessada:
            marcaAsMostradas(p.tela);
            exportaOnline(f, p.datas,
                          QStringLiteral("Erro na Atualização Online !\r\nO lançamento da folha do CPF "));
            EXPECT_TRUE(dialogos.asked().last().text.contains(QStringLiteral("já foi processado pela folha de pagamento (situação P)")))
                << dialogos.asked().last().text.toStdString();
            break;
        case Acao::Reabre:
        case Acao::ReabrePerdida:
            reabre(p, f);
            break;
        case Acao::Corrige:
            corrigida_ = true;
            break;
        case Acao::Zera:
            for (int formula : p.formulas)
                zeradas_.insert(formula);
            break;
        case Acao::EscondeZeradas:
            f->chkMostrarRegrasZeradas->setChecked(false);
            escondeZeradas_.insert(p.tela);
            break;
        case Acao::ExportaComColega:
            exportaComColega(p);
            break;
        case Acao::ExportaJunto:
            exportaJunto(p);
            break;
        case Acao::ArquivoRecusado:
        case Acao::ArquivoFalho:
            arquivoQueFalha(p);
            break;
        case Acao::FolhaProcessa:
            Sql(QStringLiteral("UPDATE MET_COMISSAO SET SITUACAOLANCAMENTO = 'P' WHERE EXISTS (SELECT 1 FROM "
                               "MCC_EXPORTACAO_FOLHA e WHERE e.CPF = MET_COMISSAO.CPF AND e.VDB = MET_COMISSAO.VDB AND "
                               "e.DATAVENCIMENTO = MET_COMISSAO.DATAVENCIMENTO AND e.DATALANCAMENTO = "
                               "MET_COMISSAO.DATALANCAMENTO AND e.COD_PERIODO = %1 AND e.COD_COMISSAO = %2)")
                    .arg(p.periodo)
                    .arg(p.formulas.value(0)));
            processadas_.insert({p.periodo, p.formulas.value(0)});
            break;
        }
    }

    struct Exportacao {
        QString figuras;
        int datas = 0;
        QString funcional;  // ANA's functional code the payment keeps
    };
    bool corrigida_ = false;
    int falha_ = 0;                  // the scheme whose parts rule fails
    bool semOficina_ = false;        // 931 without its workshop rule
    std::set<int> semRegras_;        // schemes left without rules
    std::set<char> escondeZerados_;  // screens that also hide zero salespeople
    std::map<QPair<int, int>, QString> funcionaisPagos_;      // (period, scheme): ANA's code paid
    std::map<char, std::map<int, QString>> funcionalMostrado_;  // screen: scheme -> ANA's code shown
    std::set<int> zeradas_;         // schemes corrected to nothing
    std::set<char> escondeZeradas_;  // screens that hide zero rule rows
    std::set<QPair<int, int>> processadas_;  // (period, scheme): rows the payroll took
    std::map<QPair<int, int>, QString> pagas_;            // (period, scheme): the figures paid
    std::map<QPair<int, int>, Exportacao> exportadas_;    // (period, scheme): the figures last exported
    std::map<char, std::map<int, QString>> mostradas_;   // screen: scheme -> the figures it shows
    std::map<char, int> periodoDaTela_;
    testsupport::TempDir pasta;
};

TEST_F(FolhaMeses, ThePayrollTableHoldsTheLatestPaymentOfEachPeriodAndSchemeOnce)
{
    using A = Acao;
    const QList<Sequencia> sequencias = {
        {"one scheme, three months on the same dates",
         {{A::Calcula, 'A', kFevereiro, {931}}, {A::Paga}, {A::Exporta},
          {A::Calcula, 'A', kMarco, {931}}, {A::Paga}, {A::Exporta},
          {A::Calcula, 'A', kAbril, {931}}, {A::Paga}, {A::Exporta}}},
        {"two schemes exported one after the other, one corrected and exported again",
         {{A::Calcula, 'A', kMarco, {931}}, {A::Paga}, {A::Exporta},
          {A::Calcula, 'A', kMarco, {932}}, {A::Paga}, {A::Exporta},
          {A::Calcula, 'A', kMarco, {931, 932}}, {A::Exporta},
          {A::Reabre, 'A', 0, {931}}, {A::Corrige}, {A::Calcula, 'A', kMarco, {931}}, {A::Paga}, {A::Exporta},
          {A::Calcula, 'A', kMarco, {931, 932}}, {A::Exporta, 'A', 0, {}, 2}}},
        {"two screens: a payment made again by a colleague is not exported from the old list",
         {{A::Calcula, 'A', kMarco, {931, 932}}, {A::Paga}, {A::Exporta},
          {A::Calcula, 'B', kMarco, {931, 932}},
          {A::Reabre, 'A', 0, {931}}, {A::Corrige}, {A::Calcula, 'A', kMarco, {931}}, {A::Paga},
          {A::ExportaDefasada, 'B'},
          {A::Calcula, 'B', kMarco, {931}}, {A::Exporta, 'B', 0, {}, 2},
          {A::Calcula, 'A', kAbril, {931, 932}}, {A::Paga}, {A::Exporta, 'A', 0, {}, 2}}},
        {"a lost answer, the export made again, then a correction on other dates",
         {{A::Calcula, 'A', kFevereiro, {931, 932}}, {A::Paga}, {A::ExportaPerdida}, {A::Exporta},
          {A::Reabre, 'A', 0, {931}}, {A::Corrige}, {A::Calcula, 'A', kFevereiro, {931}}, {A::Paga},
          {A::Exporta, 'A', 0, {}, 2},
          {A::Calcula, 'A', kMarco, {932}}, {A::Paga}, {A::ExportaPerdida, 'A', 0, {}, 2}}},
        {"rows the payroll took are never replaced",
         {{A::Calcula, 'A', kAbril, {932}}, {A::Paga}, {A::Exporta},
          {A::FolhaProcessa, 'A', kAbril, {932}},
          {A::Reabre, 'A', 0, {932}}, {A::Calcula, 'A', kAbril, {932}}, {A::Paga}, {A::ExportaProcessada},
          {A::Calcula, 'A', kMarco, {932}}, {A::Paga}, {A::Exporta}}},
        {"a scheme corrected to nothing, zero rows hidden: its zero entry replaces what it sent, alone or beside "
         "another",
         {{A::Calcula, 'A', kAbril, {931, 932}}, {A::Paga}, {A::Exporta},
          {A::Calcula, 'A', kMarco, {932}}, {A::Paga}, {A::Exporta},
          {A::Reabre, 'A', 0, {932}}, {A::Zera, 'A', 0, {932}}, {A::EscondeZeradas},
          {A::Calcula, 'A', kMarco, {932}}, {A::Paga}, {A::Exporta},
          {A::Calcula, 'A', kAbril, {932}}, {A::Reabre, 'A', 0, {932}},
          {A::Calcula, 'A', kAbril, {931, 932}}, {A::Paga}, {A::Exporta},
          {A::Calcula, 'A', kAbril, {931, 932}}, {A::Exporta, 'A', 0, {}, 2}}},
        {"a scheme corrected to nothing, zero rows shown: its zero entry replaces what it sent",
         {{A::Calcula, 'A', kMarco, {931, 932}}, {A::Paga}, {A::Exporta},
          {A::Reabre, 'A', 0, {932}}, {A::Zera, 'A', 0, {932}},
          {A::Calcula, 'A', kMarco, {931, 932}}, {A::Paga}, {A::Exporta}}},
        {"a colleague reopens, corrects, pays and exports while the dates dialog is open",
         {{A::Calcula, 'A', kMarco, {931, 932}}, {A::Paga}, {A::Exporta},
          {A::Calcula, 'B', kMarco, {931}}, {A::Calcula, 'A', kMarco, {931, 932}},
          {A::ExportaComColega, 'A', 0, {931}},
          {A::Calcula, 'A', kMarco, {931, 932}}, {A::Exporta}}},
        {"two exports of one period and scheme at once, to new dates",
         {{A::Calcula, 'A', kMarco, {931, 932}}, {A::Paga}, {A::Exporta},
          {A::Calcula, 'B', kMarco, {931, 932}}, {A::Calcula, 'A', kMarco, {931, 932}},
          {A::ExportaJunto, 'A', 0, {}, 2},
          {A::Calcula, 'A', kMarco, {931, 932}}, {A::Exporta, 'A', 0, {}, 2}}},
        {"a refused and a failed file leave the last export's file as it was",
         {{A::Calcula, 'A', kMarco, {931, 932}}, {A::Paga}, {A::Exporta},
          {A::Calcula, 'B', kMarco, {931}}, {A::Calcula, 'A', kMarco, {931, 932}},
          {A::ArquivoFalho}, {A::ArquivoRecusado, 'A', 0, {931}},
          {A::Corrige}, {A::Calcula, 'A', kMarco, {931, 932}}, {A::Paga}, {A::Exporta, 'A', 0, {}, 2},
          {A::ArquivoFalho}}},
        {"a lost answer while reopening: the rows stay, the scheme is computed and exported again",
         {{A::Calcula, 'A', kFevereiro, {932}}, {A::Paga}, {A::Exporta},
          {A::ReabrePerdida, 'A', 0, {932}}, {A::Corrige},
          {A::Calcula, 'A', kFevereiro, {932}}, {A::Paga}, {A::Exporta}}},
        {"a paid month re-exported after each change of today's rules and users",
         {{A::Calcula, 'A', kMarco, {931, 932}}, {A::Paga}, {A::Exporta},
          {A::Hoje, 'A', 0, {}, 1, "UPDATE MCC_REGRA SET ATIVA = 'N' WHERE COD_REGRA = 9033"},
          {A::Calcula, 'A', kMarco, {931, 932}}, {A::Exporta},
          {A::Hoje, 'A', 0, {}, 1, "DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 931 AND COD_REGRA = 9031"},
          {A::Calcula, 'A', kMarco, {931, 932}}, {A::Exporta},
          {A::Hoje, 'A', 0, {}, 1, "UPDATE MCC_REGRA SET TIPO_REGRA = 'D' WHERE COD_REGRA = 9032"},
          {A::Calcula, 'A', kMarco, {931, 932}}, {A::Exporta},
          {A::Hoje, 'A', 0, {}, 1, "UPDATE MCC_REGRA SET VERBA = '8' WHERE COD_REGRA = 9031"},
          {A::Calcula, 'A', kMarco, {931, 932}}, {A::Exporta, 'A', 0, {}, 2},
          {A::Hoje, 'A', 0, {}, 1, "UPDATE GER_USUARIO SET CPF = '33333333333' WHERE USUARIO = 900001"},
          {A::Calcula, 'A', kMarco, {931, 932}}, {A::Exporta},
          {A::Hoje, 'A', 0, {}, 1, "UPDATE GER_USUARIO SET CODIGO_FUNCIONAL = '0099000077' WHERE USUARIO = 900001"},
          {A::Calcula, 'A', kMarco, {931, 932}}, {A::Exporta},
          {A::Hoje, 'A', 0, {}, 1, "UPDATE GER_USUARIO SET CPF = NULL, CODIGO_FUNCIONAL = NULL WHERE USUARIO = 900001"},
          {A::Calcula, 'A', kMarco, {932}}, {A::Exporta, 'A', 0, {}, 2},
          {A::EscondeZeros}, {A::Calcula, 'A', kMarco, {931, 932}}, {A::Exporta}}},
        {"a payment under another functional code, exported after the code changed back",
         {{A::Hoje, 'A', 0, {}, 1, "UPDATE GER_USUARIO SET CODIGO_FUNCIONAL = '0099000077' WHERE USUARIO = 900001"},
          {A::Calcula, 'A', kFevereiro, {932}}, {A::Paga},
          {A::Hoje, 'A', 0, {}, 1, "UPDATE GER_USUARIO SET CODIGO_FUNCIONAL = 'F1' WHERE USUARIO = 900001"},
          {A::Calcula, 'A', kFevereiro, {932}}, {A::Exporta}}},
        {"a scheme left without rules, paid holding nothing: reloaded or exported alone, what it sent is withdrawn",
         {{A::Calcula, 'A', kFevereiro, {931, 932}}, {A::Paga}, {A::Exporta},
          {A::Calcula, 'A', kMarco, {932}}, {A::Paga}, {A::Exporta},
          {A::Reabre, 'A', 0, {932}}, {A::SemRegras, 'A', 0, {932}},
          {A::Calcula, 'A', kMarco, {932}}, {A::Paga},
          {A::Calcula, 'A', kMarco, {932}}, {A::Exporta},
          {A::Calcula, 'A', kMarco, {932}}, {A::Exporta},
          {A::Calcula, 'A', kFevereiro, {931, 932}}, {A::Exporta, 'A', 0, {}, 2}}},
        {"a rule detached and the month paid again: the entries no longer due are withdrawn and named",
         {{A::Calcula, 'A', kMarco, {931, 932}}, {A::Paga}, {A::Exporta},
          {A::Reabre, 'A', 0, {931}}, {A::SemOficina}, {A::Calcula, 'A', kMarco, {931}}, {A::Paga},
          {A::Calcula, 'A', kMarco, {931, 932}}, {A::Exporta, 'A', 0, {}, 2}}},
        {"a paid scheme of zero entries, every zero option unticked: reloaded and exported, it replaces what it sent",
         {{A::Calcula, 'A', kAbril, {932}}, {A::Paga}, {A::Exporta},
          {A::Reabre, 'A', 0, {932}}, {A::Zera, 'A', 0, {932}}, {A::Calcula, 'A', kAbril, {932}}, {A::Paga},
          {A::EscondeZeros}, {A::Calcula, 'A', kAbril, {932}}, {A::Exporta, 'A', 0, {}, 2},
          {A::Calcula, 'A', kMarco, {932}}, {A::Paga}, {A::Exporta}}},
        {"a run that stops with an error exports nothing, not even the schemes it finished",
         {{A::Calcula, 'A', kMarco, {931, 932}}, {A::Paga}, {A::Exporta},
          {A::Reabre, 'A', 0, {931, 932}}, {A::Corrige},
          {A::CalculaComFalha, 'A', kMarco, {931, 932}}, {A::ExportaAposFalha},
          {A::Calcula, 'A', kMarco, {931, 932}}, {A::Paga}, {A::Exporta}}},
    };
    for (const Sequencia& s : sequencias) {
        SCOPED_TRACE(s.nome);
        int n = 0;
        for (const Passo& p : s.passos) {
            executa(p);
            confereLei(QStringLiteral("%1, step %2").arg(QString::fromUtf8(s.nome)).arg(++n));
            if (HasFatalFailure())
                return;
        }
        // The next sequence starts on a clean database and screens.
        for (const char* t : {"MET_COMISSAO", "MCC_EXPORTACAO_FOLHA", "MCC_COMISSAO_PERIODO", "MCC_RESUMO_PERIODO",
                              "MCC_REGRA_COMISSAO_PERIODO", "MCC_VEICULOS_PERIODO", "MCC_PECAS_PERIODO",
                              "MCC_OFICINA_PERIODO", "MCC_BOQUETA_PERIODO"})
            Sql(QStringLiteral("DELETE FROM %1 WHERE %2;")
                    .arg(QLatin1String(t), t == std::string_view("MET_COMISSAO") ? QStringLiteral("1 = 1")
                                                                                  : QStringLiteral("COD_PERIODO <> 990301 OR COD_COMISSAO IN (931, 932)")));
        Sql(QString::fromUtf8(kHojeComoEra));
        corrigida_ = false;
        zeradas_.clear();
        semRegras_.clear();
        semOficina_ = false;
        for (char t : escondeZeradas_)
            tela(t)->chkMostrarRegrasZeradas->setChecked(true);
        for (char t : escondeZerados_)
            tela(t)->chkMostrarZerados->setChecked(true);
        escondeZeradas_.clear();
        escondeZerados_.clear();
        funcionaisPagos_.clear();
        funcionalMostrado_.clear();
        processadas_.clear();
        pagas_.clear();
        exportadas_.clear();
        mostradas_.clear();
    }
}

}  // namespace
