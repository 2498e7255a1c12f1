// Date presets of the screens' saved filters, the periodicity of a span of
// time and a vehicle's monthly mileage.
//
// A screen that restores filter dates saved on an earlier day moves them by a
// preset so that, for example, "this month" when saved is "this month" again.
// Start controls are named with "INI", end controls with "FIM" (any case); a
// start's end control is its name with the first "Ini" turned into "Fim".
#include "client/functions/udmFuncoesGerais.h"

#include "client/session/uAplicacao.h"
#include "client/utils/uDatas.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/ui/Controls.h"

#include <QWidget>
#include <cmath>

namespace {

// The program's date picker and the pack's date edit are both of the date
// picker kind; a value of 0 or less is no date.
bool EhControleData(const QObject* o) { return ui::isKind(o, ui::ControlKind::DatePicker); }
TDateTime DataDe(const QObject* o) { return ui::getValue(o).toDouble(); }
void DefineData(QObject* o, TDateTime data) { ui::setValue(o, data); }
bool TemData(const QObject* o) { return EhControleData(o) && DataDe(o) > 0; }

bool NomeContem(const QObject* o, QLatin1String parte) { return o->objectName().contains(parte, Qt::CaseInsensitive); }

// The end control's name: the first "Ini", in exactly that case, made "Fim".
QString NomeControleFim(const QString& nomeInicio)
{
    QString nome = nomeInicio;
    const qsizetype pos = nome.indexOf(QLatin1String("Ini"));
    if (pos >= 0)
        nome.replace(pos, 3, QStringLiteral("Fim"));
    return nome;
}

bool MesmoMes(TDateTime a, TDateTime b) { return Ano(a) == Ano(b) && Mes(a) == Mes(b); }

// Days from the saved day to today.
TDateTime DiasDecorridos(TDateTime hoje, TDateTime DataAnt) { return hoje - DateOf(DataAnt); }

const QString kTodasAsDatas = QStringLiteral("AU");

}  // namespace

void TdmFuncoesGerais::AtualizaDatas(QObject* PForm, QWidget* PPai, const QString& Tipo, TDateTime DataAnt)
{
    if (DataAnt <= 0)
        return;
    const TDateTime hoje = Date();
    const TDateTime decorridos = DiasDecorridos(hoje, DataAnt);

    // Start controls first (they read their end controls as saved), and the
    // containers inside, depth first.
    for (QObject* c : ui::components(PForm)) {
        if (ui::parentOf(c) != PPai)
            continue;
        if (TemData(c)) {
            if (Tipo == kTodasAsDatas)
                DefineData(c, DataDe(c) + decorridos);
            else if (NomeContem(c, QLatin1String("INI")))
                atualizaDataInicial(PForm, c, Tipo, hoje, DataAnt);
        }
        if (ui::isContainerKind(ui::kindOf(c)))
            AtualizaDatas(PForm, qobject_cast<QWidget*>(c), Tipo, DataAnt);
    }
    if (Tipo == kTodasAsDatas)
        return;

    const int meses = DifMes(hoje, DataAnt);
    for (QObject* c : ui::components(PForm)) {
        if (ui::parentOf(c) != PPai || !TemData(c) || !NomeContem(c, QLatin1String("FIM")))
            continue;
        const TDateTime fim = DataDe(c);
        if (Tipo == u"ME" || Tipo == u"AM") {
            if (!MesmoMes(hoje, DataAnt))
                DefineData(c, UltimoDiaTdt(SomaMes(meses, fim)));
        } else if (Tipo == u"MD" || Tipo == u"AD" || Tipo == u"AC") {
            DefineData(c, fim + decorridos);
        }
    }
}

void TdmFuncoesGerais::atualizaDataInicial(QObject* PForm, QObject* controle, const QString& Tipo, TDateTime hoje, TDateTime DataAnt)
{
    const TDateTime inicio = DataDe(controle);
    if (Tipo == u"ME") {
        if (!MesmoMes(hoje, DataAnt))
            DefineData(controle, PrimeiroDiaMes(SomaMes(DifMes(hoje, DataAnt), inicio)));
        return;
    }
    if (Tipo != u"MD" && Tipo != u"AM" && Tipo != u"AD")
        return;

    // The end as saved and where the elapsed days take it.
    const QString nomeFim = NomeControleFim(controle->objectName());
    const QObject* controleFim = ui::componentByName(PForm, nomeFim);
    if (!EhControleData(controleFim))
        throw Exception(QStringLiteral("Componente não é uma data: ") + nomeFim);
    const TDateTime fim = DataDe(controleFim);
    const TDateTime fimMovido = fim + DiasDecorridos(hoje, DataAnt);

    if (Tipo == u"MD") {
        if (Mes(fimMovido) != Mes(fim))
            DefineData(controle, PrimeiroDiaMes(SomaMes(DifMes(fimMovido, fim), inicio)));
    } else if (Tipo == u"AM") {
        if (Ano(UltimoDiaTdt(SomaMes(DifMes(fimMovido, fim), fim))) != Ano(fim))
            DefineData(controle, SomaAno(1, inicio));
    } else if (Ano(fimMovido) != Ano(fim)) {  // "AD"
        DefineData(controle, SomaAno(1, inicio));
    }
}

void TdmFuncoesGerais::CalculaTempo(TDateTime PDtaInclusao, TDateTime PDtaExclusao, bool BAlteraPeriodicidade, QString& SPeriodicidade,
                                    QString& SQtdPeriodicidade, TDateTime& PDtaExclusaoAlt)
{
    if (BAlteraPeriodicidade) {
        const double dias = PDtaExclusao - PDtaInclusao;
        QString quantidade;
        if (dias <= 1) {
            SPeriodicidade = QStringLiteral("H");
            quantidade = FloatToStr(Arredonda(-2, dias * 24));
        } else if (dias <= 30) {
            SPeriodicidade = QStringLiteral("D");
            quantidade = FloatToStr(dias);
        } else {
            SPeriodicidade = QStringLiteral("M");
            quantidade = FloatToStr(dias / 30);
        }
        // The whole part, as written with the Portuguese decimal comma.
        SQtdPeriodicidade = quantidade.section(QLatin1Char(','), 0, 0);
        if (SPeriodicidade == u"H" && SQtdPeriodicidade == u"24") {
            SPeriodicidade = QStringLiteral("D");
            SQtdPeriodicidade = QStringLiteral("1");
        }
    }

    if (SPeriodicidade == u"H")
        PDtaExclusaoAlt = PDtaInclusao + StrToInt(SQtdPeriodicidade) / 24.0;
    else if (SPeriodicidade == u"D")
        PDtaExclusaoAlt = IncDay(PDtaInclusao, StrToInt(SQtdPeriodicidade));
    else if (SPeriodicidade == u"M")
        PDtaExclusaoAlt = IncMonth(PDtaInclusao, StrToInt(SQtdPeriodicidade));
}

int TdmFuncoesGerais::CalculaKmMedia(TDateTime DtaVenda, int KmAtual)
{
    return int(MediaMensal(KmAtual, DtaVenda, session().DataProcessamento()));
}
