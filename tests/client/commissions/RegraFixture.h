#pragma once
// The frame of the calculators' statement tests: an engine over a session of
// March 2025 (Oracle unless told), scheme salespeople 11 and 12, and the
// current rule row (the engine's cdsRegraAux) with text columns a test sets.
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

#include "client/commissions/CalculationEngine.h"
#include "client/session/uAplicacao.h"

namespace teste {

struct MotorRegra {
    TAplicacao apl;
    commissions::CalculationEngine motor{nullptr, &apl, nullptr};

    // The rule row has `colunas` (text) and starts with `iniciais`.
    template <std::size_t N>
    MotorRegra(const char* const (&colunas)[N], const QList<QPair<QString, QString>>& iniciais,
               const QString& banco = QStringLiteral("ORACLE"))
    {
        apl.SetBancoDados(banco);
        motor.ctx.tPvDataIni = EncodeDate(2025, 3, 1);
        motor.ctx.tPvDataFim = EncodeDate(2025, 3, 31);
        motor.ctx.sPvVendedores = QStringLiteral("11,12");
        auto r = std::make_unique<TClientDataSet>();
        for (const char* c : colunas)
            r->FieldDefs.Add(QString::fromLatin1(c), ftString, 200);
        r->CreateDataSet();
        r->Append();
        r->Post();
        motor.ctx.cdsRegraAux = std::move(r);
        define(iniciais);
    }

    TClientDataSet& regra() { return *motor.ctx.cdsRegraAux; }

    // Sets the columns given and clears the rule filters, as the run does
    // before every rule.
    void define(const QList<QPair<QString, QString>>& valores)
    {
        regra().Edit();
        for (const auto& [campo, valor] : valores)
            regra().FieldByName(campo).SetAsString(valor);
        regra().Post();
        motor.LimpaFiltros();
    }
};

}  // namespace teste
