// "Duplicar" and "&Procurar" on the rule screen opened from the main
// window's toolbar, every rule listed and the result list's filter row typed:
// a copy the filter row would hide is shown, a search whose rules the filter
// row hides says so, a copy with no rule on screen or of a kind with no
// parameters on screen is refused in words before a code is drawn, and every
// other demo rule copies.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "client/commissions/Consulta.h"
#include "client/commissions/MntRegra.h"
#include "client/components/TecladoCadastro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "tests/client/shell/MenuFixture.h"

namespace {

const QString kNenhumRegistro = QStringLiteral("Nenhum registro foi encontrado para as opções informadas.");
const QString kFiltroEsconde = QStringLiteral("O filtro da lista esconde os registros encontrados");

class CopiaSobFiltro : public shelltest::RoadLogada {
protected:
    // Regras from the toolbar, "&Limpar", "Todos", "&Procurar".
    TfrmMntRegra* abreRegras()
    {
        TfrmMenu& m = abre();
        QApplication::setActiveWindow(&m);
        QTest::mouseClick(m.btnRegras, Qt::LeftButton);
        tela_ = qobject_cast<TfrmMntRegra*>(m.tela("btnRegras"));
        if (tela_)
            procuraTodas();
        return tela_;
    }
    void procuraTodas()
    {
        QTest::mouseClick(tela_->btnLimpar, Qt::LeftButton);
        tela_->ckbTodos->setChecked(true);
        QTest::mouseClick(tela_->btnProcurar, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    ui::GridWidget& lista() { return *tela_->vwResultado->gridWidget(); }
    // Types `texto` into the filter row's "Descrição" and opens the first rule shown.
    void filtra(const QString& texto)
    {
        QLineEdit* filtro = lista().filterEdit(QStringLiteral("DES_REGRA"));
        ASSERT_NE(filtro, nullptr);
        QTest::mouseClick(filtro, Qt::LeftButton);
        QTest::keyClicks(filtro, texto);
        QCoreApplication::processEvents();
    }
    int mostradas()
    {
        int n = 0;
        for (int r = 0; r < lista().model()->displayRowCount(); ++r)
            n += lista().model()->sourceRowOfDisplay(r) >= 0 ? 1 : 0;
        return n;
    }
    TClientDataSet& regras() { return *tela_->dtsCadastro->DataSet(); }
    int atual() { return regras().IsEmpty() ? 0 : regras().FieldByName(QStringLiteral("COD_REGRA")).AsInteger(); }
    int numero(const QString& sql) { return conexao.ExecutaSQLInteger(sql); }
    int contador()
    {
        return numero(QStringLiteral("select coalesce(max(PROXIMO_NUMERO), 0) from GER_NUMERADOR where TABELA = 'MCC_REGRA'"));
    }
    // "Duplicar", the description typed in its dialog and its "Duplicar" clicked.
    void duplica(const QString& descricao)
    {
        dialogos.expectForm(QStringLiteral("mformDuplica"), [this, descricao](QDialog* d) {
            d->show();
            tela_->edtDescricaoDuplica->setText(descricao);
            QTest::mouseClick(tela_->btnGerar, Qt::LeftButton);
            return mrCancel;
        });
        QTest::mouseClick(tela_->btnDuplicar, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    TfrmMntRegra* tela_ = nullptr;
};

// The filter row holds "PECAS Q": "Duplicar" of the one rule shown stores the
// copy and shows it (the filter row cleared with the other filters), with no
// word of nothing found; the page and the list show the copy.
TEST_F(CopiaSobFiltro, ACopyTheFilterRowWouldHideIsShown)
{
    ASSERT_NE(abreRegras(), nullptr);
    ASSERT_NO_FATAL_FAILURE(filtra(QStringLiteral("PECAS Q")));
    ASSERT_EQ(mostradas(), 1);
    const int origem = atual();
    ASSERT_GT(origem, 0);

    duplica(QStringLiteral("COPIA CEM"));
    EXPECT_EQ(dialogos.pending(), 0);
    for (const ui::DialogRecord& d : dialogos.asked())
        EXPECT_NE(d.kind, ui::DialogRecord::Kind::Message) << d.text.toStdString();
    const int copia = numero(QStringLiteral("select max(COD_REGRA) from MCC_REGRA where DES_REGRA = 'COPIA CEM'"));
    ASSERT_GT(copia, origem);
    EXPECT_EQ(numero(QStringLiteral("select count(*) from MCC_REGRA_PECA where COD_REGRA = %1").arg(copia)), 1);
    EXPECT_EQ(atual(), copia);
    EXPECT_EQ(tela_->edtDescricao->text(), QStringLiteral("COPIA CEM"));
    EXPECT_EQ(lista().filterEdit(QStringLiteral("DES_REGRA"))->text(), QString());
    EXPECT_EQ(mostradas(), 1);
    EXPECT_FALSE(components::listaEscondeRegistro(lista(), regras()));
}

// A plain search for a rule the filter row hides says that the filter row
// hides it; a search that finds nothing still says nothing was found.
TEST_F(CopiaSobFiltro, ASearchWhoseRulesTheFilterRowHidesSaysSo)
{
    ASSERT_NE(abreRegras(), nullptr);
    ASSERT_NO_FATAL_FAILURE(filtra(QStringLiteral("PECAS Q")));
    const int boqueta = numero(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where DES_REGRA = 'BOQUETA'"));
    ASSERT_GT(boqueta, 0);
    struct Caso {
        int codigo;
        QString aviso;
    };
    for (const Caso& c : {Caso{boqueta, kFiltroEsconde}, Caso{99999, kNenhumRegistro}}) {
        SCOPED_TRACE(c.codigo);
        tela_->ckbTodos->setChecked(false);
        tela_->edtRegra->setText(QString::number(c.codigo));
        dialogos.expectMessage(c.aviso, mrOk);
        QTest::mouseClick(tela_->btnProcurar, Qt::LeftButton);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    }
}

// "Duplicar" with the list filtered to no rule, of a paid weekly rest rule
// (kind "D", no kind page), and of a new rule not saved yet: refused in
// words, no dialog, no code drawn, nothing stored; the new rule stays in
// its insert.
TEST_F(CopiaSobFiltro, ACopyOfNoRuleOrOfAKindWithoutParametersIsRefusedBeforeACodeIsDrawn)
{
    ASSERT_NE(abreRegras(), nullptr);
    const int regras0 = numero(QStringLiteral("select count(*) from MCC_REGRA"));
    struct Caso {
        QString filtro;
        QString recusa;
        bool inclusao = false;  // a new rule being included, not yet saved
    };
    const Caso casos[] = {
        {QStringLiteral("NENHUMA REGRA ASSIM"), QStringLiteral("Não há regra na tela para duplicar.")},
        {QStringLiteral("DSR"), QStringLiteral("Uma regra do tipo DSR não pode ser duplicada.")},
        {QString(),
         QStringLiteral("A regra na tela ainda não foi gravada e não pode ser duplicada: grave-a (ou cancele a "
                        "inclusão) antes de duplicar."),
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.filtro.toStdString());
        components::limpaFiltroDaLista(lista());
        ASSERT_NO_FATAL_FAILURE(filtra(c.filtro));
        if (c.filtro == QStringLiteral("DSR")) {
            ASSERT_TRUE(regras().Locate(QStringLiteral("TIPO_REGRA"), QStringLiteral("D")));
        }
        if (c.inclusao) {
            tela_->pgePrincipal->setCurrentWidget(tela_->tabManutencao);
            QTest::mouseClick(tela_->navManutencao->Button(nbInsert), Qt::LeftButton);
            ASSERT_EQ(regras().State(), dsInsert);
        }
        const int contadorAntes = contador();
        dialogos.expectMessage(c.recusa, mrOk);
        QTest::mouseClick(tela_->btnDuplicar, Qt::LeftButton);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(numero(QStringLiteral("select count(*) from MCC_REGRA")), regras0);
        EXPECT_EQ(contador(), contadorAntes);
        if (c.inclusao) {
            EXPECT_EQ(regras().State(), dsInsert);
            QTest::mouseClick(tela_->navManutencao->Button(nbCancel), Qt::LeftButton);
        }
    }
}

// Every demo rule but the paid weekly rest kind copies through the screen,
// its kind row with it.
TEST_F(CopiaSobFiltro, EveryDemoRuleButThePaidWeeklyRestKindCopies)
{
    ASSERT_NE(abreRegras(), nullptr);
    const std::unique_ptr<TClientDataSet> demo(commissions::consulta(
        conexao, QStringLiteral("select COD_REGRA, TIPO_REGRA from MCC_REGRA where TIPO_REGRA <> 'D' order by COD_REGRA")));
    ASSERT_GT(demo->RecordCount(), 10);
    static const QHash<QString, QString> tabelas = {
        {QStringLiteral("V"), QStringLiteral("MCC_REGRA_VEICULO")}, {QStringLiteral("P"), QStringLiteral("MCC_REGRA_PECA")},
        {QStringLiteral("O"), QStringLiteral("MCC_REGRA_OFICINA")}, {QStringLiteral("B"), QStringLiteral("MCC_REGRA_BOQUETA")},
        {QStringLiteral("A"), QStringLiteral("MCC_REGRA_AGENDAMENTO")}};
    for (demo->First(); !demo->Eof(); demo->Next()) {
        const int origem = demo->FieldByName(QStringLiteral("COD_REGRA")).AsInteger();
        const QString tipo = demo->FieldByName(QStringLiteral("TIPO_REGRA")).AsString();
        SCOPED_TRACE(origem);
        procuraTodas();
        ASSERT_TRUE(regras().Locate(QStringLiteral("COD_REGRA"), origem));
        QCoreApplication::processEvents();
        const QString descricao = QStringLiteral("COPIA DA %1").arg(origem);
        const qsizetype antes = dialogos.asked().size();
        duplica(descricao);
        ASSERT_EQ(dialogos.pending(), 0);
        for (qsizetype i = antes; i < dialogos.asked().size(); ++i)
            EXPECT_NE(dialogos.asked()[i].kind, ui::DialogRecord::Kind::Message) << dialogos.asked()[i].text.toStdString();
        const int copia = numero(QStringLiteral("select coalesce(max(COD_REGRA), 0) from MCC_REGRA where DES_REGRA = '%1'").arg(descricao));
        ASSERT_GT(copia, 0);
        EXPECT_EQ(atual(), copia);
        EXPECT_EQ(numero(QStringLiteral("select count(*) from %1 where COD_REGRA = %2").arg(tabelas.value(tipo)).arg(copia)), 1)
            << tipo.toStdString();
    }
}

}  // namespace
