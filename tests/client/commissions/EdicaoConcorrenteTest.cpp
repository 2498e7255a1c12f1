// Two bookkeepers on one stand-in, each with the rule screen of their own
// session on the same rule: a save of a field the other changed meanwhile is
// reported through the reconcile dialog and stores nothing until the user
// decides there; saves of different fields are both kept, and each screen
// then shows the row as stored. Every action of the dialog either writes
// what the screen then shows or leaves the record in editing, and a change
// left in editing and then cancelled shows the row as stored; a rule the
// colleague deleted is said to be deleted and leaves the screen. The dialog
// names every field as the screen does and shows each one's stored value.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntPeriodo.h"
#include "client/commissions/MntRegra.h"
#include "client/session/udmConexao.h"
#include "platform/data/DateTime.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Forms.h"
#include "tests/client/commissions/ConciliacaoNaTela.h"
#include "tests/client/commissions/SeletorComissaoFixture.h"

namespace {

using namespace commissions;
using comissao::ConciliacaoNaTela;

const QString kAlteradoPorOutro = QStringLiteral("Registro não encontrado ou alterado por outro usuário.");

class RegraConcorrente : public comissao::Comissao {
protected:
    comissao::Globais globais{cliente};
    comissao::Cliente outro{servidor->port()};
    TfrmMntRegra* primeira = nullptr;
    TfrmMntRegra* segunda = nullptr;
    int regra = 0;

    void SetUp() override
    {
        primeira = ui::createForm<TfrmMntRegra>(&dm);
        segunda = ui::createForm<TfrmMntRegra>(outro.dm.get());
        for (TfrmMntRegra* tela : {primeira, segunda})
            tela->show();
        Abre(Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where DES_REGRA = 'VEICULOS PERCENTUAL FIXO'")));
    }
    // Both screens on the rule `codigo`, through the filter.
    void Abre(int codigo)
    {
        regra = codigo;
        for (TfrmMntRegra* tela : {primeira, segunda}) {
            tela->btnLimparClick();
            tela->edtRegra->setText(QString::number(regra));
            tela->btnProcurarClick();
        }
    }
    void TearDown() override
    {
        delete primeira;
        delete segunda;
    }

    // Edits one field of the shown rule on `tela` and presses post.
    static void Grava(TfrmMntRegra* tela, TdmVazozidizIzovezodazor& modulo, const char* campo, const QString& valor)
    {
        tela->navManutencao->BtnClick(nbEdit);
        modulo.cdsRegra.FieldByName(QString::fromLatin1(campo)).SetAsString(valor);
        tela->navManutencao->BtnClick(nbPost);
    }
    QString Gravado(const char* campo)
    {
        return conexao.ExecutaSQLString(
            QStringLiteral("select %1 from MCC_REGRA where COD_REGRA = %2").arg(QLatin1String(campo)).arg(regra));
    }
    // Types `texto` over the second user's description, as a user does.
    void DigitaDescricao(const QString& texto)
    {
        QApplication::setActiveWindow(segunda);
        TDBEdit* descricao = segunda->edtDescricao;
        QTest::mouseClick(descricao, Qt::LeftButton);
        QTest::keyClick(descricao, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(descricao, texto);
    }

    // The vehicles' "% Comissão Fixo" of the rule, its kind row's field.
    static inline const QString kFixo = QStringLiteral("PER_COMISSAO");
    // The colleague saves the description and the "% Comissão Fixo" together.
    void GravaColega(const QString& descricao, double fixo)
    {
        primeira->navManutencao->BtnClick(nbEdit);
        dm.cdsRegra.FieldByName(QStringLiteral("DES_REGRA")).SetAsString(descricao);
        dm.cdsRegraVeiculo.Edit();
        dm.cdsRegraVeiculo.FieldByName(kFixo).SetAsFloat(fixo);
        primeira->navManutencao->BtnClick(nbPost);
    }
    // Types `texto` over the second user's "% Comissão Fixo", on its sub-page.
    void DigitaFixo(const QString& texto)
    {
        QTabWidget* abas = segunda->pgcSubTipo[pgVeiculos];
        QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(1).center());
        QWidget* edit = segunda->controle(pgVeiculos, kFixo);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, texto);
    }
    QString FixoNaTela() const { return segunda->controle(pgVeiculos, kFixo)->property("text").toString(); }
    // The stored "% Comissão Fixo" in tenths (12,5 % is 125).
    int FixoGravadoEmDecimos()
    {
        return Conta(QStringLiteral("select PER_COMISSAO * 10 from MCC_REGRA_VEICULO where COD_REGRA = %1").arg(regra));
    }
};

TEST_F(RegraConcorrente, OMesmoCampoEhRecusadoAoSegundo)
{
    ASSERT_GT(regra, 0);
    Grava(primeira, dm, "DES_REGRA", QStringLiteral("REGRA U1"));
    EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);

    dialogos.expectReconcile(raSkip);
    Grava(segunda, *outro.dm, "DES_REGRA", QStringLiteral("REGRA U2"));
    ASSERT_FALSE(dialogos.asked().isEmpty());
    EXPECT_EQ(dialogos.asked().last().text, kAlteradoPorOutro);
    EXPECT_EQ(outro.dm->cdsRegra.State(), dsEdit);  // the second user's text is still there to decide on
    EXPECT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA U1"));
    EXPECT_EQ(dm.cdsRegra.FieldByName(QStringLiteral("DES_REGRA")).AsString(), QStringLiteral("REGRA U1"));
}

TEST_F(RegraConcorrente, CamposDiferentesSaoGravadosPelosDois)
{
    ASSERT_GT(regra, 0);
    ASSERT_EQ(Gravado("ATIVA"), QStringLiteral("S"));
    Grava(primeira, dm, "DES_REGRA", QStringLiteral("REGRA U1"));
    Grava(segunda, *outro.dm, "ATIVA", QStringLiteral("N"));
    EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(outro.dm->cdsRegra.State(), dsBrowse);
    EXPECT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA U1"));
    EXPECT_EQ(Gravado("ATIVA"), QStringLiteral("N"));
}

// The second user saves the description the first one changed: the dialog
// shows the colleague's value as the current one, whole; "Atualizar" puts the
// row as stored now on the screen, out of editing; typed over and saved, it
// is stored over the colleague's value with no second refusal.
TEST_F(RegraConcorrente, AtualizarMostraOValorDoColega)
{
    ASSERT_GT(regra, 0);
    const QString original = Gravado("DES_REGRA");
    Grava(primeira, dm, "DES_REGRA", QStringLiteral("REGRA DO COLEGA"));
    ASSERT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA DO COLEGA"));

    QApplication::setActiveWindow(segunda);
    TDBEdit* descricao = segunda->edtDescricao;
    QTest::mouseClick(descricao, Qt::LeftButton);
    QTest::keyClick(descricao, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(descricao, QStringLiteral("regra minha"));
    TClientDataSet& ds = outro.dm->cdsRegra;
    ASSERT_EQ(ds.State(), dsEdit);
    {
        ConciliacaoNaTela conciliacao(dialogos);
        QTest::mouseClick(segunda->navManutencao->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(conciliacao.falha, QString());
        // Named as the screen names the field, never by its column.
        EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Descrição")),
                  QStringLiteral("REGRA MINHA|") + original + QStringLiteral("|REGRA DO COLEGA"));
        EXPECT_TRUE(conciliacao.valores.contains(QStringLiteral("Código")));
        EXPECT_FALSE(conciliacao.valores.contains(QStringLiteral("DES_REGRA")));
        EXPECT_FALSE(conciliacao.valores.contains(QStringLiteral("COD_REGRA")));
        // The kind's name comes with the rule's query, not its table: the
        // stored value is the query's too (a vehicles rule, untouched by both).
        EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Tipo")), QStringLiteral("Veículo|Veículo|Veículo"));
        EXPECT_TRUE(conciliacao.colunasCortadas.isEmpty()) << conciliacao.colunasCortadas.join(u',').toStdString();
    }
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(descricao->text(), QStringLiteral("REGRA DO COLEGA"));
    EXPECT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA DO COLEGA"));

    QTest::mouseClick(descricao, Qt::LeftButton);
    QTest::keyClick(descricao, Qt::Key_End);
    QTest::keyClicks(descricao, QStringLiteral(" revista"));
    ASSERT_EQ(ds.State(), dsEdit);
    QTest::mouseClick(segunda->navManutencao->Button(nbPost), Qt::LeftButton);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA DO COLEGA REVISTA"));
}

// The colleague saves the description again while the dialog is open (it
// shows the first of their saves): "Atualizar" shows and keeps the value
// stored now, the second one, never the one the dialog was opened with.
TEST_F(RegraConcorrente, AtualizarMostraOQueOColegaGravouComODialogoAberto)
{
    ASSERT_GT(regra, 0);
    Grava(primeira, dm, "DES_REGRA", QStringLiteral("REGRA DO COLEGA"));
    DigitaDescricao(QStringLiteral("regra minha"));
    TClientDataSet& ds = outro.dm->cdsRegra;
    ASSERT_EQ(ds.State(), dsEdit);
    {
        ConciliacaoNaTela conciliacao(dialogos);
        conciliacao.enquantoAberto = [&] { Grava(primeira, dm, "DES_REGRA", QStringLiteral("REGRA DO COLEGA DE NOVO")); };
        QTest::mouseClick(segunda->navManutencao->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(conciliacao.falha, QString());
        EXPECT_TRUE(conciliacao.valores.value(QStringLiteral("Descrição")).endsWith(QStringLiteral("|REGRA DO COLEGA")));
    }
    ASSERT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA DO COLEGA DE NOVO"));
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DES_REGRA")).AsString(), QStringLiteral("REGRA DO COLEGA DE NOVO"));
    EXPECT_EQ(segunda->edtDescricao->text(), QStringLiteral("REGRA DO COLEGA DE NOVO"));
    // Edited and saved from there, with no second refusal.
    DigitaDescricao(QStringLiteral("regra revista"));
    QTest::mouseClick(segunda->navManutencao->Button(nbPost), Qt::LeftButton);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA REVISTA"));
}

// After a save the screen shows the row as stored: the colleague's Verba,
// saved meanwhile, replaces the one this screen had read, beside this
// user's own description.
TEST_F(RegraConcorrente, GravarMostraOQueOColegaGravouNoutroCampo)
{
    ASSERT_GT(regra, 0);
    Grava(primeira, dm, "VERBA", QStringLiteral("201"));
    Abre(regra);
    ASSERT_EQ(segunda->edtVerba->text(), QStringLiteral("201"));
    Grava(primeira, dm, "VERBA", QStringLiteral("202"));

    DigitaDescricao(QStringLiteral("regra minha"));
    QTest::mouseClick(segunda->navManutencao->Button(nbPost), Qt::LeftButton);
    EXPECT_EQ(outro.dm->cdsRegra.State(), dsBrowse);
    EXPECT_EQ(Gravado("VERBA"), QStringLiteral("202"));
    EXPECT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA MINHA"));
    EXPECT_EQ(segunda->edtVerba->text(), QStringLiteral("202"));
    EXPECT_EQ(segunda->edtDescricao->text(), QStringLiteral("REGRA MINHA"));
}

// The dialog's actions on the description both users saved, the colleague
// first (with a Verba of their own as well). Each action ends with the
// screen showing the stored row or with the record still in editing:
// "Mesclar", and "Corrigir" with nothing corrected, write this user's
// description over the colleague's row (their Verba kept); "Cancelar" and
// "Atualizar" drop this user's text and show the colleague's; "Ignorar" and
// closing the dialog keep the text in editing, unsaved, and the navigator's
// ✖ then drops it for the row as stored now (the colleague's newer
// description and Verba, never the older ones this screen had read).
TEST_F(RegraConcorrente, CadaAcaoGravaOQueMostraOuContinuaEmEdicao)
{
    ASSERT_GT(regra, 0);
    struct Caso {
        const char* acao;
        TDataSetState estado;
        const char* naTela;    // the description shown afterwards
        const char* gravada;   // the description stored afterwards
    };
    const Caso casos[] = {
        {"Mesclar", dsBrowse, "REGRA MINHA", "REGRA MINHA"},
        {"Cancelar", dsBrowse, "REGRA DO COLEGA", "REGRA DO COLEGA"},
        {"Atualizar", dsBrowse, "REGRA DO COLEGA", "REGRA DO COLEGA"},
        {"Ignorar", dsEdit, "REGRA MINHA", "REGRA DO COLEGA"},
        {"Corrigir", dsBrowse, "REGRA MINHA", "REGRA MINHA"},
        {"✖", dsEdit, "REGRA MINHA", "REGRA DO COLEGA"},
    };
    TClientDataSet& ds = outro.dm->cdsRegra;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.acao);
        Grava(primeira, dm, "VERBA", QStringLiteral("201"));
        Grava(primeira, dm, "DES_REGRA", QStringLiteral("REGRA ANTES"));
        Abre(regra);
        Grava(primeira, dm, "DES_REGRA", QStringLiteral("REGRA DO COLEGA"));
        Grava(primeira, dm, "VERBA", QStringLiteral("202"));

        DigitaDescricao(QStringLiteral("regra minha"));
        {
            ConciliacaoNaTela conciliacao(dialogos);
            conciliacao.acao = QString::fromUtf8(c.acao);
            QTest::mouseClick(segunda->navManutencao->Button(nbPost), Qt::LeftButton);
            EXPECT_EQ(conciliacao.falha, QString());
            EXPECT_EQ(conciliacao.mensagem, kAlteradoPorOutro);
        }
        EXPECT_EQ(ds.State(), c.estado);
        EXPECT_EQ(segunda->edtDescricao->text(), QString::fromLatin1(c.naTela));
        EXPECT_EQ(Gravado("DES_REGRA"), QString::fromLatin1(c.gravada));
        // The colleague's Verba is never lost, and shows once the row is settled.
        EXPECT_EQ(Gravado("VERBA"), QStringLiteral("202"));
        if (c.estado == dsBrowse) {
            EXPECT_EQ(segunda->edtVerba->text(), QStringLiteral("202"));
        }
        if (ds.State() != dsBrowse) {
            QTest::mouseClick(segunda->navManutencao->Button(nbCancel), Qt::LeftButton);
            EXPECT_EQ(ds.State(), dsBrowse);
            EXPECT_EQ(ds.ChangeCount(), 0);
            EXPECT_EQ(segunda->edtDescricao->text(), QStringLiteral("REGRA DO COLEGA"));
            EXPECT_EQ(segunda->edtVerba->text(), QStringLiteral("202"));
        }
    }
}

// Two rules listed, the one both users saved not the first: "Ignorar" (or
// closing the dialog) keeps the text in editing, and the navigator's ✖ then
// drops it for the row as stored, the screen staying on that rule.
TEST_F(RegraConcorrente, AfterIgnorarTheCancelStaysOnTheRule)
{
    ASSERT_GT(regra, 0);
    const int outra = Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where COD_REGRA <> %1").arg(regra));
    for (TfrmMntRegra* tela : {primeira, segunda}) {
        tela->btnLimparClick();
        tela->edtRegra->setText(QStringLiteral("%1,%2").arg(outra).arg(regra));
        tela->btnProcurarClick();
    }
    TClientDataSet& ds = outro.dm->cdsRegra;
    ASSERT_EQ(ds.RecordCount(), 2);
    ds.Last();
    const int naTela = ds.FieldByName(QStringLiteral("COD_REGRA")).AsInteger();
    ASSERT_TRUE(dm.cdsRegra.Locate(QStringLiteral("COD_REGRA"), naTela));
    regra = naTela;
    for (const char* acao : {"Ignorar", "✖"}) {
        SCOPED_TRACE(acao);
        Grava(primeira, dm, "DES_REGRA", QStringLiteral("REGRA DO COLEGA ") + QString::fromUtf8(acao));
        DigitaDescricao(QStringLiteral("regra minha"));
        {
            ConciliacaoNaTela conciliacao(dialogos);
            conciliacao.acao = QString::fromUtf8(acao);
            QTest::mouseClick(segunda->navManutencao->Button(nbPost), Qt::LeftButton);
            EXPECT_EQ(conciliacao.falha, QString());
        }
        ASSERT_EQ(ds.State(), dsEdit);
        QTest::mouseClick(segunda->navManutencao->Button(nbCancel), Qt::LeftButton);
        EXPECT_EQ(ds.State(), dsBrowse);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), naTela);
        EXPECT_EQ(segunda->edtDescricao->text(), Gravado("DES_REGRA"));
    }
}

// "Corrigir": the new values are typed over in the dialog, the cell opened by
// F2, a double-click or typing over it, and the save goes on with them over
// the colleague's row: the corrected description (and Verba, when corrected)
// stored and on the screen, the colleague's Verba kept when left alone.
TEST_F(RegraConcorrente, CorrigirGravaOsValoresDigitadosNoDialogo)
{
    ASSERT_GT(regra, 0);
    using Celula = ConciliacaoNaTela::AbreCelula;
    struct Caso {
        const char* nome;
        Celula abre;
        const char* verba;  // typed over the Verba too; null: left alone
        const char* verbaGravada;
    };
    const Caso casos[] = {{"F2", Celula::F2, nullptr, "202"},
                          {"duplo clique", Celula::DuploClique, "303", "303"},
                          {"digitando", Celula::Digitando, nullptr, "202"}};
    TClientDataSet& ds = outro.dm->cdsRegra;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Abre(regra);  // the colleague's screen too shows what the last case stored
        Grava(primeira, dm, "VERBA", QStringLiteral("201"));
        Abre(regra);
        Grava(primeira, dm, "DES_REGRA", QStringLiteral("REGRA DO COLEGA"));
        Grava(primeira, dm, "VERBA", QStringLiteral("202"));

        DigitaDescricao(QStringLiteral("regra minha"));
        {
            ConciliacaoNaTela conciliacao(dialogos);
            conciliacao.acao = QStringLiteral("Corrigir");
            conciliacao.abreCelula = c.abre;
            conciliacao.correcoes = {{QStringLiteral("Descrição"), QStringLiteral("REGRA CORRIGIDA ") + QString::fromUtf8(c.nome).toUpper()}};
            if (c.verba)
                conciliacao.correcoes.append({QStringLiteral("Verba p/ Exportar RH"), QString::fromLatin1(c.verba)});
            QTest::mouseClick(segunda->navManutencao->Button(nbPost), Qt::LeftButton);
            EXPECT_EQ(conciliacao.falha, QString());
        }
        const QString corrigida = QStringLiteral("REGRA CORRIGIDA ") + QString::fromUtf8(c.nome).toUpper();
        EXPECT_EQ(ds.State(), dsBrowse);
        EXPECT_EQ(ds.ChangeCount(), 0);
        EXPECT_EQ(Gravado("DES_REGRA"), corrigida);
        EXPECT_EQ(Gravado("VERBA"), QString::fromLatin1(c.verbaGravada));
        EXPECT_EQ(segunda->edtDescricao->text(), corrigida);
        EXPECT_EQ(segunda->edtVerba->text(), QString::fromLatin1(c.verbaGravada));
    }
}

// "Corrigir" takes a text only whole: a Descrição of 150 characters or a
// Verba of 14 typed over the new value is refused in the words the screen's
// own edits use, naming the field's size, and the dialog stays open on it;
// the correction typed then is stored, never the first one cut to the size.
TEST_F(RegraConcorrente, CorrigirRecusaUmTextoMaiorQueOCampoInteiro)
{
    ASSERT_GT(regra, 0);
    const struct {
        const char* rotulo;
        const char* campo;
        QString longo;
        int tamanho;
        QString aceito;
    } casos[] = {
        {"Descrição", "DES_REGRA", QString(150, u'D'), 100, QStringLiteral("REGRA CORRIGIDA")},
        {"Verba p/ Exportar RH", "VERBA", QStringLiteral("12345678901234"), 10, QStringLiteral("404")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        Abre(regra);
        Grava(primeira, dm, "DES_REGRA", QStringLiteral("REGRA DO COLEGA ") + QLatin1String(c.campo));
        DigitaDescricao(QStringLiteral("regra minha"));
        dialogos.expectMessage(QStringLiteral("Texto não aceito: o campo aceita até %1 caracteres.").arg(c.tamanho), mrOk);
        {
            ConciliacaoNaTela conciliacao(dialogos);
            conciliacao.acao = QStringLiteral("Corrigir");
            const QString rotulo = QString::fromUtf8(c.rotulo);
            conciliacao.correcoes = {{rotulo, c.longo}};
            conciliacao.depoisDaRecusa = {{rotulo, c.aceito}};
            QTest::mouseClick(segunda->navManutencao->Button(nbPost), Qt::LeftButton);
            EXPECT_EQ(conciliacao.falha, QString());
        }
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(outro.dm->cdsRegra.State(), dsBrowse);
        EXPECT_EQ(Gravado(c.campo), c.aceito);
    }
}

// A rule the colleague deleted (from their session) while this user edited
// it: the dialog says it was deleted (in its title, its message and in place
// of every current value). "Atualizar" and "Cancelar" take it off the
// screen; "Mesclar" has nothing to merge with: it says the record no longer
// exists and takes it off the screen too, nothing left pending; "Ignorar"
// keeps the text in editing, and ✖ then takes the rule off the screen.
// Nothing is stored.
TEST_F(RegraConcorrente, RegraExcluidaPeloColegaSaiDaTela)
{
    ASSERT_GT(regra, 0);
    const QString onde = QStringLiteral(" from MCC_REGRA where COD_REGRA = %1").arg(regra);
    const QString volta = QStringLiteral("insert into MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA) values (%1, '%2', '%3', '%4')")
                              .arg(regra)
                              .arg(Gravado("DES_REGRA"), Gravado("TIPO_REGRA"), Gravado("ATIVA"));
    struct Caso {
        const char* acao;
        TDataSetState estado;
        bool naTela;  // the rule still on the second user's screen
        bool avisa;   // "O registro foi excluído por outro usuário." after the dialog
    };
    const Caso casos[] = {{"Atualizar", dsBrowse, false, false},
                          {"Cancelar", dsBrowse, false, false},
                          {"Mesclar", dsBrowse, false, true},
                          {"Ignorar", dsEdit, true, false}};
    TClientDataSet& ds = outro.dm->cdsRegra;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.acao);
        if (Conta(QStringLiteral("select count(*)") + onde) == 0) {
            ASSERT_TRUE(conexao.ExecutaDML(volta));
        }
        Abre(regra);
        ASSERT_EQ(ds.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), regra);
        ASSERT_TRUE(outro.conexao.ExecutaDML(QStringLiteral("delete") + onde));

        DigitaDescricao(QStringLiteral("regra minha"));
        if (c.avisa)
            dialogos.expectMessage(QStringLiteral("O registro foi excluído por outro usuário."), mrOk);
        {
            ConciliacaoNaTela conciliacao(dialogos);
            conciliacao.acao = QString::fromLatin1(c.acao);
            QTest::mouseClick(segunda->navManutencao->Button(nbPost), Qt::LeftButton);
            EXPECT_EQ(dialogos.pending(), 0);
            EXPECT_EQ(conciliacao.falha, QString());
            EXPECT_EQ(conciliacao.titulo, QStringLiteral("Erro de Atualização - Excluído por outro usuário"));
            EXPECT_EQ(conciliacao.mensagem, QStringLiteral("O registro foi excluído por outro usuário."));
            EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Descrição")).section(u'|', 2), QStringLiteral("(excluído)"));
            EXPECT_TRUE(conciliacao.colunasCortadas.isEmpty()) << conciliacao.colunasCortadas.join(u',').toStdString();
        }
        EXPECT_EQ(ds.State(), c.estado);
        if (ds.State() == dsBrowse) {
            EXPECT_EQ(ds.Locate(QStringLiteral("COD_REGRA"), regra), c.naTela);
        } else {
            EXPECT_EQ(ds.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), regra);
        }
        if (!c.naTela) {
            EXPECT_EQ(ds.ChangeCount(), 0);
            EXPECT_NE(segunda->edtCodigo->text(), QString::number(regra));
        }
        if (ds.State() != dsBrowse) {
            QTest::mouseClick(segunda->navManutencao->Button(nbCancel), Qt::LeftButton);
            EXPECT_EQ(ds.ChangeCount(), 0);
            EXPECT_FALSE(ds.Locate(QStringLiteral("COD_REGRA"), regra));
            EXPECT_NE(segunda->edtCodigo->text(), QString::number(regra));
        }
        EXPECT_EQ(Conta(QStringLiteral("select count(*)") + onde), 0);
    }
}

// A scheme the colleague saved meanwhile, on the second user's schemes
// screen: the dialog names every field as the screen does (none by its
// column), the scheme's type too, with each field's stored value, and every
// column whole.
TEST_F(RegraConcorrente, FormulaRecusadaNomeiaCadaCampoPeloRotulo)
{
    std::unique_ptr<TfrmMntFormulaComissao> tela(ui::createForm<TfrmMntFormulaComissao>(outro.dm.get()));
    tela->show();
    const int codigo = Conta(QStringLiteral("select min(COD_COMISSAO) from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1"));
    const QString chave = QStringLiteral(" where EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = %1").arg(codigo);
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("update MCC_COMISSAO set TIPO_FORMULA = 2") + chave));
    tela->btnLimparClick();
    tela->edtFormulaCon->setText(QStringLiteral("1.1.%1").arg(codigo));
    QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
    ASSERT_EQ(tela->pgePrincipal->currentWidget(), tela->tabManutencao);
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("update MCC_COMISSAO set DES_COMISSAO = 'FORMULA DO COLEGA', TIPO_FORMULA = 3") +
                                   chave));

    QApplication::setActiveWindow(tela.get());
    QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
    QTest::keyClick(tela->edtDescricao, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(tela->edtDescricao, QStringLiteral("formula minha"));
    TClientDataSet& ds = outro.dm->cdsComissao;
    ASSERT_EQ(ds.State(), dsEdit);
    ConciliacaoNaTela conciliacao(dialogos);
    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    EXPECT_EQ(conciliacao.falha, QString());
    ASSERT_FALSE(conciliacao.valores.isEmpty());
    for (int i = 0; i < ds.FieldCount(); ++i)
        EXPECT_FALSE(conciliacao.valores.contains(ds.Fields(i).FieldName)) << ds.Fields(i).FieldName.toStdString();
    // Typed, read by the screen, stored by the colleague.
    EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Descrição")), QStringLiteral("FORMULA MINHA|") +
                                                                          conciliacao.valores.value(QStringLiteral("Descrição")).section(u'|', 1, 1) +
                                                                          QStringLiteral("|FORMULA DO COLEGA"));
    EXPECT_EQ(conciliacao.valores.value(QStringLiteral("Tipo Fórmula")), QStringLiteral("2|2|3"));
    EXPECT_TRUE(conciliacao.colunasCortadas.isEmpty()) << conciliacao.colunasCortadas.join(u',').toStdString();
    // "Atualizar": the scheme as stored.
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(tela->edtDescricao->text(), QStringLiteral("FORMULA DO COLEGA"));
}

// The colleague saved the description and the vehicles' "% Comissão Fixo" of
// the rule; this user saves both too, the rule screen at its own size (wider
// than the test's screen). "Corrigir" on the header's dialog, the
// description corrected there, brings the dialog of the kind's row; both lie
// whole on the screen (the kind's rows scroll; the choices and OK are in
// sight) and the kind's names each field as the page does. A correction the
// field would refuse ("20-") is refused in the field's own words and the
// dialog stays; " 12,5 " (blanks around it, as pasted) is taken. Both
// corrections are stored together and shown, nothing left pending.
TEST_F(RegraConcorrente, ALinhaDoTipoCabeNaTelaENomeiaOsCamposComoAPagina)
{
    ASSERT_GT(regra, 0);
    GravaColega(QStringLiteral("REGRA DO COLEGA"), 7);
    ASSERT_EQ(FixoGravadoEmDecimos(), 70);

    DigitaDescricao(QStringLiteral("regra minha"));
    DigitaFixo(QStringLiteral("5"));
    dialogos.expectMessage(QStringLiteral("Valor não aceito: 20-. O sinal \"-\" só é aceito no início do número."), mrOk);
    {
        ConciliacaoNaTela conciliacao(dialogos);
        conciliacao.acao = QStringLiteral("Corrigir");
        conciliacao.correcoesNoDialogo = {{0, {{QStringLiteral("Descrição"), QStringLiteral("REGRA CORRIGIDA")}}},
                                          {1, {{QStringLiteral("% Comissão Fixo"), QStringLiteral("20-")}}}};
        conciliacao.depoisDaRecusa = {{QStringLiteral("% Comissão Fixo"), QStringLiteral(" 12,5 ")}};
        QTest::mouseClick(segunda->navManutencao->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(conciliacao.falha, QString());
        ASSERT_EQ(conciliacao.vistos.size(), 2);
        const QStringList& campos = conciliacao.vistos[1].campos;
        for (const char* rotulo : {"% Comissão Fixo", "Faixa 1 - De", "Faixa 1 - Até", "Faixa 1 - % Comissão", "Código"})
            EXPECT_TRUE(campos.contains(QString::fromUtf8(rotulo))) << rotulo;
        const TClientDataSet& tipo = outro.dm->cdsRegraVeiculo;
        for (int i = 0; i < tipo.FieldCount(); ++i)
            EXPECT_FALSE(campos.contains(tipo.Fields(i).FieldName)) << tipo.Fields(i).FieldName.toStdString();
        ASSERT_GT(segunda->width(), segunda->screen()->availableGeometry().width());
        for (const ConciliacaoNaTela::Visto& visto : conciliacao.vistos)
            EXPECT_TRUE(visto.cabeNaTela) << visto.foraDaTela.join(u',').toStdString();
    }
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA CORRIGIDA"));
    EXPECT_EQ(FixoGravadoEmDecimos(), 125);
    EXPECT_EQ(segunda->edtDescricao->text(), QStringLiteral("REGRA CORRIGIDA"));
    EXPECT_EQ(FixoNaTela(), QStringLiteral("12,50"));
    for (const TClientDataSet* ds : {&outro.dm->cdsRegra, &outro.dm->cdsRegraVeiculo}) {
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_EQ(ds->ChangeCount(), 0);
    }
}

// The reconcile dialog of a kind's row names each field as the rule screen
// names it, on every kind: the flags of the parts and workshop lists the
// pages show no box for ("CONSIDERAR_CAT_SERVICO") after their list
// ("Considerar Categoria de Serviço"), a field another kind's page shows as
// that page names it; never by its column.
TEST_F(RegraConcorrente, CadaLinhaDoTipoNomeiaOsCamposComoAsPaginas)
{
    const std::pair<const char*, TClientDataSet*> tipos[] = {
        {"V", &outro.dm->cdsRegraVeiculo}, {"P", &outro.dm->cdsRegraPeca}, {"O", &outro.dm->cdsRegraOficina},
        {"B", &outro.dm->cdsRegraBoqueta}, {"A", &outro.dm->cdsRegraAgendamento}};
    for (const auto& [tipo, ds] : tipos) {
        SCOPED_TRACE(tipo);
        const int codigo = Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where TIPO_REGRA = '%1'").arg(QLatin1String(tipo)));
        ASSERT_GT(codigo, 0);
        Abre(codigo);
        ASSERT_TRUE(ds->Active());
        const ui::ReconcileRequest pedido = session::pedidoReconciliacao(*ds, EReconcileError(kAlteradoPorOutro), ukModify);
        ASSERT_EQ(pedido.fields.size(), ds->FieldCount());
        for (int i = 0; i < ds->FieldCount(); ++i)
            EXPECT_NE(pedido.fields[i].field, ds->Fields(i).FieldName) << ds->Fields(i).FieldName.toStdString();
        if (QLatin1String(tipo) == QLatin1String("O")) {
            QStringList campos;
            for (const auto& f : pedido.fields)
                campos << f.field;
            for (const char* rotulo : {"Considerar Categoria de Serviço", "Considerar Categoria de Peças",
                                       "Considerar Categoria de O.S.", "Categoria de Serviço"})
                EXPECT_TRUE(campos.contains(QString::fromUtf8(rotulo))) << rotulo;
        }
    }
}

// Both users saved the description and the "% Comissão Fixo"; this user
// settles the header's refusal ("Corrigir" with the description corrected,
// or "Mesclar") and then the kind row's by each of its actions. Every
// settled row is stored, the header with the kind row: "Corrigir" and
// "Mesclar" store this user's percentage (corrected or as typed);
// "Cancelar" and "Atualizar" drop it for the colleague's, the header still
// stored. "Ignorar" and closing the dialog store neither: the rule stays in
// editing with the corrected description and the typed percentage, and ✖
// then shows the rule as stored.
TEST_F(RegraConcorrente, CadaAcaoDaLinhaDoTipoGravaOCabecalhoResolvido)
{
    ASSERT_GT(regra, 0);
    struct Caso {
        const char* cabecalho;  // the action on the header's dialog
        const char* linha;      // the action on the kind row's dialog
        TDataSetState estado;
        const char* descricao;  // stored afterwards
        int fixoEmDecimos;      // stored afterwards
        const char* descricaoNaTela;
        const char* fixoNaTela;
    };
    // 5 typed by this user, 7 saved by the colleague, 12,5 corrected in the dialog.
    const Caso casos[] = {
        {"Corrigir", "Mesclar", dsBrowse, "REGRA CORRIGIDA", 50, "REGRA CORRIGIDA", "5,00"},
        {"Mesclar", "Corrigir", dsBrowse, "REGRA MINHA", 125, "REGRA MINHA", "12,50"},
        {"Mesclar", "Mesclar", dsBrowse, "REGRA MINHA", 50, "REGRA MINHA", "5,00"},
        {"Corrigir", "Cancelar", dsBrowse, "REGRA CORRIGIDA", 70, "REGRA CORRIGIDA", "7,00"},
        {"Corrigir", "Atualizar", dsBrowse, "REGRA CORRIGIDA", 70, "REGRA CORRIGIDA", "7,00"},
        {"Corrigir", "Ignorar", dsEdit, "REGRA DO COLEGA", 70, "REGRA CORRIGIDA", "5,00"},
        {"Corrigir", "✖", dsEdit, "REGRA DO COLEGA", 70, "REGRA CORRIGIDA", "5,00"},
    };
    const QString corrigir = QStringLiteral("Corrigir");
    TClientDataSet& ds = outro.dm->cdsRegra;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cabecalho) + " / " + c.linha);
        Abre(regra);  // the colleague's screen too shows what the last case stored
        GravaColega(QStringLiteral("REGRA ANTES"), 3);
        Abre(regra);
        GravaColega(QStringLiteral("REGRA DO COLEGA"), 7);

        DigitaDescricao(QStringLiteral("regra minha"));
        DigitaFixo(QStringLiteral("5"));
        {
            ConciliacaoNaTela conciliacao(dialogos);
            conciliacao.acaoNoDialogo = {{0, QString::fromUtf8(c.cabecalho)}, {1, QString::fromUtf8(c.linha)}};
            if (conciliacao.acaoNoDialogo[0] == corrigir)
                conciliacao.correcoesNoDialogo[0] = {{QStringLiteral("Descrição"), QStringLiteral("REGRA CORRIGIDA")}};
            if (conciliacao.acaoNoDialogo[1] == corrigir)
                conciliacao.correcoesNoDialogo[1] = {{QStringLiteral("% Comissão Fixo"), QStringLiteral("12,5")}};
            QTest::mouseClick(segunda->navManutencao->Button(nbPost), Qt::LeftButton);
            EXPECT_EQ(conciliacao.falha, QString());
            EXPECT_EQ(conciliacao.vistos.size(), 2);
        }
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(ds.State(), c.estado);
        EXPECT_EQ(Gravado("DES_REGRA"), QString::fromLatin1(c.descricao));
        EXPECT_EQ(FixoGravadoEmDecimos(), c.fixoEmDecimos);
        EXPECT_EQ(segunda->edtDescricao->text(), QString::fromLatin1(c.descricaoNaTela));
        EXPECT_EQ(FixoNaTela(), QString::fromLatin1(c.fixoNaTela));
        if (c.estado == dsBrowse) {
            EXPECT_EQ(ds.ChangeCount(), 0);
            EXPECT_EQ(outro.dm->cdsRegraVeiculo.ChangeCount(), 0);
        } else {
            QTest::mouseClick(segunda->navManutencao->Button(nbCancel), Qt::LeftButton);
            EXPECT_EQ(ds.State(), dsBrowse);
            EXPECT_EQ(ds.ChangeCount(), 0);
            EXPECT_EQ(outro.dm->cdsRegraVeiculo.ChangeCount(), 0);
            EXPECT_EQ(segunda->edtDescricao->text(), QStringLiteral("REGRA DO COLEGA"));
            EXPECT_EQ(FixoNaTela(), QStringLiteral("7,00"));
        }
    }
}

// Two users press "+" on the periods screen and are proposed 202601; the
// colleague saves first. The second save is renumbered 202602 and stays in
// editing: the list beside the form shows the row under 202602 too, as the
// key edit does, never the code the table refused.
TEST_F(RegraConcorrente, PeriodoRenumeradoApareceNaLista)
{
    std::unique_ptr<TfrmMntPeriodo> minha(ui::createForm<TfrmMntPeriodo>(nullptr, &dm));
    std::unique_ptr<TfrmMntPeriodo> doColega(ui::createForm<TfrmMntPeriodo>(nullptr, outro.dm.get()));
    for (TfrmMntPeriodo* tela : {minha.get(), doColega.get()}) {
        tela->show();
        QTest::mouseClick(tela->navCadastro->Button(nbInsert), Qt::LeftButton);
        ASSERT_EQ(tela->edtChave->text(), QStringLiteral("202601"));
    }
    const auto grava = [](TfrmMntPeriodo& tela, TClientDataSet& ds, int mes, int ultimo) {
        ds.FieldByName(QStringLiteral("DTA_INICIO")).SetAsDateTime(EncodeDate(2026, mes, 1));
        ds.FieldByName(QStringLiteral("DTA_FIM")).SetAsDateTime(EncodeDate(2026, mes, ultimo));
        QTest::mouseClick(tela.navCadastro->Button(nbPost), Qt::LeftButton);
    };
    grava(*doColega, outro.dm->cdsPeriodo, 1, 31);
    dialogos.expectMessage(QStringLiteral("O período 202601 foi cadastrado por outro usuário. O novo período recebeu o código "
                                          "202602; grave-o novamente."),
                           mrOk);
    grava(*minha, dm.cdsPeriodo, 2, 28);
    ASSERT_EQ(dm.cdsPeriodo.State(), dsEdit);
    EXPECT_EQ(minha->edtChave->text(), QStringLiteral("202602"));
    ui::GridModel* lista = minha->cxGrdMntPadrao->model();
    const int coluna = lista->columnOfField(QStringLiteral("COD_PERIODO"));
    ASSERT_GE(coluna, 0);
    QStringList codigos;
    for (int i = 0; i < lista->displayRowCount(); ++i)
        codigos << lista->index(i, coluna).data().toString();
    EXPECT_TRUE(codigos.contains(QStringLiteral("202602"))) << codigos.join(u',').toStdString();
    EXPECT_FALSE(codigos.contains(QStringLiteral("202601"))) << codigos.join(u',').toStdString();
}

}  // namespace
