// "Integração Humanus" of the calculation screen against the web API stand-in:
// the payroll code dialog, the movements of the marked schemes (zero rows as
// the option says), the identification, the error file and the window of the
// integration's problems.
#include "client/commissions/CalculoComissao.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "client/session/uAplicacao.h"
#include "platform/data/Win1252.h"
#include "server/web/ServidorWeb.h"
#include "tests/client/commissions/TelaComissaoFixture.h"

namespace {

using server::ServidorWeb;

const QString kPrompt = QStringLiteral("Código da Folha de Pagto.:");

TDateTime diaFixo()
{
    return EncodeDateTime(2026, 3, 31, 14, 30, 0, 0);
}

class CalculoComissaoHumanus : public comissao::TelaComissao {
protected:
    void SetUp() override
    {
        TelaComissao::SetUp();
        SetClockSource(diaFixo);
        ASSERT_NE(web.escuta(), 0);
        apl.SetRevenda(2);
        apl.SetLoginUsuario(QStringLiteral("zelt"));
        apl.SetsPbSenhaUsuario(QStringLiteral("zelt"));
        apl.SetAPIZeltDMS(web.enderecoBase());
        apl.SetDirArquivosExportacao(exportacao.path());
        form = ui::createForm<TfrmCalculoComissao>(nullptr, &dm);
        form->edtPeriodo->setText(QStringLiteral("15"));
        form->chkMostrarZerados->setChecked(false);
    }
    void TearDown() override
    {
        delete form.data();
        SetClockSource(nullptr);
        TelaComissao::TearDown();
    }

    // Scheme rows: the marked 901 and 902, the unmarked 903; rule rows of
    // each, one of 901 with nothing to pay.
    void resultado()
    {
        commissions::CalculationEngine& m = form->motor();
        form->CarregaFormulas(QStringLiteral("L"));
        for (const auto& [formula, executa] : {std::pair{901, "S"}, std::pair{902, "S"}, std::pair{903, "N"}}) {
            m.cdsFormula.Append();
            m.cdsFormula.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
            m.cdsFormula.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(2);
            m.cdsFormula.FieldByName(QStringLiteral("FORMULA")).SetAsInteger(formula);
            m.cdsFormula.FieldByName(QStringLiteral("EXECUTA")).SetAsString(QString::fromLatin1(executa));
            // Not paid in the period, as the list loads them.
            m.cdsFormula.FieldByName(QStringLiteral("TIPO_CALCULO")).SetAsString(QStringLiteral("C"));
            m.cdsFormula.Post();
        }
        m.PreparaDataset(m.cdsRegraComissao, QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA"));
        struct Regra {
            int formula, vendedor, regra;
            const char* cpf;
            const char* verba;
            double salario;
        };
        const Regra regras[] = {
            {901, 900001, 1, "12345678901", "VB01", 1234.5},
            {901, 900002, 1, "98765432100", "VB01", 0},
            {902, 900001, 2, "12345678901", "PC02", -0.5},
            {903, 900003, 3, "11122233344", "VB01", 99},
        };
        for (const Regra& r : regras) {
            m.cdsRegraComissao.Append();
            m.cdsRegraComissao.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
            m.cdsRegraComissao.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(2);
            m.cdsRegraComissao.FieldByName(QStringLiteral("COD_COMISSAO")).SetAsInteger(r.formula);
            m.cdsRegraComissao.FieldByName(QStringLiteral("VENDEDOR")).SetAsInteger(r.vendedor);
            m.cdsRegraComissao.FieldByName(QStringLiteral("COD_REGRA")).SetAsInteger(r.regra);
            m.cdsRegraComissao.FieldByName(QStringLiteral("CPF")).SetAsString(QString::fromLatin1(r.cpf));
            m.cdsRegraComissao.FieldByName(QStringLiteral("VERBA")).SetAsString(QString::fromLatin1(r.verba));
            m.cdsRegraComissao.FieldByName(QStringLiteral("TOTAL_SALARIO")).SetAsFloat(r.salario);
            m.cdsRegraComissao.Post();
        }
        m.cdsRegraComissao.SetFilter(QStringLiteral("(TOTAL_SALARIO <> 0)"));
        m.cdsRegraComissao.SetFiltered(true);
    }
    QJsonArray enviados(const QString& identificacao) const
    {
        return web.importacoesHumanus().value(identificacao).movimentos;
    }
    QString arquivoErros() const { return exportacao.path() + QStringLiteral("/Humanus/1215.txt"); }

    testsupport::TempDir exportacao;
    ServidorWeb web;
    QPointer<TfrmCalculoComissao> form;
};

TEST_F(CalculoComissaoHumanus, TheCodeIsAskedUntilItFitsAndTheMarkedSchemesGoOutAsOneImport)
{
    resultado();
    dialogos.expectInput(kPrompt, QStringLiteral("12345"))
        .expectMessage(QStringLiteral("O campo 'Código da Folha de Pagto.' deve possuir no máximo 4 caracteres."), mrOk)
        .expectInput(kPrompt, QStringLiteral("   "))
        .expectMessage(QStringLiteral("O campo 'Código da Folha de Pagto.' deve ser informado."), mrOk)
        .expectInput(kPrompt, QStringLiteral(" 0042 "))
        .expectMessage(QStringLiteral("Integração concluída."), mrOk);
    form->btnHumanusWebServClick();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dialogos.asked()[0].title, u"Informe o código");
    EXPECT_EQ(dialogos.asked()[2].value, QString());  // a code too long is not offered again

    // Company 1, dealership 2, period 15; the zero row and the unmarked scheme stay out.
    const QJsonArray itens = enviados(QStringLiteral("1215"));
    ASSERT_EQ(itens.size(), 2);
    const QJsonObject primeiro = itens[0].toObject();
    EXPECT_EQ(primeiro[QStringLiteral("codigoFolha")].toString(), u"0042");
    EXPECT_EQ(primeiro[QStringLiteral("competencia")].toInt(), 202603);
    EXPECT_EQ(primeiro[QStringLiteral("rubrica")].toString(), u"VB01");
    EXPECT_EQ(primeiro[QStringLiteral("dataLancamento")].toString(), u"31/03/2026");
    EXPECT_EQ(primeiro[QStringLiteral("lotacao")].toString(), u"");
    EXPECT_TRUE(primeiro[QStringLiteral("centroCusto")].isNull());
    EXPECT_EQ(primeiro[QStringLiteral("referencia")].toInt(), 0);
    EXPECT_EQ(primeiro[QStringLiteral("valor")].toDouble(), 1234.5);
    EXPECT_EQ(primeiro[QStringLiteral("cpf")].toString(), u"12345678901");
    EXPECT_EQ(itens[1].toObject()[QStringLiteral("rubrica")].toString(), u"PC02");
    EXPECT_EQ(itens[1].toObject()[QStringLiteral("valor")].toDouble(), -0.5);

    // Afterwards the rule rows are unfiltered and the payroll list closed; no error file.
    EXPECT_FALSE(form->motor().cdsRegraComissao.Filtered());
    EXPECT_FALSE(form->motor().cdsRel.Active());
    EXPECT_FALSE(QFile::exists(arquivoErros()));
}

TEST_F(CalculoComissaoHumanus, ZeroRowsGoWhenShownAndNothingToSendIsSaid)
{
    resultado();
    form->chkMostrarZerados->setChecked(true);
    dialogos.expectInput(kPrompt, QStringLiteral("1")).expectMessage(QStringLiteral("Integração concluída."), mrOk);
    form->btnHumanusWebServClick();
    EXPECT_EQ(enviados(QStringLiteral("1215")).size(), 3);

    // Only the unmarked scheme has rows worth paying.
    form->chkMostrarZerados->setChecked(false);
    TClientDataSet& formulas = form->motor().cdsFormula;
    for (formulas.First(); !formulas.Eof(); formulas.Next()) {
        formulas.Edit();
        formulas.FieldByName(QStringLiteral("EXECUTA")).SetAsString(formulas.FieldByName(QStringLiteral("FORMULA")).AsInteger() == 901 ? QStringLiteral("S") : QStringLiteral("N"));
        formulas.Post();
    }
    form->motor().cdsRegraComissao.First();
    form->motor().cdsRegraComissao.Edit();
    form->motor().cdsRegraComissao.FieldByName(QStringLiteral("TOTAL_SALARIO")).SetAsFloat(0);
    form->motor().cdsRegraComissao.Post();
    web.limpaRequisicoes();
    // The payroll holds 902, which is no scheme of the register here: it is
    // taken out, and 901, now all 0,00, replaces what was sent of it, so the
    // import is withdrawn and every entry named.
    dialogos.expectInput(kPrompt, QStringLiteral("1"))
        .expectMessage(QStringLiteral("Integração concluída.\rEstas fórmulas que a folha guardava do período não vão mais "
                                      "nela:\r902 - : retirada da folha (excluída do cadastro de fórmulas)\rEstes "
                                      "lançamentos que uma integração anterior enviou não são mais devidos e foram "
                                      "retirados da folha:\rfórmula 901, período 15: CPF 12345678901 na verba VB01, valor "
                                      "1.234,50\rfórmula 901, período 15: CPF 98765432100 na verba VB01, valor 0,00\r"
                                      "fórmula 902, período 15: CPF 12345678901 na verba PC02, valor -0,50"),
                       mrOk);
    form->btnHumanusWebServClick();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_FALSE(web.importacoesHumanus().contains(QStringLiteral("1215")));
    // A period never integrated has nothing to send.
    web.limpaRequisicoes();
    form->edtPeriodo->setText(QStringLiteral("16"));
    dialogos.expectInput(kPrompt, QStringLiteral("1")).expectMessage(QStringLiteral("Não há informações para integrar."), mrOk);
    form->btnHumanusWebServClick();
    EXPECT_TRUE(web.requisicoes().isEmpty());
}

// The payroll gets each amount to the cent as it is paid, not the binary
// remainder of the sum of the documents' commissions.
TEST_F(CalculoComissaoHumanus, AmountsGoInCents)
{
    resultado();
    // The first row's documents: 0.10 + 0.70 = 0.80 (the binary sum is
    // 0.7999999999999999); the second marked row: 0.336, paid as 0.34.
    TClientDataSet& regras = form->motor().cdsRegraComissao;
    regras.SetFiltered(false);
    for (const auto& [formula, valor] : {std::pair{901, 0.10 + 0.70}, std::pair{902, 0.336}}) {
        ASSERT_TRUE(regras.Locate(QStringLiteral("COD_COMISSAO"), QVariantList{formula}));
        regras.Edit();
        regras.FieldByName(QStringLiteral("TOTAL_SALARIO")).SetAsFloat(valor);
        regras.Post();
    }
    dialogos.expectInput(kPrompt, QStringLiteral("1")).expectMessage(QStringLiteral("Integração concluída."), mrOk);
    form->btnHumanusWebServClick();
    const QJsonArray itens = enviados(QStringLiteral("1215"));
    ASSERT_EQ(itens.size(), 2);
    EXPECT_EQ(itens[0].toObject()[QStringLiteral("valor")].toDouble(), 0.8);
    EXPECT_EQ(itens[1].toObject()[QStringLiteral("valor")].toDouble(), 0.34);
}

TEST_F(CalculoComissaoHumanus, RefusalsAreKeptInTheErrorFileAndShownInTheProblemsWindow)
{
    resultado();
    web.recusaCpfHumanus(QStringLiteral("12345678901"), QStringLiteral("Funcionário demitido"));
    const QString linha = QStringLiteral("CPF \"12345678901\": Funcionário demitido");
    dialogos.expectInput(kPrompt, QStringLiteral("7")).expectForm(QStringLiteral("frmMensagemPainel"), [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), u"Problemas encontrados na integração.");
        EXPECT_EQ(d->size(), QSize(500, 220));
        // The payroll took the others and named the CPF it refused: what it
        // holds is known, and what to do about the refused one is said.
        EXPECT_EQ(form->memMensagem->toPlainText(),
                  linha + u'\n' + linha + u'\n' +
                      QStringLiteral("A folha recebeu esta integração sem os lançamentos dos CPFs acima, que recusou: "
                                     "corrija o CPF no cadastro do usuário, execute o cálculo das comissões (reabra e "
                                     "pague de novo a fórmula paga) e integre o período novamente para enviá-los."));
        return mrOk;
    });
    form->btnHumanusWebServClick();
    EXPECT_EQ(dialogos.pending(), 0);

    QFile arquivo(arquivoErros());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), ToWin1252(linha + QStringLiteral("\r\n") + linha + QStringLiteral("\r\n")));
    EXPECT_FALSE(form->motor().cdsRegraComissao.Filtered());

    // Without the export folder nothing is written; the window still shows.
    QFile::remove(arquivoErros());
    apl.SetDirArquivosExportacao(exportacao.path() + QStringLiteral("/nao-existe"));
    dialogos.expectInput(kPrompt, QStringLiteral("7")).expectForm(QStringLiteral("frmMensagemPainel"), [](QDialog*) { return mrOk; });
    form->btnHumanusWebServClick();
    EXPECT_FALSE(QFile::exists(arquivoErros()));
    EXPECT_FALSE(QFile::exists(exportacao.path() + QStringLiteral("/nao-existe")));
}

TEST_F(CalculoComissaoHumanus, WithoutACalculationOrACodeNothingIsSent)
{
    dialogos.expectMessage(QStringLiteral("Cálculo não executado.\rPara continuar execute o cálculo das comissões."), mrOk);
    form->btnHumanusWebServClick();
    EXPECT_EQ(dialogos.asked()[0].type, mtWarning);

    resultado();
    dialogos.expectInput(kPrompt, std::nullopt);
    form->btnHumanusWebServClick();
    EXPECT_TRUE(web.requisicoes().isEmpty());
    // Cancelled: the display filter is back as it was.
    EXPECT_TRUE(form->motor().cdsRegraComissao.Filtered());
    EXPECT_EQ(form->motor().cdsRegraComissao.Filter(), u"(TOTAL_SALARIO <> 0)");
}

// A rule row without its payroll item (rule 2 of scheme 902) would go out
// with no item: the import is refused naming the rule, and nothing is sent.
TEST_F(CalculoComissaoHumanus, ARuleWithoutItsPayrollItemSendsNothing)
{
    resultado();
    TClientDataSet& regras = form->motor().cdsRegraComissao;
    ASSERT_TRUE(regras.Locate(QStringLiteral("COD_COMISSAO"), QVariantList{902}));
    regras.Edit();
    regras.FieldByName(QStringLiteral("VERBA")).SetAsString(QString());
    regras.Post();
    dialogos.expectInput(kPrompt, QStringLiteral("1"))
        .expectMessage(QStringLiteral("Estas regras estão sem Verba válida (o código da verba da folha) no cadastro "
                                      "de regras:\rregra 2: sem Verba\rCorrija a Verba no cadastro de regras e execute "
                                      "o cálculo novamente.\rNada foi integrado."),
                       mrOk);
    form->btnHumanusWebServClick();
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_TRUE(web.requisicoes().isEmpty());
    EXPECT_FALSE(form->motor().cdsRel.Active());
}

}  // namespace
