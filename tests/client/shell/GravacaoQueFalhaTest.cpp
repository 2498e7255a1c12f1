// A save that fails, on the two date screens opened from the toolbar: the
// database refuses the change, or the application server is gone. While the
// message is up the list shows the record as stored, never the values that
// were not saved; the lost connection is said in the same words on every
// screen; the record stays in editing as typed and the table keeps its row.
#include <QTest>

#include "client/components/cxDBGridVKR.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/shell/AntesDaResposta.h"
#include "tests/client/shell/DatasCadastroFixture.h"

namespace {

const QString kNadaGravado = QStringLiteral("Nada foi gravado: as alterações continuam na tela.");

// The end day the list shows on the row whose `campoChave` is `chave`.
QString fimNaLista(ui::GridWidget& lista, const QString& campoChave, const QString& chave, const QString& campoFim)
{
    ui::GridModel* modelo = lista.model();
    const int colChave = modelo->columnOfField(campoChave);
    const int colFim = modelo->columnOfField(campoFim);
    for (int r = 0; r < modelo->rowCount(); ++r)
        if (modelo->index(r, colChave).data(ui::kGridTypedValueRole).toString() == chave ||
            modelo->index(r, colChave).data().toString() == chave)
            return modelo->index(r, colFim).data().toString();
    return QStringLiteral("(not listed)");
}

enum class Falha { Recusa, SemServidor };

struct Caso {
    const char* tela;
    Falha falha;
};

class GravacaoQueFalha : public shelltest::DatasCadastro, public ::testing::WithParamInterface<Caso> {
protected:
    // The end day stored, read from the file with no server in between.
    TDateTime fimGravado(const QString& sql)
    {
        server::SqlConnection c;
        c.open(banco);
        return c.query(sql).rows.value(0).value(0).toDouble();
    }
};

TEST_P(GravacaoQueFalha, WhileTheFailureIsToldTheListShowsWhatIsStored)
{
    const Caso c = GetParam();
    const bool periodos = QLatin1String(c.tela) == QLatin1String("Períodos");
    TDateTime fim = 0;
    QString chave, campoChave, campoFim, tabela;
    TDBDatePicker* edtFim = nullptr;
    ui::GridWidget* lista = nullptr;
    TDataSource* fonte = nullptr;
    QToolButton* grava = nullptr;
    if (periodos) {
        const int periodo = ultimoPeriodo(fim);
        TfrmMntPeriodo* tela = abrePeriodos(periodo);
        ASSERT_NE(tela, nullptr);
        chave = QString::number(periodo);
        campoChave = QStringLiteral("COD_PERIODO");
        campoFim = QStringLiteral("DTA_FIM");
        tabela = QStringLiteral("MCC_PERIODO");
        edtFim = tela->edtFim;
        lista = tela->cxGrdMntPadrao;
        fonte = tela->dtsCadastro;
        grava = tela->navCadastro->Button(nbPost);
    } else {
        chave = QString::number(umaAusencia());
        fim = EncodeDate(2026, 1, 9);
        TfrmMntFerias* tela = abreFerias();
        ASSERT_NE(tela, nullptr);
        campoChave = QStringLiteral("USUARIO");
        campoFim = QStringLiteral("DTA_FERIAS_FIM");
        tabela = QStringLiteral("MCC_FERIAS");
        edtFim = tela->edtFim;
        lista = tela->vwResultado->gridWidget();
        fonte = tela->dtsCadastro;
        grava = tela->navManutencao->Button(nbPost);
    }
    const QString fimNaTabela = QStringLiteral("select %1 from %2 where %3 = %4").arg(campoFim, tabela, campoChave, chave);
    ASSERT_EQ(fimNaLista(*lista, campoChave, chave, campoFim), texto(fim));

    digitaData(edtFim, fim - 1);
    ASSERT_EQ(fonte->State(), dsEdit);
    QString fimDuranteAMensagem;
    const auto olhaALista = [&] { fimDuranteAMensagem = fimNaLista(*lista, campoChave, chave, campoFim); };
    if (c.falha == Falha::Recusa) {
        Sql(QStringLiteral("create trigger RECUSA before update on %1 begin select raise(abort, 'registro fechado'); end;")
                .arg(tabela));
        shelltest::AntesDaResposta olha(dialogos, QString(), olhaALista);
        dialogos.expectReconcile(raSkip);
        QTest::mouseClick(grava, Qt::LeftButton);
        EXPECT_EQ(dialogos.pending(), 0);
    } else {
        servidor->stop();
        shelltest::AntesDaResposta olha(dialogos, QString(), olhaALista);
        dialogos.expectMessage(kNadaGravado, mrOk);
        QTest::mouseClick(grava, Qt::LeftButton);
        EXPECT_EQ(dialogos.pending(), 0);
        ASSERT_FALSE(dialogos.asked().isEmpty());
        EXPECT_TRUE(dialogos.asked().last().text.startsWith(kNadaGravado + u'\n')) << dialogos.asked().last().text.toStdString();
    }
    EXPECT_EQ(fimDuranteAMensagem, texto(fim));
    EXPECT_EQ(fonte->State(), dsEdit);
    EXPECT_EQ(edtFim->Edit()->text(), texto(fim - 1));
    EXPECT_EQ(fimGravado(fimNaTabela), fim);
}

INSTANTIATE_TEST_SUITE_P(Telas, GravacaoQueFalha,
                         ::testing::Values(Caso{"Períodos", Falha::SemServidor}, Caso{"Férias", Falha::SemServidor},
                                           Caso{"Férias", Falha::Recusa}),
                         [](const ::testing::TestParamInfo<Caso>& i) {
                             return std::string(QLatin1String(i.param.tela) == QLatin1String("Períodos") ? "Periodos"
                                                                                                          : "Ferias") +
                                    (i.param.falha == Falha::Recusa ? "Recusa" : "SemServidor");
                         });

}  // namespace
