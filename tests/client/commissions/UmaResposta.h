#pragma once
// The law "one answer paid or open" over generated months: with no rule or
// scheme changed between the months, each month's summary, rule and
// document rows are the same whether the months before it were paid or left
// open. A broken law names the seed, the month and the first row that
// differs, both ways.
#include <QStringList>
#include <gtest/gtest.h>
#include <algorithm>
#include <initializer_list>

#include "tests/client/commissions/CalculoFixture.h"
#include "tests/client/commissions/GeradorMeses.h"
#include "tests/client/commissions/PeloProcesso.h"

namespace gerador {

// Periods 990201 and 990401 beside the calculation fixture's 990301: the
// three months' codes.
inline QStringList periodosDosMeses(TdmConexao& conexao)
{
    const QString sql = QStringLiteral("INSERT INTO MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) VALUES (990201, %1, "
                                       "%2), (990401, %3, %4)")
                            .arg(int(EncodeDate(2026, 2, 1)))
                            .arg(int(EncodeDate(2026, 2, 28)))
                            .arg(int(EncodeDate(2026, 4, 1)))
                            .arg(int(EncodeDate(2026, 4, 30)));
    EXPECT_TRUE(conexao.ExecutaDML(sql)) << sql.toStdString();
    return {QStringLiteral("990201"), QStringLiteral("990301"), QStringLiteral("990401")};
}

// Every field of every row of `datasets` (the last run's results), one text
// a row led by its dataset's name, sorted.
inline QStringList linhasDoResultado(std::initializer_list<TClientDataSet*> datasets)
{
    QStringList linhas;
    for (TClientDataSet* cds : datasets) {
        if (!cds->Active())
            continue;
        cds->SetFiltered(false);
        for (cds->First(); !cds->Eof(); cds->Next()) {
            QStringList campos{cds->Name};
            for (int i = 0; i < cds->FieldCount(); ++i)
                campos << cds->Fields(i).FieldName + u'=' + cds->Fields(i).AsString();
            linhas << campos.join(u'|');
        }
    }
    linhas.sort();
    return linhas;
}

// The rows of each month computed with the months before it open and paid:
// one answer.
inline void confereUmaResposta(unsigned semente, const QStringList (&aberto)[kPeriodos],
                               const QStringList (&pago)[kPeriodos])
{
    for (int p = 0; p < kPeriodos; ++p)
        for (qsizetype i = 0; i < std::max(aberto[p].size(), pago[p].size()); ++i)
            if (aberto[p].value(i) != pago[p].value(i)) {
                ADD_FAILURE() << "semente " << semente << ", mês " << kMeses[p].mes
                              << ": outra resposta com os meses anteriores pagos\n  aberto: "
                              << aberto[p].value(i).toStdString() << "\n  pago:   " << pago[p].value(i).toStdString();
                break;
            }
}

// Runs the three months with `marca` (marking the scheme) open, then each
// paid after its run, and compares each month's summary, rule and `detalhe`
// rows both ways.
template <class Marca>
void confereUmaResposta(unsigned semente, commissions::CalculationEngine& motor, TAplicacao& apl, TdmConexao& conexao,
                        TClientDataSet& detalhe, Marca marca)
{
    processo::SessaoDoProcesso sessao(apl, conexao);
    const QStringList codigos = periodosDosMeses(conexao);
    QStringList linhas[2][kPeriodos];
    const QString marcadores = QStringLiteral("select count(*) from MCC_COMISSAO_PERIODO where COD_PERIODO in (") +
                               codigos.join(QStringLiteral(", ")) + u')';
    const int antes = conexao.ExecutaSQLInteger(marcadores);
    for (const bool pago : {false, true})
        for (int p = 0; p < kPeriodos; ++p) {
            datas(motor, p);
            motor.inputs.periodo = codigos[p];
            marca();
            const commissions::RunResult r = motor.Executar();
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            linhas[pago][p] = linhasDoResultado({&motor.cdsResumo, &motor.cdsRegraComissao, &detalhe});
            if (pago) {
                const commissions::RunResult pagou = motor.Paga();
                ASSERT_NE(pagou.kind, commissions::RunResult::Error) << pagou.message.toStdString();
            }
        }
    // Each month was paid.
    EXPECT_EQ(conexao.ExecutaSQLInteger(marcadores), antes + kPeriodos);
    confereUmaResposta(semente, linhas[0], linhas[1]);
}

}  // namespace gerador
