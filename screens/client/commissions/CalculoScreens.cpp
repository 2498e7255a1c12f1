// The calculation screen against the in-process stand-in of the commission
// pictures: the scheme list of the paid period (the paid scheme green), the
// progress panel while a rule runs, and the result of the paid scheme reloaded,
// expanded down to its documents.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <memory>

#include "client/commissions/CalculoComissao.h"
#include "client/components/TDatePicker.h"
#include "client/session/udmConexao.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"
#include "screens/client/commissions/AmbienteComissao.h"
#include "screens/client/commissions/TelaCalculo.h"

namespace {

using screens::comissao::Ambiente;
using screens::comissao::ambiente;
using screens::comissao::formulaPaga;
using screens::comissao::marca;
using screens::comissao::Paga;
using screens::comissao::telaNoPeriodo;

QImage calculo()
{
    const Paga paga = formulaPaga();
    auto tela = telaNoPeriodo(paga);
    marca(*tela, paga.empresa, paga.revenda, paga.comissao);
    tela->motor().cdsFormula.First();
    QApplication::processEvents();
    return ui::grabWidget(tela.get());
}

QImage progresso()
{
    const Paga paga = formulaPaga();
    auto tela = telaNoPeriodo(paga);
    // A scheme to compute: the first one of the list that is not paid.
    TClientDataSet& f = tela->motor().cdsFormula;
    for (f.First(); !f.Eof(); f.Next())
        if (f.FieldByName(QStringLiteral("TIPO_CALCULO")).AsString() == u"C" &&
            f.FieldByName(QStringLiteral("DESCRICAO")).AsString() == u"VENDEDORES DE PECAS") {
            f.Edit();
            f.FieldByName(QStringLiteral("EXECUTA")).SetAsString(QStringLiteral("S"));
            f.Post();
            break;
        }
    // The picture is taken halfway through the first rule's documents.
    QImage img;
    tela->motor().calculators().add(QStringLiteral("P"), [&](commissions::CalculationEngine& e, int) {
        if (!img.isNull())
            return;
        e.iniciaProgresso(QStringLiteral("Buscando vendas de peças..."), 40);
        for (int i = 0; i < 17; ++i)
            e.passoProgresso();
        QApplication::processEvents();
        img = ui::grabWidget(tela.get());
    });
    tela->btnExecutarClick();
    return img;
}

QImage resultado()
{
    const Paga paga = formulaPaga();
    auto tela = telaNoPeriodo(paga);
    marca(*tela, paga.empresa, paga.revenda, paga.comissao);
    tela->btnExecutarClick();
    tela->showNormal();
    tela->resize(1280, 720);
    QApplication::processEvents();
    return ui::grabWidget(tela.get());
}

// The counter scheme of the first dealership computed in the paid period:
// sale and return packing lists, and the rule with no work-order kind that
// selects nothing.
QImage resultadoBoqueta()
{
    auto tela = telaNoPeriodo(formulaPaga());
    TClientDataSet& f = tela->motor().cdsFormula;
    for (f.First(); !f.Eof(); f.Next())
        if (f.FieldByName(QStringLiteral("TIPO_CALCULO")).AsString() == u"C" &&
            f.FieldByName(QStringLiteral("DESCRICAO")).AsString() == u"BALCAO OFICINA") {
            marca(*tela, f.FieldByName(QStringLiteral("EMPRESA")).AsInteger(),
                  f.FieldByName(QStringLiteral("REVENDA")).AsInteger(), f.FieldByName(QStringLiteral("FORMULA")).AsInteger());
            break;
        }
    tela->btnExecutarClick();
    tela->showNormal();
    tela->resize(1280, 720);
    QApplication::processEvents();
    return ui::grabWidget(tela.get());
}

const screens::Registration registered[] = {
    {"calculo-comissao", calculo},
    {"calculo-comissao-progresso", progresso},
    {"calculo-comissao-resultado", resultado},
    {"calculo-comissao-boqueta", resultadoBoqueta},
};

}  // namespace
