// The reconcile dialog's "Corrigir" on the permissions screen: a corrected
// record passes the checks the screen's save runs (its user and scheme type
// required), refused in the screen's words with nothing sent; a corrected
// key that is no code is refused in the words its key edit uses.
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntPermissoes.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Forms.h"
#include "tests/client/commissions/ConciliacaoNaTela.h"
#include "tests/client/commissions/TelaComissaoFixture.h"

namespace {

class CorrecaoConferida : public comissao::TelaComissao {
protected:
    // The permissions screen on its first record, whose permission type a
    // colleague has just set to "001": saving it asks for reconciliation.
    // `onde` finds its stored row.
    std::unique_ptr<TfrmMntPermissoes> abreMudadaPorColega(QString& onde)
    {
        auto tela = mostraTela<TfrmMntPermissoes>();
        const TClientDataSet& ds = dm.cdsPermissoes;
        EXPECT_FALSE(ds.IsEmpty());
        onde = QStringLiteral(" where USUARIO = %1 and TIPO_FORMULA = %2")
                   .arg(ds.FieldByName(QStringLiteral("USUARIO")).AsInteger())
                   .arg(ds.FieldByName(QStringLiteral("TIPO_FORMULA")).AsInteger());
        TAplicacao aplColega;
        TdmConexao colega{&aplColega};
        teste::ConectaDireto(aplColega, colega, servidor->port());
        EXPECT_TRUE(colega.ExecutaDML(QStringLiteral("update MCC_PERMISSAO set TIPO_PERMISSAO = '001'") + onde));
        return tela;
    }
};

TEST_F(CorrecaoConferida, APermissionCorrectedWithoutItsUserIsRefusedAsItsSaveRefusesIt)
{
    QString onde;
    std::unique_ptr<TfrmMntPermissoes> tela = abreMudadaPorColega(onde);
    TClientDataSet& ds = dm.cdsPermissoes;

    QTest::mouseClick(tela->navCadastro->Button(nbEdit), Qt::LeftButton);
    tela->clxPermissao->setStates(QStringLiteral("100"));
    const QString recusa = QStringLiteral("Campo requerido não informado. [Usuário]");
    dialogos.expectMessage(recusa, mrOk);
    {
        comissao::ConciliacaoNaTela conciliacao(dialogos);
        conciliacao.acao = QStringLiteral("Corrigir");
        conciliacao.correcoes = {{QStringLiteral("Usuário"), QStringLiteral(" ")}};
        // The user's code as it was: no correction, the record sent as typed.
        conciliacao.depoisDaRecusa = {
            {QStringLiteral("Usuário"), ds.FieldByName(QStringLiteral("USUARIO")).AsString()}};
        QTest::mouseClick(tela->navCadastro->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(conciliacao.falha, QString());
        EXPECT_EQ(conciliacao.vistos.size(), 1);
    }
    EXPECT_EQ(dialogos.pending(), 0);
    ASSERT_FALSE(dialogos.asked().isEmpty());
    EXPECT_EQ(dialogos.asked().last().text, recusa);
    EXPECT_EQ(Texto(QStringLiteral("select TIPO_PERMISSAO from MCC_PERMISSAO") + onde), QStringLiteral("100"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERMISSAO where USUARIO is null")), 0);
    EXPECT_EQ(ds.State(), dsBrowse);
}

// The codes of the key edits given to "Corrigir" as they are given to the
// edits themselves: each text that is no code refused in one box, in the
// key edit's sentence, nothing sent; the code as it was then saves.
TEST_F(CorrecaoConferida, AKeyCorrectedToNoCodeIsRefusedAsItsKeyEditRefusesIt)
{
    const QString so = QStringLiteral("o campo aceita só números.");
    const struct {
        const char* texto;
        QString recusa;
    } casos[] = {
        {"12abc", QStringLiteral("Valor não aceito: 12abc. O caractere \"a\" não é aceito: ") + so},
        {"-5", QStringLiteral("Valor não aceito: -5. O sinal \"-\" não é aceito: ") + so},
        {"1,5", QStringLiteral("Valor não aceito: 1,5. O campo não aceita casas decimais: a \",\" não é aceita.")},
        {"2147483648", QStringLiteral("Valor não aceito: 2147483648. O campo aceita números até 2147483647.")},
    };
    const QString estados[] = {QStringLiteral("100"), QStringLiteral("010")};
    int vez = 0;
    for (const char* campo : {"Usuário", "Tipo Fórmula"})
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(campo) + " " + c.texto);
            QString onde;
            std::unique_ptr<TfrmMntPermissoes> tela = abreMudadaPorColega(onde);
            TClientDataSet& ds = dm.cdsPermissoes;
            const QString original =
                ds.FieldByName(QString::fromUtf8(campo) == u"Usuário" ? QStringLiteral("USUARIO") : QStringLiteral("TIPO_FORMULA"))
                    .AsString();
            const QString estado = estados[vez++ % 2];
            QTest::mouseClick(tela->navCadastro->Button(nbEdit), Qt::LeftButton);
            tela->clxPermissao->setStates(estado);
            const qsizetype perguntas = dialogos.asked().size();
            dialogos.expectMessage(c.recusa, mrOk);
            {
                comissao::ConciliacaoNaTela conciliacao(dialogos);
                conciliacao.acao = QStringLiteral("Corrigir");
                conciliacao.correcoes = {{QString::fromUtf8(campo), QString::fromLatin1(c.texto)}};
                conciliacao.depoisDaRecusa = {{QString::fromUtf8(campo), original}};
                QTest::mouseClick(tela->navCadastro->Button(nbPost), Qt::LeftButton);
                EXPECT_EQ(conciliacao.falha, QString());
                EXPECT_EQ(conciliacao.vistos.size(), 1);
            }
            EXPECT_EQ(dialogos.pending(), 0);
            EXPECT_EQ(dialogos.asked().size(), perguntas + 1);
            EXPECT_EQ(Texto(QStringLiteral("select TIPO_PERMISSAO from MCC_PERMISSAO") + onde), estado);
            EXPECT_EQ(ds.State(), dsBrowse);
        }
}

}  // namespace
