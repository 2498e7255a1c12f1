// The vehicle calculator's commission phase: each salesperson's rule row
// from his totals or vehicle by vehicle, shared out over his documents.
#include "client/commissions/CalculoVeiculos.h"

#include "client/commissions/ValoresCampo.h"
#include "platform/data/DateTime.h"

#include <algorithm>
#include <cmath>

namespace commissions {

// --- Commission --------------------------------------------------------------------------------

std::vector<double> CalculoVeiculos::BuscaFaixaVeiculo(double valor)
{
    return buscaFaixa(*e_.ctx.cdsRegraAux, valor, {QStringLiteral("PER_FAIXA"), QStringLiteral("VAL_FAIXA")});
}

// --- The quantity of a returned sale's period ----------------------------------------------------

double CalculoVeiculos::dataDaVenda(const TClientDataSet& b, double primeiroPagamento) const
{
    const double nota = b.FieldByName(QStringLiteral("DTA_VENDA_VENDA")).AsDateTime();
    if (sPvAplicarSobre == QLatin1String("P"))
        return std::max(nota, primeiroPagamento);
    if (sPvTipoDataSelecao == QLatin1String("E"))
        return b.FieldByName(QStringLiteral("DTA_LIBERACAO_VENDA")).AsDateTime();
    return nota;
}

std::pair<double, double> CalculoVeiculos::periodoDe(double data)
{
    return e_.PeriodoDe(data);
}

const QHash<int, int>& CalculoVeiculos::quantidadesDoPeriodo(double ini, double fim)
{
    const qint64 chave = qint64(ini);
    if (const auto it = quantidades_.constFind(chave); it != quantidades_.cend())
        return it.value();
    // That period's phases of the rule, run as its run runs them by a
    // calculator that counts what it would credit; the run's period, filters
    // and open source rows are given back afterwards.
    CalculationContext& c = e_.ctx;
    const TDateTime iniAtual = c.tPvDataIni, fimAtual = c.tPvDataFim;
    const QString comandoAtual = c.sPvComando;
    std::unique_ptr<TClientDataSet> buscaAtual = std::move(c.cdsBusca);
    auto restaura = [&]() {
        c.tPvDataIni = iniAtual;
        c.tPvDataFim = fimAtual;
        LeRegra(*c.cdsRegraAux);
        c.cdsBusca = std::move(buscaAtual);
        c.sPvComando = comandoAtual;
    };
    QHash<int, int> qtde;
    try {
        CalculoVeiculos periodo(e_);
        periodo.contagem_ = &qtde;
        periodo.periodoContado_ = codigoDoPeriodo(ini);
        c.tPvDataIni = ini;
        c.tPvDataFim = fim;
        periodo.LeRegra(*c.cdsRegraAux);
        periodo.percorreFases();
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
    return quantidades_.insert(chave, qtde).value();
}

std::optional<int> CalculoVeiculos::codigoDoPeriodo(double ini)
{
    TClientDataSet& periodos = e_.consultaDaExecucao(QStringLiteral(
        "select COD_PERIODO, DTA_INICIO from MCC_PERIODO where DTA_INICIO is not null order by DTA_INICIO, COD_PERIODO"));
    for (periodos.First(); !periodos.Eof(); periodos.Next())
        if (std::floor(periodos.FieldByName(QStringLiteral("DTA_INICIO")).AsDateTime()) == std::floor(ini))
            return periodos.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger();
    return std::nullopt;
}

int CalculoVeiculos::quantidadeDaVenda(int vendedor, double dataVenda)
{
    const auto [ini, fim] = periodoDe(dataVenda);
    return quantidadesDoPeriodo(ini, fim).value(vendedor);
}

void CalculoVeiculos::percorreDocumentos(int vendedor, const std::function<void()>& linha)
{
    TClientDataSet& cds = e_.cdsAnaliticoVeiculo;
    const CalculationContext& c = e_.ctx;
    cds.SetFilter(QStringLiteral("EMPRESA = %1 and REVENDA = %2 and COD_COMISSAO = %3 and VENDEDOR = %4 and "
                                 "COD_REGRA = %5")
                      .arg(c.iPvEmpresaFormula)
                      .arg(c.iPvRevendaFormula)
                      .arg(c.iPvCodFormula)
                      .arg(vendedor)
                      .arg(c.iPvCodRegra));
    cds.SetFiltered(true);
    try {
        for (cds.First(); !cds.Eof(); cds.Next())
            linha();
    } catch (...) {
        cds.SetFiltered(false);
        cds.SetFilter(QString());
        throw;
    }
    cds.SetFiltered(false);
    cds.SetFilter(QString());
}

double CalculoVeiculos::DistribuiComissaoVeiculo(int vendedor, double percentual, double valor, bool todas)
{
    TClientDataSet& cds = e_.cdsAnaliticoVeiculo;
    if (!cds.Active())
        return 0;
    const TClientDataSet& regra = *e_.ctx.cdsRegraAux;
    const QString aplicar = textoCampo(regra, QStringLiteral("APLICAR_SOBRE")).trimmed();
    double soma = 0;
    auto linha = [&]() {
        // A return takes back the cost-formula commission its sale earned, as
        // it takes back the rest of the row: what the sale's paid period
        // stored for the car, else the rule's lines as they stand (the sale's
        // period computed now). A car's further payments earn none.
        double custeio = 0;
        if (!pagamentoRepetido()) {
            if (textoCampo(cds, QStringLiteral("TIPO_VENDA")) == QLatin1String("DV")) {
                const CreditoDevolvido* credito = creditoDevolvido();
                custeio = 0.0 - (credito && credito->custeioPago ? *credito->custeioPago
                                                                 : ComissaoFormulaCusteioRegra());
            } else {
                custeio = ComissaoFormulaCusteioRegra();
            }
        }
        cds.Edit();
        try {
            if (sPvTipoCalculoVeiculos == QLatin1String("V")) {
                const QString base = aplicar == QLatin1String("L")   ? QStringLiteral("VAL_LUCRO")
                                     : aplicar == QLatin1String("P") ? QStringLiteral("VAL_PAGAMENTO")
                                     : aplicar == QLatin1String("V") ? QStringLiteral("VAL_VENDA")
                                                                     : QString();
                if (!base.isEmpty())
                    cds.FieldByName(QStringLiteral("VAL_COMISSAO"))
                        .SetAsFloat(percentual > 0 ? percentCents(numeroCampo(cds, base), percentual) : roundCents(valor));
            }
            cds.FieldByName(QStringLiteral("VAL_COMISSAO_CUSTEIO")).SetAsFloat(custeio);
            cds.Post();
        } catch (...) {
            cds.Cancel();
            throw;
        }
        if (custeio != 0) {
            const QString novoUsado = textoCampo(cds, QStringLiteral("NOVO_USADO"));
            const int v = inteiroCampo(cds, QStringLiteral("VENDEDOR"));
            if (novoUsado == QLatin1String("N"))
                e_.AcumulaResumo(v,
                                 textoCampo(cds, QStringLiteral("TIPO_VENDA")) == QLatin1String("VD")
                                     ? QStringLiteral("TOTAL_VENDA_DIRETA")
                                     : QStringLiteral("TOTAL_VENDA_NORMAL"),
                                 custeio, QStringLiteral("N"));
            else if (novoUsado == QLatin1String("U"))
                e_.AcumulaResumo(v, QStringLiteral("TOTAL_USADOS"), custeio, QStringLiteral("N"));
            soma = addCents(soma, custeio);
        }
    };
    if (!todas) {
        linha();
        return soma;
    }
    percorreDocumentos(vendedor, linha);
    return soma;
}

void CalculoVeiculos::comissao(TClientDataSet& r)
{
    const TClientDataSet& regra = *e_.ctx.cdsRegraAux;
    auto num = [&](const char* campo) { return numeroCampo(regra, QString::fromLatin1(campo)); };
    auto tot = [&](const char* campo) { return numeroCampo(r, QString::fromLatin1(campo)); };
    auto poe = [&](const char* campo, double v) { r.FieldByName(QString::fromLatin1(campo)).SetAsFloat(v); };
    const ModoRegra modo{textoCampo(regra, QStringLiteral("APLICAR_SOBRE")).trimmed(),
                         textoCampo(regra, QStringLiteral("COMISSAO_VENDA_DIRETA")).trimmed(),
                         textoCampo(regra, QStringLiteral("TIPO_FAIXA")).trimmed()};
    const QString& aplicar = modo.aplicar;
    const QString& vendaDireta = modo.vendaDireta;
    const QString& tipoFaixa = modo.tipoFaixa;
    const int vendedor = inteiroCampo(r, QStringLiteral("VENDEDOR"));
    auto resumo = [&](const char* campo, double v) {
        e_.AcumulaResumo(vendedor, QString::fromLatin1(campo), v, QStringLiteral("N"));
    };

    // With no sales the percentages keep their last values; so does the
    // discount percentage when returns (which add no discount) bring sales
    // and discounts to nothing together.
    const double vendas = tot("TOTAL_VENDAS");
    if (vendas != 0) {
        poe("PER_LUCRO", tot("TOTAL_LUCRO") / vendas * 100);
        const double descontos = tot("TOTAL_DESCONTOS");
        const double bruto = addCents(vendas, descontos);
        if (bruto != 0)
            poe("PER_DESCONTOS", descontos / bruto * 100);
    }

    // The three parts of a percentage over the totals ("L" profit bases, "V"
    // sale bases, "P" the paid total).
    auto percentual = [&](double p, const QString& base) {
        double normal = 0, direta = 0, usados = 0;
        const bool diretaPercentual = vendaDireta == QLatin1String("P");
        if (base == QLatin1String("L")) {
            normal = percentCents(tot("TOTAL_LUCRO_NORMAL"), p);
            direta = diretaPercentual ? percentCents(tot("TOTAL_LUCRO_DIRETA"), p) : tot("TOTAL_COMISSAO_DIRETA");
            usados = percentCents(tot("TOTAL_LUCRO_USADOS"), p);
        } else if (base == QLatin1String("V")) {
            normal = percentCents(tot("TOTAL_VENDA_NORMAL"), p);
            direta = diretaPercentual ? percentCents(tot("TOTAL_VENDA_DIRETA"), p) : tot("TOTAL_COMISSAO_DIRETA");
            usados = percentCents(tot("TOTAL_VENDA_USADOS"), p);
        } else if (base == QLatin1String("P")) {
            // The paid total already covers every document; direct sales have
            // no receivables, so their percentage part is 0.
            normal = percentCents(tot("TOTAL_PAGAMENTO"), p);
            direta = diretaPercentual ? 0 : tot("TOTAL_COMISSAO_DIRETA");
        }
        resumo("TOTAL_VENDA_NORMAL", normal);
        resumo("TOTAL_VENDA_DIRETA", direta);
        resumo("TOTAL_USADOS", usados);
        poe("TOTAL_COMISSAO", addCents(addCents(normal, direta), usados));
        poe("PER_COMISSAO", p);
    };

    const double p = num("PER_COMISSAO");
    const double unidade = num("VAL_COMISSAO");
    if (p != 0) {
        percentual(p, aplicar);
        return;
    }
    if (unidade != 0) {
        const double total = tot("TOTAL_QTDE") * unidade;
        poe("TOTAL_COMISSAO", total);
        poe("VAL_COMISSAO", unidade);
        resumo("TOTAL_COMPRA_USADOS", total);
        return;
    }
    if (num("FAIXA1_FIM") == 0 && num("PER_FAIXA1") == 0 && num("VAL_FAIXA1") == 0)
        return;

    if (sPvTipoCalculoVeiculos != QLatin1String("V")) {
        double procurado = 0;
        bool temFaixa = true;
        if (tipoFaixa == QLatin1String("L"))
            procurado = tot("TOTAL_LUCRO");
        else if (tipoFaixa == QLatin1String("P"))
            procurado = tot("PER_LUCRO");
        else if (tipoFaixa == QLatin1String("Q"))
            procurado = tot("TOTAL_QTDE");
        else if (tipoFaixa == QLatin1String("S"))
            procurado = tot("PER_DESCONTOS");
        else if (tipoFaixa == QLatin1String("V"))
            procurado = tot("TOTAL_VENDAS");
        else
            temFaixa = false;
        const std::vector<double> faixa = temFaixa ? BuscaFaixaVeiculo(procurado) : std::vector<double>{0, 0};
        const double perFaixa = faixa[0], valFaixa = faixa[1];
        if (perFaixa != 0) {
            percentual(perFaixa, aplicar == QLatin1String("L") ? QStringLiteral("L") : QStringLiteral("V"));
        } else if (aplicar == QLatin1String("V")) {
            double total = valFaixa;
            resumo("TOTAL_VENDA_NORMAL", valFaixa);
            if (vendaDireta == QLatin1String("V")) {
                total = addCents(total, tot("TOTAL_COMISSAO_DIRETA"));
                resumo("TOTAL_VENDA_DIRETA", tot("TOTAL_COMISSAO_DIRETA"));
            }
            if (tot("TOTAL_VENDA_USADOS") > 0) {
                total = addCents(total, valFaixa);
                resumo("TOTAL_USADOS", valFaixa);
            }
            poe("TOTAL_COMISSAO", total);
        }
        poe("TOTAL_COMISSAO",
            addCents(tot("TOTAL_COMISSAO"), DistribuiComissaoVeiculo(vendedor, perFaixa, valFaixa, true)));
        return;
    }

    comissaoPorVeiculo(r, modo);
}

CalculoVeiculos::RegistroPagamento CalculoVeiculos::registroDoPagamento(const std::vector<double>& faixa,
                                                                       double parte)
{
    if (faixa[0] != 0)
        return {percentCents(parte, faixa[0]), 0};
    return {0, faixa[1]};
}

void CalculoVeiculos::comissaoPorVeiculo(TClientDataSet& r, const ModoRegra& modo)
{
    auto tot = [&](const char* campo) { return numeroCampo(r, QString::fromLatin1(campo)); };
    auto poe = [&](const char* campo, double v) { r.FieldByName(QString::fromLatin1(campo)).SetAsFloat(v); };
    const QString& aplicar = modo.aplicar;
    const QString& vendaDireta = modo.vendaDireta;
    const QString& tipoFaixa = modo.tipoFaixa;
    const int vendedor = inteiroCampo(r, QStringLiteral("VENDEDOR"));
    auto resumo = [&](const char* campo, double v) {
        e_.AcumulaResumo(vendedor, QString::fromLatin1(campo), v, QStringLiteral("N"));
    };

    poe("TOTAL_COMISSAO", 0);
    const QString base = aplicar == QLatin1String("L")   ? QStringLiteral("VAL_LUCRO")
                         : aplicar == QLatin1String("P") ? QStringLiteral("VAL_PAGAMENTO")
                                                         : QStringLiteral("VAL_VENDA");
    TClientDataSet& docs = e_.cdsAnaliticoVeiculo;
    if (!docs.Active())
        return;
    // The vehicle's commission credited to the summary by its kind and to
    // the rule row.
    auto credita = [&](double valorVeiculo) {
        if (vendaDireta == QLatin1String("P") && textoCampo(docs, QStringLiteral("TIPO_VENDA")) == QLatin1String("VD"))
            resumo("TOTAL_VENDA_DIRETA", valorVeiculo);
        else if (textoCampo(docs, QStringLiteral("NOVO_USADO")) == QLatin1String("U"))
            resumo("TOTAL_USADOS", valorVeiculo);
        else
            resumo("TOTAL_VENDA_NORMAL", valorVeiculo);
        poe("TOTAL_COMISSAO", addCents(tot("TOTAL_COMISSAO"), valorVeiculo));
    };
    percorreDocumentos(vendedor, [&]() {
        const QString tipoVenda = textoCampo(docs, QStringLiteral("TIPO_VENDA"));
        if (vendaDireta == QLatin1String("V") && tipoVenda == QLatin1String("VD")) {
            // "Cadastro do veículo": a direct sale keeps the vehicle's own
            // commission, written with its row, under the direct sales.
            const double propria = numeroCampo(docs, QStringLiteral("VAL_COMISSAO"));
            resumo("TOTAL_VENDA_DIRETA", propria);
            poe("TOTAL_COMISSAO", addCents(tot("TOTAL_COMISSAO"), propria));
            poe("TOTAL_COMISSAO",
                addCents(tot("TOTAL_COMISSAO"), DistribuiComissaoVeiculo(vendedor, 0, propria, false)));
            return;
        }
        // A further payment of a car looks up the car's values, which its
        // row does not show.
        const ValoresCarro* carro = pagamentoRepetido();
        auto doCarro = [&](double ValoresCarro::*valor, const char* campo) {
            return carro ? carro->*valor : numeroCampo(docs, QString::fromLatin1(campo));
        };
        const bool devolucao = tipoVenda == QLatin1String("DV");
        // A return, or a reversal of a payment, takes back what its credit
        // was given.
        const CreditoDevolvido* credito = creditoDevolvido();
        double procurado = 0;
        if (tipoFaixa == QLatin1String("L"))
            procurado = doCarro(&ValoresCarro::lucro, "VAL_LUCRO");
        else if (tipoFaixa == QLatin1String("P"))
            procurado = doCarro(&ValoresCarro::perLucro, "PER_LUCRO");
        else if (tipoFaixa == QLatin1String("Q"))
            procurado = credito ? quantidadeDaVenda(vendedor, credito->dataPagamento) : tot("TOTAL_QTDE");
        else if (tipoFaixa == QLatin1String("S"))
            procurado = doCarro(&ValoresCarro::perDescontos, "PER_DESCONTOS");
        else if (tipoFaixa == QLatin1String("V"))
            procurado = doCarro(&ValoresCarro::venda, "VAL_VENDA");
        std::vector<double> faixa = BuscaFaixaVeiculo(procurado);
        const std::vector<double> faixaDoCarro = faixa;
        // A percentage went on each payment at its own period's quantity; a
        // value went on the unit, at the quantity of the period it counted in.
        if (credito && tipoFaixa == QLatin1String("Q") && faixa[0] == 0 &&
            credito->dataUnidade != credito->dataPagamento)
            faixa = BuscaFaixaVeiculo(quantidadeDaVenda(vendedor, credito->dataUnidade));
        // A return takes back what its sale earned, penalties included. Its
        // own values say whether the rule takes it back at all: by sale value
        // or profit its negative amount finds no tier unless one covers
        // negative amounts. What it takes back is what its sale's amount
        // finds; by the percentages the sale's are its own (the discount
        // over the sale's invoice), by quantity its sale's period's.
        const bool porValor = tipoFaixa == QLatin1String("V") || tipoFaixa == QLatin1String("L");
        const bool tomada = !devolucao || !porValor || faixa[0] != 0 || faixa[1] != 0;
        if (devolucao && porValor && tomada)
            faixa = BuscaFaixaVeiculo(-procurado);
        // A percentage follows each payment; a tier's value is the car's, paid
        // at its first payment only. A return's base is its sale's turned, so
        // its percentage turns by itself; its tier value is turned here.
        const bool valorDevolvido = devolucao;
        const RegistroPagamento registro = registroDoPagamento(faixa, numeroCampo(docs, base));
        double valorVeiculo = faixa[0] != 0                 ? registro.credito
                              : carro && !valorDevolvido ? 0
                                                            : registro.valorCarro;
        if (valorDevolvido && faixa[0] == 0 && valorVeiculo != 0)
            valorVeiculo = -valorVeiculo;
        // A return the rule takes back whose sale's period is paid takes
        // back what that period stored for its car, whatever the tiers say
        // now.
        // On the paid value only one return row of a car takes back its
        // value per car.
        if (credito && credito->semValorCarro && faixa[0] == 0)
            valorVeiculo = 0;
        double parteCarro = faixa[0] == 0 ? valorVeiculo : 0;
        if (credito && credito->comissaoPaga && tomada) {
            faixa[0] = 0;
            parteCarro = 0;
            valorVeiculo = -*credito->comissaoPaga;
        }
        // A cancellation reverses what the payments it cancels were credited,
        // each its share; the car's value per car goes back when the car is
        // left with no payment standing and comes back when it is paid again.
        QList<qint64> tomados;
        if (credito && credito->registros) {
            qint64 devolvido = 0;
            // A payment of a period not paid holds the record that period's
            // run builds for it (registroDoPagamento at that period's tier).
            auto faixaDoPeriodo = [&](double data) {
                return tipoFaixa == QLatin1String("Q") ? BuscaFaixaVeiculo(quantidadeDaVenda(vendedor, data))
                                                       : faixaDoCarro;
            };
            for (const CreditoDevolvido::Parcela& p : credito->parcelas) {
                const double pago =
                    p.gravado ? *p.gravado : registroDoPagamento(faixaDoPeriodo(p.data), p.valorCarro).credito;
                tomados << parteDoCredito(std::llround(pago * 100), p.parte, p.total, p.anteriores, p.tomado);
                devolvido += tomados.last();
            }
            parteCarro = 0;
            if (credito->movimentoCarro != 0) {
                const double valorCarro = credito->valorCarroGravado
                                              ? *credito->valorCarroGravado
                                              : registroDoPagamento(faixaDoPeriodo(credito->dataCarro), 0).valorCarro;
                parteCarro = credito->movimentoCarro * valorCarro;
            }
            // A payment the car comes back at keeps its own credit.
            const double proprio =
                credito->parcelas.isEmpty() && numeroCampo(docs, base) > 0 && faixa[0] != 0 ? valorVeiculo : 0;
            faixa[0] = 0;
            valorVeiculo = addCents(addCents(proprio, double(-devolvido) / 100), parteCarro);
        }
        credita(valorVeiculo);
        poe("TOTAL_COMISSAO",
            addCents(tot("TOTAL_COMISSAO"), DistribuiComissaoVeiculo(vendedor, faixa[0], valorVeiculo, false)));
        if (aplicar == QLatin1String("P"))
            registraCreditos(numeroCampo(docs, QStringLiteral("VAL_COMISSAO")), parteCarro, credito, tomados);
    });
}

}  // namespace commissions
