// A new scheme typed with the key of a stored one, saved on the scheme screen
// as the user does: the key is refused at the save like every other check,
// naming the whole key (company, dealership and code) by the labels the
// screen shows, never by its columns, and never through the reconcile
// dialog, also when another user stored the key only after the check. The
// new scheme stays new, as typed, with no rules of the stored one on its
// Regras page; the stored one is untouched.
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/TelaCadastroComissao.h"
#include "client/components/EditSelRegistro.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Grid.h"
#include "tests/client/commissions/TelaComissaoFixture.h"

namespace {

const QString kRecusa = QStringLiteral("Já existe um registro com estes valores em \"Empresa\", \"Revenda\" e \"Código\".");

class ChaveDuplicada : public comissao::TelaAberta<TfrmMntFormulaComissao> {
protected:
    TClientDataSet& comissao = dm.cdsComissao;
    QString Esquemas(const QString& onde) { return QString::number(Conta(QStringLiteral("select count(*) from MCC_COMISSAO where ") + onde)); }

    static void Digita(QWidget* edit, const QString& texto)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, texto);
    }
    // "+", then company and dealership 1 (each left with Tab), the
    // description, the salespeople (their edit is read-only: the picker
    // fills the field) and last the code, whose edit keeps the focus.
    // Answers the code the insert proposed.
    int NovaFormula(const QString& descricao, int codigo)
    {
        QTest::mouseClick(tela->navManutencao->Button(nbInsert), Qt::LeftButton);
        const int proposto = comissao.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger();
        for (TDBEditSelRegistro* chave : {tela->edtEmpresa, tela->edtRevenda}) {
            Digita(chave->edit(), QStringLiteral("1"));
            QTest::keyClick(chave->edit(), Qt::Key_Tab);
        }
        Digita(tela->edtDescricao, descricao);
        comissao.FieldByName(QStringLiteral("VENDEDOR")).SetAsString(QStringLiteral("10"));
        Digita(tela->edtCodigo, QString::number(codigo));
        return proposto;
    }
    // The new scheme is still new, as typed, and its Regras page shows
    // nothing of the stored scheme whose key it has.
    void ContinuaNovaComoDigitada(int codigo, const QString& descricao)
    {
        EXPECT_TRUE(commissions::registroNovo(comissao));
        EXPECT_EQ(tela->barMsg->currentMessage(), QStringLiteral("INSERINDO"));
        EXPECT_FALSE(tela->edtCodigo->isReadOnly());
        EXPECT_EQ(tela->edtCodigo->text(), QString::number(codigo));
        EXPECT_EQ(tela->edtDescricao->text(), descricao);
        EXPECT_EQ(tela->edtEmpresa->edit()->text(), QStringLiteral("1"));
        EXPECT_EQ(tela->vwRegras->gridWidget()->view()->model()->rowCount(), 0);
        EXPECT_FALSE(tela->btnExcluir->isEnabled());
    }
    void Grava(bool porF2)
    {
        if (porF2)
            QTest::keyClick(tela->edtCodigo, Qt::Key_F2);
        else
            QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    }
};

TEST_F(ChaveDuplicada, ARecusaNomeiaAChaveInteiraPelosRotulos)
{
    const QString daOficina = QStringLiteral(" from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1 and DES_COMISSAO = 'OFICINA'");
    const int existente = Conta(QStringLiteral("select COD_COMISSAO") + daOficina);
    ASSERT_GT(existente, 0);
    QTest::mouseClick(tela->navManutencao->Button(nbInsert), Qt::LeftButton);
    ASSERT_EQ(comissao.State(), dsInsert);

    Digita(tela->edtCodigo, QString::number(existente));
    Digita(tela->edtDescricao, QStringLiteral("repetida"));
    // The key is refused as soon as it is whole (the dealership typed last);
    // the save is refused again, should the user go on.
    dialogos.expectMessage(kRecusa, mrOk);
    for (TDBEditSelRegistro* chave : {tela->edtEmpresa, tela->edtRevenda}) {
        Digita(chave->edit(), QStringLiteral("1"));
        QTest::keyClick(chave->edit(), Qt::Key_Tab);
    }
    // The salespeople come from their picker (the edit is read-only).
    comissao.FieldByName(QStringLiteral("VENDEDOR")).SetAsString(QStringLiteral("10"));

    dialogos.expectMessage(kRecusa, mrOk);
    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_NE(comissao.State(), dsBrowse);
    EXPECT_EQ(Conta(QStringLiteral("select count(*)") + daOficina), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_COMISSAO where DES_COMISSAO = 'REPETIDA'")), 0);
}

// The code of a scheme with rules typed last and saved at once, by ✔ or F2,
// the focus still in "Código": the save refuses the key in the user's words
// (no reconcile dialog); the scheme stays new, as typed, its Regras page
// empty. The code the insert proposed typed over it, the same save stores
// the scheme as typed.
TEST_F(ChaveDuplicada, SalvarSemSairDoCodigoRecusaAChaveNaGravacao)
{
    const int existente = Conta(QStringLiteral("select min(COD_COMISSAO) from MCC_COMISSAO_REGRA where EMPRESA = 1 and REVENDA = 1"));
    ASSERT_GT(existente, 0);
    const QString daExistente = QStringLiteral("EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = %1").arg(existente);
    const QString antes = Esquemas(daExistente + QStringLiteral(" and DES_COMISSAO = '") +
                                   Texto(QStringLiteral("select DES_COMISSAO from MCC_COMISSAO where ") + daExistente) +
                                   QStringLiteral("'"));
    ASSERT_EQ(antes, QStringLiteral("1"));
    const int vinculos = Conta(QStringLiteral("select count(*) from MCC_COMISSAO_REGRA where ") + daExistente);
    for (const bool porF2 : {false, true}) {
        SCOPED_TRACE(porF2 ? "F2" : "✔");
        const QString descricao = porF2 ? QStringLiteral("GRAVADA POR F2") : QStringLiteral("GRAVADA POR OK");
        const int proposto = NovaFormula(descricao, existente);
        ASSERT_EQ(tela->edtCodigo->window()->focusWidget(), tela->edtCodigo);
        dialogos.expectMessage(kRecusa, mrOk);
        Grava(porF2);
        EXPECT_EQ(dialogos.pending(), 0);
        ContinuaNovaComoDigitada(existente, descricao);
        EXPECT_EQ(Esquemas(QStringLiteral("DES_COMISSAO = '") + descricao + u'\''), QStringLiteral("0"));

        Digita(tela->edtCodigo, QString::number(proposto));
        Grava(porF2);
        EXPECT_EQ(comissao.State(), dsBrowse);
        EXPECT_EQ(Esquemas(QStringLiteral("EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = %1 and DES_COMISSAO = '%2'")
                               .arg(proposto)
                               .arg(descricao)),
                  QStringLiteral("1"));
    }
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_COMISSAO_REGRA where ") + daExistente), vinculos);
}

// A colleague stores the key of the new scheme between the screen's check
// and the server's insert: the server's refusal is said in the same words,
// never through the reconcile dialog, and the scheme stays new, as typed,
// its Regras page empty. Closing the screen asks to save, and the save
// refuses the key again; Esc then drops the new scheme, the colleague's
// stays as stored.
TEST_F(ChaveDuplicada, ChaveGravadaPorOutroUsuarioAntesDoInsertSegueNova)
{
    comissao::Cliente colega{servidor->port()};
    const int codigo = Conta(QStringLiteral("select max(COD_COMISSAO) + 50 from MCC_COMISSAO"));
    const QString daChave = QStringLiteral("EMPRESA = 1 and REVENDA = 1 and COD_COMISSAO = %1").arg(codigo);
    NovaFormula(QStringLiteral("MINHA"), codigo);
    // After the screen's checks, inside the post: the colleague saves first.
    const auto antes = comissao.BeforePost;
    comissao.BeforePost = [&, antes](TClientDataSet& ds) {
        if (antes)
            antes(ds);
        if (Esquemas(daChave) == QStringLiteral("0")) {
            ASSERT_TRUE(colega.conexao.ExecutaDML(
                QStringLiteral("insert into MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO) "
                               "values (1, 1, %1, 'DO COLEGA', '1', 'N')")
                    .arg(codigo)));
        }
    };
    dialogos.expectMessage(kRecusa, mrOk);
    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    comissao.BeforePost = antes;
    EXPECT_EQ(dialogos.pending(), 0);
    ContinuaNovaComoDigitada(codigo, QStringLiteral("MINHA"));
    EXPECT_EQ(Texto(QStringLiteral("select DES_COMISSAO from MCC_COMISSAO where ") + daChave), QStringLiteral("DO COLEGA"));

    dialogos.expectMessage(QStringLiteral("Registro ainda não foi gravado. Deseja salvar ?"), mrYes).expectMessage(kRecusa, mrOk);
    EXPECT_FALSE(tela->close());
    EXPECT_EQ(dialogos.pending(), 0);
    ContinuaNovaComoDigitada(codigo, QStringLiteral("MINHA"));

    QTest::keyClick(tela->edtDescricao, Qt::Key_Escape);
    EXPECT_EQ(comissao.State(), dsBrowse);
    EXPECT_EQ(comissao.ChangeCount(), 0);
    EXPECT_EQ(Esquemas(daChave), QStringLiteral("1"));
    EXPECT_EQ(Esquemas(QStringLiteral("DES_COMISSAO = 'MINHA'")), QStringLiteral("0"));
}

}  // namespace
