// A save or a delete whose server is gone, driven through the screens: the
// application server stops under the client between the typing and the
// click. Nothing reaches the table, the record stays as the user had it (the
// post's changes still in editing, the deleted row back) and the message says
// that nothing was saved and that the program must be started again. When
// the connection drops after the server stored the change and before its
// answer arrived, the message says the outcome cannot be known and how to
// find it out.
#include <QApplication>
#include <QScopeGuard>
#include <atomic>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "client/commissions/Consulta.h"
#include "client/commissions/MntFerias.h"
#include "client/commissions/MntRegra.h"
#include "client/components/TDatePicker.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/data/FailureTexts.h"
#include "platform/ui/Forms.h"
#include "server/core/ConexaoServer.h"
#include "server/core/ServerClass.h"
#include "server/core/Session.h"
#include "server/modules/TdmVazozidizIzovezodazorServer.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/commissions/CadastroFixture.h"
#include "tests/client/commissions/ConexaoQueCai.h"

namespace {

using namespace commissions;

const QString kNadaGravado = QStringLiteral("Nada foi gravado: as alterações continuam na tela.");
const QString kNaoExcluido = QStringLiteral("O registro não foi excluído.");
const QString kReinicie = QStringLiteral("Feche o programa e abra-o novamente para continuar.");
const QString kReabraEProcure = QStringLiteral("Feche o programa e abra-o novamente e procure o registro");
const QString kDesconhecido = QStringLiteral(
    "A conexão com o servidor de aplicação foi perdida enquanto o registro era gravado: não é possível saber se as "
    "alterações foram gravadas.");

class SemServidor : public comissao::Cadastro {
protected:
    // The table read straight from the file, with no server in between.
    QVariantList Linha(const QString& sql)
    {
        server::SqlConnection c;
        c.open(banco);
        const auto r = c.query(sql);
        return r.rows.isEmpty() ? QVariantList() : r.rows.first();
    }
    // A server whose connections drop once `cai` is set: the commit is done,
    // its answer never sent.
    std::unique_ptr<server::AppServer> servidorQueCaiQuando(std::shared_ptr<std::atomic<bool>> cai)
    {
        return teste::IniciaServidorBanco(banco, [cai](server::ServerClassRegistry& r) {
            server::registerTdmVazozidizIzovezodazorServer(r);
            comissao::registraConexaoQueCai(r, cai);
        });
    }
    // The rule screen shown and active, on `regra` found by its code.
    static void procuraRegra(TfrmMntRegra& tela, int regra)
    {
        tela.show();
        QApplication::setActiveWindow(&tela);
        tela.btnLimparClick();
        tela.edtRegra->setText(QString::number(regra));
        tela.btnProcurarClick();
    }
    // The last message shown: it must say what was not done and what to do,
    // and never name a class or a method of the program.
    void ConfereMensagem(const QString& oQueNaoFoiFeito)
    {
        ASSERT_FALSE(dialogos.asked().isEmpty());
        const QString texto = dialogos.asked().last().text;
        EXPECT_TRUE(texto.startsWith(oQueNaoFoiFeito)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(kReinicie) || texto.contains(kReabraEProcure)) << texto.toStdString();
        // The connection's sentence once, not again after the instructions.
        EXPECT_EQ(texto.count(QStringLiteral("A conexão com o servidor de aplicação")), 1) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QLatin1String("Server"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QLatin1String("AS_"))) << texto.toStdString();
    }
};

// A query whose server is gone says that the connection was lost, the failure
// that happened, not that the connection is closed, which only follows from
// it.
TEST_F(SemServidor, ConsultaSemServidorDizQueAConexaoFoiPerdida)
{
    servidor->stop();
    QString mensagem;
    try {
        commissions::consulta(conexao, QStringLiteral("select COD_PERIODO from MCC_PERIODO"));
    } catch (const Exception& e) {
        mensagem = e.Message;
    }
    EXPECT_TRUE(mensagem == data::serverCallMessage(data::ServerCallFailure::Lost) ||
                mensagem == data::serverCallMessage(data::ServerCallFailure::LostAwaitingAnswer))
        << mensagem.toStdString();
}

// The rule's description typed, the server stopped, ✔: the description is
// still being edited with what was typed, the table keeps the old one; ✖ then
// shows the stored description again.
TEST_F(SemServidor, RegraNaoGravadaContinuaEmEdicao)
{
    const int regra = Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where DES_REGRA = 'OFICINA CONSULTOR'"));
    ASSERT_GT(regra, 0);
    const QString antes = Linha(QStringLiteral("select DES_REGRA from MCC_REGRA where COD_REGRA = %1").arg(regra)).value(0).toString();
    auto* tela = ui::createForm<TfrmMntRegra>(&dm);
    procuraRegra(*tela, regra);
    TClientDataSet& ds = dm.cdsRegra;
    ASSERT_EQ(ds.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), regra);

    QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
    QTest::keyClick(tela->edtDescricao, Qt::Key_End);
    QTest::keyClicks(tela->edtDescricao, QStringLiteral(" nova"));
    ASSERT_EQ(ds.State(), dsEdit);
    const QString digitado = tela->edtDescricao->text();

    servidor->stop();
    dialogos.expectMessage(kNadaGravado, mrOk);
    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    ConfereMensagem(kNadaGravado);
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(tela->edtDescricao->text(), digitado);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DES_REGRA")).AsString(), digitado);
    EXPECT_EQ(Linha(QStringLiteral("select DES_REGRA from MCC_REGRA where COD_REGRA = %1").arg(regra)).value(0).toString(), antes);

    QTest::mouseClick(tela->navManutencao->Button(nbCancel), Qt::LeftButton);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(tela->edtDescricao->text(), antes);
    EXPECT_EQ(ds.ChangeCount(), 0);
    delete tela;
}

// A vacation deleted after the server stopped comes back on the screen and
// stays in the table.
TEST_F(SemServidor, FeriasNaoExcluidasVoltam)
{
    const int vendedor = VendedorComDuasAusencias();
    ASSERT_GT(vendedor, 0);
    auto* tela = ui::createForm<TfrmMntFerias>(nullptr, &dm);
    tela->show();
    QApplication::setActiveWindow(tela);
    tela->btnLimparClick();
    tela->edtVendedorCon->setText(QString::number(vendedor));
    tela->edtDataIniCon->SetDate(0);
    tela->edtDataFimCon->SetDate(0);
    tela->btnProcurarClick();
    TClientDataSet& ds = dm.cdsFerias;
    ASSERT_EQ(ds.RecordCount(), 2);
    const double inicio = ds.FieldByName(QStringLiteral("DTA_FERIAS_INI")).AsDateTime();
    const QString naTabela =
        QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = %1 and DTA_FERIAS_INI = %2").arg(vendedor).arg(inicio);
    ASSERT_EQ(Linha(naTabela).value(0).toInt(), 1);

    servidor->stop();
    dialogos.expectMessage(QStringLiteral("Excluir registro?"), mrOk);
    dialogos.expectMessage(kNaoExcluido, mrOk);
    QTest::mouseClick(tela->navManutencao->Button(nbDelete), Qt::LeftButton);
    ConfereMensagem(kNaoExcluido);
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_TRUE(ds.Locate(QStringLiteral("DTA_FERIAS_INI"), inicio));
    EXPECT_EQ(Linha(naTabela).value(0).toInt(), 1);
    delete tela;
}

// The rule and its kind row committed, and the connection lost before the
// commit's answer: the table holds the new description, yet the client
// cannot know it. The message
// says so (never "Nada foi gravado") and how to check; the text stays in
// editing.
TEST_F(SemServidor, GravacaoSemRespostaTemResultadoDesconhecido)
{
    const int regra = Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where DES_REGRA = 'OFICINA CONSULTOR'"));
    ASSERT_GT(regra, 0);
    auto cai = std::make_shared<std::atomic<bool>>(false);
    auto servidorQueCai = servidorQueCaiQuando(cai);
    comissao::Cliente cliente2{servidorQueCai->port()};
    std::unique_ptr<TfrmMntRegra> tela(ui::createForm<TfrmMntRegra>(cliente2.dm.get()));
    procuraRegra(*tela, regra);
    TClientDataSet& ds = cliente2.dm->cdsRegra;
    ASSERT_EQ(ds.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), regra);

    QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
    QTest::keyClick(tela->edtDescricao, Qt::Key_End);
    QTest::keyClicks(tela->edtDescricao, QStringLiteral(" nova"));
    const QString digitado = tela->edtDescricao->text();

    cai->store(true);
    dialogos.expectMessage(kDesconhecido, mrOk);
    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    ConfereMensagem(kDesconhecido);
    EXPECT_TRUE(dialogos.asked().last().text.contains(QLatin1String("procure o registro")));
    EXPECT_FALSE(dialogos.asked().last().text.contains(QLatin1String("Nada foi gravado")));
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(tela->edtDescricao->text(), digitado);
    EXPECT_EQ(Linha(QStringLiteral("select DES_REGRA from MCC_REGRA where COD_REGRA = %1").arg(regra)).value(0).toString(), digitado);
}

// "Duplicar" whose commit is done on the server and whose answer is lost:
// the copy is stored, so the user is told that it cannot be known (never
// error 2459, which says nothing was copied, nor that changes stay on the
// screen), naming the copy by its code and description, and to search for it
// before copying again; the screen runs no search on the lost connection.
TEST_F(SemServidor, CopiaDeRegraSemRespostaTemResultadoDesconhecido)
{
    const int regra = Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where DES_REGRA = 'OFICINA CONSULTOR'"));
    ASSERT_GT(regra, 0);
    auto cai = std::make_shared<std::atomic<bool>>(false);
    auto servidorQueCai = servidorQueCaiQuando(cai);
    comissao::Cliente cliente2{servidorQueCai->port()};
    TdmConexao* processo = dmConexao;
    dmConexao = &cliente2.conexao;
    const auto devolve = qScopeGuard([&] { dmConexao = processo; });
    std::unique_ptr<TfrmMntRegra> tela(ui::createForm<TfrmMntRegra>(cliente2.dm.get()));
    procuraRegra(*tela, regra);
    ASSERT_EQ(cliente2.dm->cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), regra);
    const QString copias = QStringLiteral("select count(*) from MCC_REGRA where DES_REGRA = 'OFICINA CONSULTOR COPIA'");
    ASSERT_EQ(Linha(copias).value(0).toInt(), 0);

    cai->store(true);
    dialogos.expectForm(QStringLiteral("mformDuplica"), [&](QDialog* d) {
        d->show();
        QTest::keyClicks(tela->edtDescricaoDuplica, QStringLiteral("OFICINA CONSULTOR COPIA"));
        QTest::mouseClick(tela->btnGerar, Qt::LeftButton);
        return mrCancel;
    });
    const QString aCopia = QStringLiteral("A conexão com o servidor de aplicação foi perdida enquanto a cópia era gravada");
    dialogos.expectMessage(aCopia, mrOk);
    QTest::mouseClick(tela->btnDuplicar, Qt::LeftButton);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(Linha(copias).value(0).toInt(), 1);
    const int copia =
        Linha(QStringLiteral("select COD_REGRA from MCC_REGRA where DES_REGRA = 'OFICINA CONSULTOR COPIA'")).value(0).toInt();
    ASSERT_FALSE(dialogos.asked().isEmpty());
    const QString nomeDaCopia = QStringLiteral("regra %1 - OFICINA CONSULTOR COPIA").arg(copia);
    EXPECT_EQ(dialogos.asked().last().text,
              QStringLiteral("A conexão com o servidor de aplicação foi perdida enquanto a cópia era gravada: não é possível "
                             "saber se a %1 foi gravada.\nFeche o programa e abra-o novamente e procure a %1 antes de "
                             "duplicar de novo: se ela não aparecer, duplique outra vez.")
                  .arg(nomeDaCopia));
    EXPECT_EQ(dialogos.asked().last().type, mtError);
    EXPECT_FALSE(dialogos.asked().last().text.contains(QLatin1String("2459")));
    EXPECT_FALSE(dialogos.asked().last().text.contains(QLatin1String("continuam na tela")));
    EXPECT_EQ(tela->pnlDuplica->parentWidget(), tela->tabDuplica);
}

}  // namespace
