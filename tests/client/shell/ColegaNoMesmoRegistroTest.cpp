// Two bookkeepers on one period or one absence: the screen opened from the
// main window's toolbar, the colleague a second session on the same stand-in.
// The colleague's change of the record is told as a change of that record
// (the reconcile dialog, with dates and numbers as the screen shows them),
// never as a clash with another period; a delete confirmed on a question
// asked before the colleague's change deletes nothing and shows the record as
// stored, on periods, absences, schemes and rules.
#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntRegra.h"
#include "client/components/TecladoCadastro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/components/EditSelRegistro.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBNavigator.h"
#include "tests/client/commissions/ConciliacaoNaTela.h"
#include "tests/client/shell/AntesDaResposta.h"
#include "tests/client/shell/DatasCadastroFixture.h"

namespace {

using comissao::ConciliacaoNaTela;

// The colleague: a session of its own on the same stand-in, with its own
// commission module.
struct Colega {
    TAplicacao apl;
    TdmConexao conexao{&apl};
    std::unique_ptr<TdmVazozidizIzovezodazor> dm;

    explicit Colega(quint16 porta)
    {
        teste::ConectaDireto(apl, conexao, porta);
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        dm = std::make_unique<TdmVazozidizIzovezodazor>(&conexao, &apl);
    }
    // Saves `campo` of the row of `ds` that `chave` names with `valor`.
    static void grava(TClientDataSet& ds, const QString& chave, const QVariant& valorChave, const char* campo,
                      TDateTime valor)
    {
        ASSERT_TRUE(ds.Locate(chave, valorChave));
        ds.Edit();
        ds.FieldByName(QString::fromLatin1(campo)).SetAsDateTime(valor);
        ds.Post();
        ASSERT_EQ(ds.ChangeCount(), 0);
    }
};

class ColegaNoMesmoRegistro : public shelltest::DatasCadastro {
protected:
    Colega colega{servidor->port()};

    // The colleague's copy of the absences, read as the screen's search reads them.
    void abreFeriasDoColega()
    {
        TClientDataSet& ds = colega.dm->cdsFerias;
        ds.CommandText = QStringLiteral(" select MF.DTA_FERIAS_INI, MF.DTA_FERIAS_FIM, MF.USUARIO from MCC_FERIAS MF "
                                        " where MF.USUARIO <> -1 ");
        ds.Open();
    }
};

// A period nothing follows, its end moved by the colleague 10 days on; the
// user, who read it before, saves an end 15 days on. The dialog names the
// change and shows every day as a date; "Atualizar" shows the colleague's end,
// which stays stored.
TEST_F(ColegaNoMesmoRegistro, APeriodChangedByAColleagueIsReconciledNotRefusedAsAnotherPeriod)
{
    TDateTime fim = 0;
    const int periodo = ultimoPeriodo(fim);
    TfrmMntPeriodo* tela = abrePeriodos(periodo);
    ASSERT_NE(tela, nullptr);
    TClientDataSet& doColega = colega.dm->cdsPeriodo;
    doColega.Open();
    ASSERT_NO_FATAL_FAILURE(Colega::grava(doColega, QStringLiteral("COD_PERIODO"), periodo, "DTA_FIM", fim + 10));

    digitaData(tela->edtFim, fim + 15);
    ASSERT_EQ(tela->dtsCadastro->State(), dsEdit);
    {
        ConciliacaoNaTela conciliacao(dialogos);
        QTest::mouseClick(tela->navCadastro->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(conciliacao.falha, QString());
        EXPECT_EQ(conciliacao.vistos.size(), 1);
        EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Fim Período")),
                  texto(fim + 15) + u'|' + texto(fim) + u'|' + texto(fim + 10));
        const QString inicio = texto(diaGravado(
            QStringLiteral("select DTA_INICIO from MCC_PERIODO where COD_PERIODO = %1").arg(periodo)));
        EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Início Período")), inicio + u'|' + inicio + u'|' + inicio);
        EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Código")).split(u'|').value(2), QString::number(periodo));
    }
    EXPECT_EQ(tela->dtsCadastro->State(), dsBrowse);
    EXPECT_EQ(tela->edtFim->Edit()->text(), texto(fim + 10));
    EXPECT_EQ(diaGravado(QStringLiteral("select DTA_FIM from MCC_PERIODO where COD_PERIODO = %1").arg(periodo)), fim + 10);
}

// FERNANDA's absence, its end moved by the colleague to 12/01; the user saves
// 16/01: the dialog, not "Período informado contém ..."; "Atualizar" shows the
// colleague's end, which stays stored.
TEST_F(ColegaNoMesmoRegistro, AnAbsenceChangedByAColleagueIsReconciledNotRefusedAsAnotherAbsence)
{
    const int fernanda = umaAusencia();
    TfrmMntFerias* tela = abreFerias();
    ASSERT_NE(tela, nullptr);
    ASSERT_EQ(tela->edtVendedor->edit()->text(), QString::number(fernanda));
    abreFeriasDoColega();
    ASSERT_NO_FATAL_FAILURE(Colega::grava(colega.dm->cdsFerias, QStringLiteral("USUARIO"), fernanda, "DTA_FERIAS_FIM",
                                          EncodeDate(2026, 1, 12)));

    digitaData(tela->edtFim, EncodeDate(2026, 1, 16));
    ASSERT_EQ(tela->dtsCadastro->State(), dsEdit);
    {
        ConciliacaoNaTela conciliacao(dialogos);
        QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(conciliacao.falha, QString());
        EXPECT_EQ(conciliacao.vistos.size(), 1);
        EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Fim")), QStringLiteral("16/01/2026|09/01/2026|12/01/2026"));
        EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Início")), QStringLiteral("05/01/2026|05/01/2026|05/01/2026"));
    }
    EXPECT_EQ(tela->dtsCadastro->State(), dsBrowse);
    EXPECT_EQ(tela->edtFim->Edit()->text(), QStringLiteral("12/01/2026"));
    EXPECT_EQ(diaGravado(QStringLiteral("select DTA_FERIAS_FIM from MCC_FERIAS where USUARIO = %1").arg(fernanda)),
              EncodeDate(2026, 1, 12));
}

// "Excluir este registro?" up on the last period; meanwhile the colleague
// moves its end. "Sim" deletes nothing: the user is told, and the screen
// shows the period as stored, with nothing left to send.
TEST_F(ColegaNoMesmoRegistro, ADeleteAskedBeforeAColleaguesChangeDeletesNothingAndShowsTheStoredPeriod)
{
    TDateTime fim = 0;
    const int periodo = ultimoPeriodo(fim);
    TfrmMntPeriodo* tela = abrePeriodos(periodo);
    ASSERT_NE(tela, nullptr);
    TClientDataSet& doColega = colega.dm->cdsPeriodo;
    doColega.Open();
    {
        shelltest::AntesDaResposta colegaGrava(dialogos, QStringLiteral("Excluir este registro?"), [&] {
            Colega::grava(doColega, QStringLiteral("COD_PERIODO"), periodo, "DTA_FIM", fim + 10);
        });
        dialogos.expectMessage(QStringLiteral("Excluir este registro?"), mrYes);
        dialogos.expectMessage(QStringLiteral("alterado por outro usuário depois da pergunta"), mrOk);
        QTest::mouseClick(tela->navCadastro->Button(nbDelete), Qt::LeftButton);
        EXPECT_EQ(dialogos.pending(), 0);
    }
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = %1").arg(periodo)), 1);
    EXPECT_EQ(diaGravado(QStringLiteral("select DTA_FIM from MCC_PERIODO where COD_PERIODO = %1").arg(periodo)), fim + 10);
    TClientDataSet& ds = *tela->dtsCadastro->DataSet();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger(), periodo);
    EXPECT_EQ(tela->edtFim->Edit()->text(), texto(fim + 10));

    // Asked again, the question is on the stored period, and "Sim" deletes it.
    dialogos.expectMessage(QStringLiteral("Excluir este registro?"), mrYes);
    QTest::mouseClick(tela->navCadastro->Button(nbDelete), Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_PERIODO where COD_PERIODO = %1").arg(periodo)), 0);
}

// "Excluir registro?" up on FERNANDA's absence (5 to 9 January); meanwhile
// the colleague moves its end to 12/01. "OK" deletes nothing: the user is
// told, and the screen shows the absence as stored, with nothing left to send.
// Asked again, the question is on the stored absence and "OK" deletes it.
TEST_F(ColegaNoMesmoRegistro, ADeleteAskedBeforeAColleaguesChangeDeletesNothingAndShowsTheStoredAbsence)
{
    const int fernanda = umaAusencia();
    TfrmMntFerias* tela = abreFerias();
    ASSERT_NE(tela, nullptr);
    ASSERT_EQ(tela->edtVendedor->edit()->text(), QString::number(fernanda));
    abreFeriasDoColega();
    const QString guardadas = QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = %1").arg(fernanda);
    {
        shelltest::AntesDaResposta colegaGrava(dialogos, QStringLiteral("Excluir registro?"), [&] {
            Colega::grava(colega.dm->cdsFerias, QStringLiteral("USUARIO"), fernanda, "DTA_FERIAS_FIM",
                          EncodeDate(2026, 1, 12));
        });
        dialogos.expectMessage(QStringLiteral("Excluir registro?"), mrOk);
        dialogos.expectMessage(QStringLiteral("alterado por outro usuário depois da pergunta"), mrOk);
        QTest::mouseClick(tela->navManutencao->Button(nbDelete), Qt::LeftButton);
        EXPECT_EQ(dialogos.pending(), 0);
    }
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_EQ(conexao.ExecutaSQLInteger(guardadas), 1);
    EXPECT_EQ(diaGravado(QStringLiteral("select DTA_FERIAS_FIM from MCC_FERIAS where USUARIO = %1").arg(fernanda)),
              EncodeDate(2026, 1, 12));
    TClientDataSet& ds = *tela->dtsCadastro->DataSet();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(tela->edtInicio->Edit()->text(), QStringLiteral("05/01/2026"));
    EXPECT_EQ(tela->edtFim->Edit()->text(), QStringLiteral("12/01/2026"));

    dialogos.expectMessage(QStringLiteral("Excluir registro?"), mrOk);
    QTest::mouseClick(tela->navManutencao->Button(nbDelete), Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(conexao.ExecutaSQLInteger(guardadas), 0);
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(ds.ChangeCount(), 0);
}

// "Excluir este registro?" up on a scheme and on a rule, each 9002 named
// "ANTES" (the scheme with a rule attached, the rule of kind D with rows of
// kinds D and O); meanwhile the colleague renames it "DEPOIS" (and turns the
// rule into kind O). "Sim" deletes nothing, links and kind rows included: the user is
// told, and the screen shows the stored name with nothing left to send and
// nothing in editing.
TEST_F(ColegaNoMesmoRegistro, ADeleteAskedBeforeAColleaguesChangeDeletesNothingOnRulesAndSchemes)
{
    struct Caso {
        const char* botao;
        QString insere;
        QString tabela;
        QString chave;
        QString descricao;
        QString onde;
        QString dependentes;  // rows the delete would take with it
        TClientDataSet& (*doColega)(TdmVazozidizIzovezodazor&);
    };
    const Caso casos[] = {
        {"btnFormulas",
         QStringLiteral("insert into MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, "
                        "CALC_DSR, DSR_EMBUTIDO) values (1, 1, 9002, 'ANTES', '1', 'N', 'N', 'N'); "
                        "insert into MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) "
                        "select 1, 1, 9002, min(COD_REGRA) from MCC_REGRA;"),
         QStringLiteral("MCC_COMISSAO"), QStringLiteral("COD_COMISSAO"), QStringLiteral("DES_COMISSAO"),
         QStringLiteral(" where EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = 9002"),
         QStringLiteral("MCC_COMISSAO_REGRA"), [](TdmVazozidizIzovezodazor& dm) -> TClientDataSet& {
             return dm.cdsComissao;
         }},
        {"btnRegras",
         QStringLiteral("insert into MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA) values (9002, 'ANTES', 'D', 'S'); "
                        "insert into MCC_REGRA_DSR (COD_REGRA) values (9002); "
                        "insert into MCC_REGRA_OFICINA (COD_REGRA) values (9002);"),
         QStringLiteral("MCC_REGRA"), QStringLiteral("COD_REGRA"), QStringLiteral("DES_REGRA"),
         QStringLiteral(" where COD_REGRA = 9002"), QStringLiteral("MCC_REGRA_DSR"),
         [](TdmVazozidizIzovezodazor& dm) -> TClientDataSet& { return dm.cdsRegra; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.botao);
        Sql(c.insere);
        TfrmMenu& m = abre();
        QApplication::setActiveWindow(&m);
        QTest::mouseClick(m.findChild<QToolButton*>(QString::fromLatin1(c.botao)), Qt::LeftButton);
        auto* tela = qobject_cast<TfrmMntPadraoAvaCxGrid*>(m.tela(c.botao));
        ASSERT_NE(tela, nullptr);
        tela->findChild<QCheckBox*>(QStringLiteral("ckbTodos"))->setChecked(true);
        QTest::mouseClick(tela->findChild<QPushButton*>(QStringLiteral("btnProcurar")), Qt::LeftButton);
        TClientDataSet& ds = *tela->dtsCadastro->DataSet();
        ASSERT_TRUE(ds.Locate(c.chave, 9002));
        TClientDataSet& doColega = c.doColega(*colega.dm);
        doColega.CommandText = QStringLiteral("select * from ") + c.tabela + c.onde;
        doColega.Open();
        {
            shelltest::AntesDaResposta colegaGrava(dialogos, QStringLiteral("Excluir este registro?"), [&] {
                doColega.Edit();
                doColega.FieldByName(c.descricao).SetAsString(QStringLiteral("DEPOIS"));
                if (TField* tipo = doColega.FindField(QStringLiteral("TIPO_REGRA")))
                    tipo->SetAsString(QStringLiteral("O"));
                doColega.Post();
                ASSERT_EQ(doColega.ChangeCount(), 0);
            });
            dialogos.expectMessage(QStringLiteral("Excluir este registro?"), mrYes);
            dialogos.expectMessage(QStringLiteral("alterado por outro usuário depois da pergunta"), mrOk);
            QTest::mouseClick(tela->navManutencao->Button(nbDelete), Qt::LeftButton);
            EXPECT_EQ(dialogos.pending(), 0);
        }
        EXPECT_EQ(dialogos.asked().last().type, mtWarning);
        EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select ") + c.descricao + QStringLiteral(" from ") + c.tabela +
                                           c.onde),
                  QStringLiteral("DEPOIS"));
        EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from ") + c.dependentes + c.onde), 1);
        EXPECT_EQ(ds.State(), dsBrowse);
        EXPECT_EQ(ds.ChangeCount(), 0);
        EXPECT_EQ(ds.FieldByName(c.chave).AsInteger(), 9002);
        EXPECT_EQ(ds.FieldByName(c.descricao).AsString(), QStringLiteral("DEPOIS"));
        EXPECT_EQ(tela->findChild<TDBEdit*>(QStringLiteral("edtDescricao"))->text(), QStringLiteral("DEPOIS"));
        EXPECT_FALSE(tela->navManutencao->Button(nbPost)->isEnabled());
        // Nor a page of the screen (the rule's kind row) left in editing.
        for (const TDataSource* fonte : tela->findChildren<TDataSource*>())
            if (fonte->DataSet()) {
                EXPECT_FALSE(fonte->DataSet()->State() == dsEdit || fonte->DataSet()->State() == dsInsert)
                    << fonte->DataSet()->Name.toStdString();
            }
        tela->close();
        doColega.Close();
    }
}

}  // namespace

namespace {

// A rule is its header and its kind row (with the tiers), a scheme its
// header and its rule links. "Excluir este registro?" up on rule 9002 (kind
// V) and on scheme 9002 (one rule attached); meanwhile the colleague, in a
// session of its own, changes the rule's "Faixa 2" value, adds a part the
// rule's screen never showed (a cost line while "Fórmula Custeio" was never
// opened, a parameter row of another kind), or attaches another rule to the
// scheme. "Sim" deletes nothing: the user is told as for a
// change of the header, and the screen shows the part as stored. Asked
// again, the question is on the stored record and "Sim" deletes it.
TEST_F(ColegaNoMesmoRegistro, ADeleteAskedBeforeAColleagueChangedAPartDeletesNothing)
{
    struct Caso {
        const char* botao;
        QString insere;
        QString chave;
        QString colegaMuda;
        QString partes;  // the count of the part's rows
        int partesDepois;
        QString tabela;
        QString onde;
        bool faixaNaTela = false;  // the changed tier is on the rule's page
    };
    const QString regraSemLinhas =
        QStringLiteral("insert into MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA) values (9002, 'REGRA', 'V', 'S'); "
                       "insert into MCC_REGRA_VEICULO (COD_REGRA) values (9002);");
    const Caso casos[] = {
        {"btnRegras",
         QStringLiteral("insert into MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA) values (9002, 'REGRA', 'V', 'S'); "
                        "insert into MCC_REGRA_VEICULO (COD_REGRA, FAIXA2_INI, FAIXA2_FIM, VAL_FAIXA2) "
                        "values (9002, 0, 1000, 10);"),
         QStringLiteral("COD_REGRA"),
         QStringLiteral("update MCC_REGRA_VEICULO set VAL_FAIXA2 = 25 where COD_REGRA = 9002"),
         QStringLiteral("select count(*) from MCC_REGRA_VEICULO where COD_REGRA = 9002 and VAL_FAIXA2 = 25"), 1,
         QStringLiteral("MCC_REGRA"), QStringLiteral(" where COD_REGRA = 9002"), true},
        // Parts the screen never showed: a cost line ("Fórmula Custeio" never
        // opened), a parameter row of another kind.
        {"btnRegras", regraSemLinhas, QStringLiteral("COD_REGRA"),
         QStringLiteral("insert into MCC_REGRA_FORMULA_CUSTEIO (COD_REGRA, ORDEM, EMPRESA_FORMULA, FORMULA, LINHA_FORMULA, "
                        "TIPO, PER_COMISSAO) values (9002, 1, 1, 'F1', 1, 'P', 10)"),
         QStringLiteral("select count(*) from MCC_REGRA_FORMULA_CUSTEIO where COD_REGRA = 9002"), 1,
         QStringLiteral("MCC_REGRA"), QStringLiteral(" where COD_REGRA = 9002")},
        {"btnRegras", regraSemLinhas, QStringLiteral("COD_REGRA"),
         QStringLiteral("insert into MCC_REGRA_PECA (COD_REGRA) values (9002)"),
         QStringLiteral("select count(*) from MCC_REGRA_PECA where COD_REGRA = 9002"), 1, QStringLiteral("MCC_REGRA"),
         QStringLiteral(" where COD_REGRA = 9002")},
        {"btnFormulas",
         QStringLiteral("insert into MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, "
                        "CALC_DSR, DSR_EMBUTIDO) values (1, 1, 9002, 'FORMULA', '1', 'N', 'N', 'N'); "
                        "insert into MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) "
                        "select 1, 1, 9002, min(COD_REGRA) from MCC_REGRA;"),
         QStringLiteral("COD_COMISSAO"),
         QStringLiteral("insert into MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) "
                        "select 1, 1, 9002, max(COD_REGRA) from MCC_REGRA"),
         QStringLiteral("select count(*) from MCC_COMISSAO_REGRA where EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = 9002"),
         2, QStringLiteral("MCC_COMISSAO"), QStringLiteral(" where EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = 9002")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.botao);
        Sql(c.insere);
        TfrmMenu& m = abre();
        QApplication::setActiveWindow(&m);
        QTest::mouseClick(m.findChild<QToolButton*>(QString::fromLatin1(c.botao)), Qt::LeftButton);
        auto* tela = qobject_cast<TfrmMntPadraoAvaCxGrid*>(m.tela(c.botao));
        ASSERT_NE(tela, nullptr);
        tela->findChild<QCheckBox*>(QStringLiteral("ckbTodos"))->setChecked(true);
        QTest::mouseClick(tela->findChild<QPushButton*>(QStringLiteral("btnProcurar")), Qt::LeftButton);
        TClientDataSet& ds = *tela->dtsCadastro->DataSet();
        ASSERT_TRUE(ds.Locate(c.chave, 9002));
        QCoreApplication::processEvents();
        {
            shelltest::AntesDaResposta colegaGrava(dialogos, QStringLiteral("Excluir este registro?"), [&] {
                ASSERT_TRUE(colega.conexao.ExecutaDML(c.colegaMuda));
            });
            dialogos.expectMessage(QStringLiteral("Excluir este registro?"), mrYes);
            dialogos.expectMessage(QStringLiteral("alterado por outro usuário depois da pergunta"), mrOk);
            QTest::mouseClick(tela->navManutencao->Button(nbDelete), Qt::LeftButton);
            EXPECT_EQ(dialogos.pending(), 0);
        }
        EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from ") + c.tabela + c.onde), 1);
        EXPECT_EQ(conexao.ExecutaSQLInteger(c.partes), c.partesDepois);
        EXPECT_EQ(ds.State(), dsBrowse);
        EXPECT_EQ(ds.ChangeCount(), 0);
        EXPECT_EQ(ds.FieldByName(c.chave).AsInteger(), 9002);
        // The part as stored, on the screen.
        if (auto* regras = qobject_cast<TfrmMntFormulaComissao*>(tela)) {
            EXPECT_EQ(regras->dtsComissaoRegra->DataSet()->RecordCount(), 2);
        } else if (c.faixaNaTela) {
            auto* regra = qobject_cast<TfrmMntRegra*>(tela);
            ASSERT_NE(regra, nullptr);
            const TClientDataSet& veiculo = *regra->dtsTipo[commissions::pgVeiculos]->DataSet();
            EXPECT_EQ(veiculo.FieldByName(QStringLiteral("VAL_FAIXA2")).AsFloat(), 25.0);
        }

        // Asked again, on the record as stored: "Sim" deletes it.
        dialogos.expectMessage(QStringLiteral("Excluir este registro?"), mrYes);
        QTest::mouseClick(tela->navManutencao->Button(nbDelete), Qt::LeftButton);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from ") + c.tabela + c.onde), 0);
        EXPECT_EQ(conexao.ExecutaSQLInteger(c.partes), 0);
        tela->close();
    }
}

// Rule 9002's "Fórmula Custeio" page shown (two cost lines), then rule 9003
// (kind V, no line) made current: "Sim" to its delete deletes 9003, its
// parts compared with its own rows, never with the lines read for 9002.
TEST_F(ColegaNoMesmoRegistro, ADeleteComparesOnlyThePartsOfTheRuleBeingDeleted)
{
    Sql(QStringLiteral("insert into MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA) values (9002, 'COM LINHAS', 'V', 'S'), "
                       "(9003, 'SEM LINHAS', 'V', 'S'); "
                       "insert into MCC_REGRA_VEICULO (COD_REGRA) values (9002), (9003); "
                       "insert into MCC_REGRA_FORMULA_CUSTEIO (COD_REGRA, ORDEM, EMPRESA_FORMULA, FORMULA, LINHA_FORMULA, "
                       "TIPO, PER_COMISSAO) values (9002, 1, 1, 'F1', 1, 'P', 10), (9002, 2, 1, 'F1', 2, 'P', 5);"));
    TfrmMenu& m = abre();
    auto* tela = abreNaRegra(m, 9002);
    ASSERT_NE(tela, nullptr);
    TClientDataSet& ds = *tela->dtsCadastro->DataSet();
    tela->pgcSubTipo[commissions::pgVeiculos]->setCurrentWidget(tela->tstFormulaCusteio);
    QCoreApplication::processEvents();
    ASSERT_EQ(tela->dtsFormulaCusteio->DataSet()->RecordCount(), 2);
    ASSERT_TRUE(ds.Locate(QStringLiteral("COD_REGRA"), 9003));
    QCoreApplication::processEvents();

    dialogos.expectMessage(QStringLiteral("Excluir este registro?"), mrYes);
    QTest::keyClick(tela->edtDescricao, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dialogos.asked().size(), 1) << dialogos.asked().last().text.toStdString();
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_REGRA where COD_REGRA = 9003")), 0);
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_REGRA_FORMULA_CUSTEIO where COD_REGRA = 9002")), 2);
}

// "Excluir registro?" up on FERNANDA's absence (5 to 9 January); meanwhile
// the colleague moves its start to 06/01. "OK" deletes nothing and says the
// absence was changed and not deleted; the page shows it as stored (it still
// keeps her sales out), and asked again "OK" deletes it.
TEST_F(ColegaNoMesmoRegistro, ADeleteAskedBeforeAColleagueMovedTheAbsencesStartSaysItWasChanged)
{
    const int fernanda = umaAusencia();
    TfrmMntFerias* tela = abreFerias();
    ASSERT_NE(tela, nullptr);
    abreFeriasDoColega();
    const QString guardadas = QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = %1").arg(fernanda);
    {
        shelltest::AntesDaResposta colegaGrava(dialogos, QStringLiteral("Excluir registro?"), [&] {
            Colega::grava(colega.dm->cdsFerias, QStringLiteral("USUARIO"), fernanda, "DTA_FERIAS_INI",
                          EncodeDate(2026, 1, 6));
        });
        dialogos.expectMessage(QStringLiteral("Excluir registro?"), mrOk);
        dialogos.expectMessage(QStringLiteral("alterado por outro usuário depois da pergunta e não foi excluído"), mrOk);
        QTest::mouseClick(tela->navManutencao->Button(nbDelete), Qt::LeftButton);
        EXPECT_EQ(dialogos.pending(), 0);
    }
    EXPECT_EQ(conexao.ExecutaSQLInteger(guardadas), 1);
    TClientDataSet& ds = *tela->dtsCadastro->DataSet();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(tela->edtInicio->Edit()->text(), QStringLiteral("06/01/2026"));

    dialogos.expectMessage(QStringLiteral("Excluir registro?"), mrOk);
    QTest::mouseClick(tela->navManutencao->Button(nbDelete), Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(conexao.ExecutaSQLInteger(guardadas), 0);
}

// "Excluir registro?" up on FERNANDA's absence (5 to 9 January); meanwhile
// the colleague deletes it and stores another, 8 to 14 January. "OK" deletes
// nothing and says the absence was deleted and another stored; the screen no
// longer shows the absence that is gone, nor the colleague's in its place,
// so a second delete asks nothing and deletes nothing.
TEST_F(ColegaNoMesmoRegistro, ADeleteAskedBeforeAColleagueReplacedTheAbsenceSaysSoAndDeletesNothing)
{
    const int fernanda = umaAusencia();
    TfrmMntFerias* tela = abreFerias();
    ASSERT_NE(tela, nullptr);
    const QString daColega =
        QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = %1 and DTA_FERIAS_INI = %2 and DTA_FERIAS_FIM = %3")
            .arg(fernanda)
            .arg(EncodeDate(2026, 1, 8))
            .arg(EncodeDate(2026, 1, 14));
    {
        shelltest::AntesDaResposta colegaTroca(dialogos, QStringLiteral("Excluir registro?"), [&] {
            ASSERT_TRUE(colega.conexao.ExecutaDML(QStringLiteral("delete from MCC_FERIAS where USUARIO = %1").arg(fernanda)));
            ASSERT_TRUE(colega.conexao.ExecutaDML(
                QStringLiteral("insert into MCC_FERIAS (USUARIO, DTA_FERIAS_INI, DTA_FERIAS_FIM) values (%1, %2, %3)")
                    .arg(fernanda)
                    .arg(EncodeDate(2026, 1, 8))
                    .arg(EncodeDate(2026, 1, 14))));
        });
        dialogos.expectMessage(QStringLiteral("Excluir registro?"), mrOk);
        dialogos.expectMessage(QStringLiteral("excluído por outro usuário depois da pergunta, e outro registro foi gravado"),
                               mrOk);
        QTest::mouseClick(tela->navManutencao->Button(nbDelete), Qt::LeftButton);
        EXPECT_EQ(dialogos.pending(), 0);
    }
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_FALSE(dialogos.asked().last().text.contains(QStringLiteral("alterado"))) << dialogos.asked().last().text.toStdString();
    EXPECT_EQ(conexao.ExecutaSQLInteger(daColega), 1);
    TClientDataSet& ds = *tela->dtsCadastro->DataSet();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(tela->edtInicio->Edit()->text().remove(u'/').remove(u'_').trimmed(), QString());

    // A second delete reaches nothing: no question, the colleague's absence stays.
    const int perguntas = int(dialogos.asked().size());
    QTest::mouseClick(tela->navManutencao->Button(nbDelete), Qt::LeftButton);
    EXPECT_EQ(int(dialogos.asked().size()), perguntas);
    EXPECT_EQ(conexao.ExecutaSQLInteger(daColega), 1);
}

// "Corrigir" in the reconcile dialog of a period, a text that is no day
// typed over the end day: refused as no valid date (the field holds days,
// not times), a day before 1900 in the words the date edit says it in; a
// valid day typed then is stored.
TEST_F(ColegaNoMesmoRegistro, ACorrectionOfADayIsRefusedAsNoValidDate)
{
    const struct {
        const char* texto;
        const char* recusa;
    } casos[] = {
        {"32/13/2025", "'32/13/2025' não é uma data válida"},
        {"10/12/0025", "'10/12/0025' não é uma data válida: o ano deve ser de 1900 em diante"},
    };
    TDateTime fim = 0;
    const int periodo = ultimoPeriodo(fim);
    TfrmMntPeriodo* tela = abrePeriodos(periodo);
    ASSERT_NE(tela, nullptr);
    TClientDataSet& doColega = colega.dm->cdsPeriodo;
    int passo = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const TDateTime base = fim + 20 * passo++;
        doColega.Close();
        doColega.Open();
        ASSERT_NO_FATAL_FAILURE(Colega::grava(doColega, QStringLiteral("COD_PERIODO"), periodo, "DTA_FIM", base + 10));
        digitaData(tela->edtFim, base + 15);
        dialogos.expectMessage(QString::fromUtf8(c.recusa), mrOk);
        {
            ConciliacaoNaTela conciliacao(dialogos);
            conciliacao.acao = QStringLiteral("Corrigir");
            conciliacao.correcoes = {{QStringLiteral("Fim Período"), QString::fromLatin1(c.texto)}};
            conciliacao.depoisDaRecusa = {{QStringLiteral("Fim Período"), texto(base + 20)}};
            QTest::mouseClick(tela->navCadastro->Button(nbPost), Qt::LeftButton);
            EXPECT_EQ(conciliacao.falha, QString());
        }
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(diaGravado(QStringLiteral("select DTA_FIM from MCC_PERIODO where COD_PERIODO = %1").arg(periodo)),
                  base + 20);
    }
}

}  // namespace

namespace {

// The demo's "VEICULOS PERCENTUAL FIXO": this user types a new "% Comissão
// Fixo" on its kind page while the colleague deletes the rule. The save
// opens the kind row's reconcile dialog ("Excluído por outro usuário");
// "Cancelar" takes the rule off the screen, which shows the list's current
// record: no header of a rule that is gone, no kind row started for it.
TEST_F(ColegaNoMesmoRegistro, ARuleAColleagueDeletedLeavesTheScreenAfterCancel)
{
    const int regra = conexao.ExecutaSQLInteger(
        QStringLiteral("select min(COD_REGRA) from MCC_REGRA where DES_REGRA = 'VEICULOS PERCENTUAL FIXO'"));
    ASSERT_GT(regra, 0);
    TfrmMenu& m = abre();
    auto* tela = abreNaRegra(m, regra);
    ASSERT_NE(tela, nullptr);
    TClientDataSet& ds = *tela->dtsCadastro->DataSet();
    for (const char* tabela : {"MCC_REGRA_FORMULA_CUSTEIO", "MCC_REGRA_VEICULO", "MCC_COMISSAO_REGRA", "MCC_REGRA"})
        ASSERT_TRUE(colega.conexao.ExecutaDML(
            QStringLiteral("delete from %1 where COD_REGRA = %2").arg(QLatin1String(tabela)).arg(regra)));

    QTest::mouseClick(tela->navManutencao->Button(nbEdit), Qt::LeftButton);
    auto* fixo = qobject_cast<QLineEdit*>(tela->controle(commissions::pgVeiculos, QStringLiteral("PER_COMISSAO")));
    ASSERT_NE(fixo, nullptr);
    QTest::mouseClick(fixo, Qt::LeftButton);
    fixo->selectAll();
    QTest::keyClicks(fixo, QStringLiteral("7"));
    {
        ConciliacaoNaTela conciliacao(dialogos);
        conciliacao.acao = QStringLiteral("Cancelar");
        QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(conciliacao.falha, QString());
        EXPECT_TRUE(conciliacao.titulo.contains(QStringLiteral("Excluído por outro usuário")))
            << conciliacao.titulo.toStdString();
    }
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_TRUE(ds.Lookup(QStringLiteral("COD_REGRA"), regra, QStringLiteral("COD_REGRA")).isNull());
    EXPECT_NE(ds.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), regra);
    EXPECT_FALSE(components::listaEscondeRegistro(*tela->vwResultado->gridWidget(), ds));
    EXPECT_EQ(tela->edtDescricao->text(), ds.FieldByName(QStringLiteral("DES_REGRA")).AsString());
    // No page holds or starts a row of the rule that is gone.
    for (const TDataSource* fonte : tela->findChildren<TDataSource*>()) {
        const TClientDataSet* pagina = fonte->DataSet();
        const TField* codigo = pagina && pagina->Active() ? pagina->FindField(QStringLiteral("COD_REGRA")) : nullptr;
        if (codigo) {
            EXPECT_NE(codigo->AsInteger(), regra) << pagina->Name.toStdString();
        }
    }
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_REGRA where COD_REGRA = %1").arg(regra)), 0);
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_REGRA_VEICULO where COD_REGRA = %1").arg(regra)), 0);
}

}  // namespace
