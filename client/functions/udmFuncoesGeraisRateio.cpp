// Apportionment of the additional charges of an invoice (freight, insurance,
// packing, financial charges) over its item lines in proportion to each line's
// net value, with the rounding remainder put on one line so that the lines add
// up to each charge's total.
#include "client/functions/udmFuncoesGerais.h"

#include <array>
#include <cmath>

#include "client/utils/uFuncoes.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Formats.h"

namespace {

// The charges in the order their shares are written, and where each total is read.
enum Encargo { Frete, Seguro, Embalagem, Encargos, QtdEncargos };
const std::array<const char*, QtdEncargos> kCampoEncargo = {"VAL_FRETE", "VAL_SEGURO", "VAL_EMBALAGEM", "VAL_ENCARGOS_FINANCEIROS"};
// Remainders are settled looking at the charges in this order within a row.
const std::array<Encargo, QtdEncargos> kOrdemAcerto = {Frete, Embalagem, Seguro, Encargos};

constexpr double kTotalNulo = 0.001;
constexpr double kSobraMinima = 0.005;

double centavos(double valor)
{
    return Arredonda(-2, valor);
}

double campo(TClientDataSet& ds, const char* nome)
{
    return ds.FieldByName(QString::fromLatin1(nome)).AsFloat();
}

// The row's net value: the item total, or quantity times unit price, less the discount.
double valorLinha(TClientDataSet& ds, bool porTotalItem, bool colunaQuantidade)
{
    const double bruto = porTotalItem       ? campo(ds, "VAL_TOTAL_NOTA_ITEM")
                         : colunaQuantidade ? campo(ds, "QUANTIDADE") * campo(ds, "VAL_UNITARIO")
                                            : campo(ds, "QTDE") * campo(ds, "VAL_UNITARIO");
    return centavos(bruto - campo(ds, "VAL_DESCONTO"));
}

}  // namespace

void TdmFuncoesGerais::RateioDadosAdicionais(TDataSource* dtsTabelaRateio, int PContato, const QString& POrigem, const QString& PEmpresa,
                                             const QString& PRevenda, double PTotalPecas, const QString& QuantidadeQTde)
{
    try {
        TClientDataSet& tabela = *dtsTabelaRateio->DataSet();
        const bool soLinhas = QuantidadeQTde == u"QL";
        const bool colunaQuantidade = QuantidadeQTde.startsWith(u'Q');
        const bool porTotalItem = POrigem.contains(u'L');

        double totalItens = PTotalPecas;
        if (soLinhas) {
            totalItens = 0;
            for (tabela.First(); !tabela.Eof(); tabela.Next())
                totalItens += centavos(campo(tabela, "QUANTIDADE") * campo(tabela, "VAL_UNITARIO") - campo(tabela, "VAL_DESCONTO"));
        }

        std::array<double, QtdEncargos> totais{};
        cdsRateio.Close();
        cdsRateio.CommandText = QStringLiteral(" select VAL_FRETE, VAL_SEGURO, VAL_ENCARGOS_FINANCEIROS, VAL_EMBALAGEM "
                                               " from FAT_DADO_ADICIONAL  where EMPRESA = ") +
                                functions::codigoSQL(PEmpresa) + QStringLiteral(" and   REVENDA = ") + functions::codigoSQL(PRevenda) +
                                QStringLiteral(" and CONTATO = ") + QString::number(PContato) + QStringLiteral(" and ORIGEM = ") +
                                QuotedStr(POrigem);
        cdsRateio.Open();
        if (!cdsRateio.IsEmpty())
            for (int e = 0; e < QtdEncargos; ++e)
                totais[e] = campo(cdsRateio, kCampoEncargo[e]);
        cdsRateio.Close();

        const bool temItens = std::fabs(totalItens) > kTotalNulo;
        // A table with part of the invoice's items carries its share of each charge.
        if (temItens && soLinhas && totalItens < PTotalPecas)
            for (double& total : totais)
                if (total > 0)
                    total = centavos(total * (totalItens * 100 / PTotalPecas / 100));
        if (!temItens)
            return;

        std::array<double, QtdEncargos> somas{};
        for (tabela.First(); !tabela.Eof(); tabela.Next()) {
            tabela.Edit();
            const double linha = valorLinha(tabela, porTotalItem, colunaQuantidade);
            for (int e = 0; e < QtdEncargos; ++e) {
                TField& f = tabela.FieldByName(QString::fromLatin1(kCampoEncargo[e]));
                f.SetAsFloat(centavos(linha * 100 / totalItens / 100 * totais[e]));
                somas[e] += f.AsFloat();
            }
            tabela.Post();
        }

        std::array<double, QtdEncargos> sobras{};
        bool temSobra = false;
        for (int e = 0; e < QtdEncargos; ++e) {
            if (std::fabs(totais[e] - somas[e]) > kSobraMinima)
                sobras[e] = totais[e] - somas[e];
            temSobra = temSobra || sobras[e] != 0;
        }
        if (!temSobra)
            return;

        // Each remainder goes on the first row that carries that charge; a charge
        // no row carries (every share rounded to 0.00) goes on the first row with
        // a net value, so that the lines still add up to the invoice's charge.
        std::array<bool, QtdEncargos> acertado{};
        const auto acerta = [&](Encargo e) {
            tabela.Edit();
            TField& f = tabela.FieldByName(QString::fromLatin1(kCampoEncargo[e]));
            f.SetAsFloat(centavos(f.AsFloat() + sobras[e]));
            tabela.Post();
            acertado[e] = true;
        };
        for (tabela.First(); !tabela.Eof(); tabela.Next())
            for (Encargo e : kOrdemAcerto)
                if (sobras[e] != 0 && !acertado[e] && campo(tabela, kCampoEncargo[e]) != 0)
                    acerta(e);
        for (Encargo e : kOrdemAcerto) {
            if (sobras[e] == 0 || acertado[e])
                continue;
            for (tabela.First(); !tabela.Eof() && !acertado[e]; tabela.Next())
                if (valorLinha(tabela, porTotalItem, colunaQuantidade) != 0)
                    acerta(e);
        }
    } catch (const std::exception& e) {
        MensagemDlg(QStringLiteral("Erro ao realizar o rateio dos dados adicionais - ") + QString::fromUtf8(e.what()), mtError, {mbOK});
    }
}
