// Date presets of a filter screen restored on a later day, the periodicity of
// a span of time and the monthly mileage.
#include "tests/client/functions/FuncoesGeraisFixture.h"

#include "client/components/TDatePicker.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

#include <QGroupBox>
#include <QLineEdit>

namespace {

// The pack's date edit: any control of the date picker kind.
class DateEditPacote : public QWidget, public ui::ValueAccess {
public:
    explicit DateEditPacote(QWidget* parent) : QWidget(parent) { ui::setKind(this, ui::ControlKind::DatePicker); }
    TDateTime Date = 0;
    QVariant value() const override { return Date; }
    void setValue(const QVariant& v) override { Date = v.toDouble(); }
    void clearValue() override { Date = 0; }
    bool holdsValue() const override { return Date > 0; }
};

template <class T>
T* make(QWidget* parent, const char* name)
{
    T* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Today, at noon: the presets take the date alone.
TDateTime hojeTeste = 0;
TDateTime Relogio() { return hojeTeste + 0.5; }

// A filter screen: a period of the program's pickers on the panel, a period of
// the pack's edits in a group box inside it, a reference date and an empty
// picker; a period in another panel the call is not asked about.
struct TelaFiltro {
    TelaFiltro()
    {
        form.setObjectName(QStringLiteral("frmFiltroDemo"));
        pnlFiltro = make<QWidget>(&form, "pnlFiltro");
        edtDtaIni = make<TDatePicker>(pnlFiltro, "edtDtaIni");
        edtDtaFim = make<TDatePicker>(pnlFiltro, "edtDtaFim");
        edtDtaReferencia = make<TDatePicker>(pnlFiltro, "edtDtaReferencia");
        edtDtaVazia = make<TDatePicker>(pnlFiltro, "edtDtaVaziaIni");
        edtDtaVazia->SetDate(0);
        edtObs = make<QLineEdit>(pnlFiltro, "edtObsIni");
        grpEmissao = make<QGroupBox>(pnlFiltro, "grpEmissao");
        dtpEmissaoIni = make<DateEditPacote>(grpEmissao, "dtpEmissaoIni");
        dtpEmissaoFim = make<DateEditPacote>(grpEmissao, "dtpEmissaoFim");
        pnlOutro = make<QWidget>(&form, "pnlOutro");
        edtOutroIni = make<TDatePicker>(pnlOutro, "edtOutroIni");
        edtOutroFim = make<TDatePicker>(pnlOutro, "edtOutroFim");
    }
    void Periodo(TDateTime ini, TDateTime fim)
    {
        edtDtaIni->SetDate(ini);
        edtDtaFim->SetDate(fim);
        dtpEmissaoIni->Date = ini;
        dtpEmissaoFim->Date = fim;
        edtOutroIni->SetDate(ini);
        edtOutroFim->SetDate(fim);
    }
    ui::Form form;
    QWidget *pnlFiltro, *pnlOutro;
    QGroupBox* grpEmissao;
    TDatePicker *edtDtaIni, *edtDtaFim, *edtDtaReferencia, *edtDtaVazia, *edtOutroIni, *edtOutroFim;
    DateEditPacote *dtpEmissaoIni, *dtpEmissaoFim;
    QLineEdit* edtObs;
};

class Datas : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        teste::FuncoesGerais::SetUp();
        SetClockSource(&Relogio);
    }
    void TearDown() override
    {
        SetClockSource(nullptr);
        teste::FuncoesGerais::TearDown();
    }
};

TDateTime D(int a, int m, int d) { return EncodeDate(a, m, d); }
std::string Txt(TDateTime t) { return DateToStr(t).toStdString(); }

struct Preset {
    const char* tipo;
    TDateTime ini, fim, salvo, hoje;
    TDateTime iniEsperado, fimEsperado;
};

TEST_F(Datas, AtualizaDatasMovesEachPeriodByItsPreset)
{
    const Preset casos[] = {
        // This month, saved at the end of January.
        {"ME", D(2024, 1, 1), D(2024, 1, 31), D(2024, 1, 31), D(2024, 3, 31), D(2024, 3, 1), D(2024, 3, 31)},
        {"ME", D(2024, 1, 1), D(2024, 1, 31), D(2024, 1, 31), D(2024, 1, 20), D(2024, 1, 1), D(2024, 1, 31)},
        {"ME", D(2024, 1, 1), D(2024, 1, 31), D(2024, 1, 31), D(2024, 2, 10), D(2024, 2, 1), D(2024, 2, 29)},
        // Month to date.
        {"MD", D(2024, 1, 1), D(2024, 1, 15), D(2024, 1, 15), D(2024, 2, 20), D(2024, 2, 1), D(2024, 2, 20)},
        {"MD", D(2024, 1, 1), D(2024, 1, 15), D(2024, 1, 15), D(2024, 1, 25), D(2024, 1, 1), D(2024, 1, 25)},
        // Year to month's end: a new year starts the year again.
        {"AM", D(2024, 1, 1), D(2024, 12, 31), D(2024, 12, 31), D(2025, 1, 15), D(2025, 1, 1), D(2025, 1, 31)},
        {"AM", D(2024, 1, 1), D(2024, 10, 31), D(2024, 10, 31), D(2024, 11, 5), D(2024, 1, 1), D(2024, 11, 30)},
        // Year to date.
        {"AD", D(2024, 1, 1), D(2024, 12, 20), D(2024, 12, 20), D(2025, 1, 5), D(2025, 1, 1), D(2025, 1, 5)},
        {"AD", D(2024, 1, 1), D(2024, 6, 20), D(2024, 6, 20), D(2024, 7, 5), D(2024, 1, 1), D(2024, 7, 5)},
        // Accumulated: the start stays, the end follows the days.
        {"AC", D(2023, 5, 1), D(2024, 6, 20), D(2024, 6, 20), D(2024, 7, 5), D(2023, 5, 1), D(2024, 7, 5)},
        // Another code changes nothing.
        {"XX", D(2024, 1, 1), D(2024, 1, 15), D(2024, 1, 15), D(2024, 2, 20), D(2024, 1, 1), D(2024, 1, 15)},
    };
    for (const Preset& c : casos) {
        TelaFiltro t;
        t.Periodo(c.ini, c.fim);
        const TDateTime referencia = t.edtDtaReferencia->Date();
        hojeTeste = c.hoje;
        modulo().AtualizaDatas(&t.form, t.pnlFiltro, QString::fromLatin1(c.tipo), c.salvo);
        const std::string caso = std::string(c.tipo) + " restored " + Txt(c.hoje);
        EXPECT_EQ(Txt(t.edtDtaIni->Date()), Txt(c.iniEsperado)) << caso;
        EXPECT_EQ(Txt(t.edtDtaFim->Date()), Txt(c.fimEsperado)) << caso;
        // The pack's edits in the nested group box follow the same rules.
        EXPECT_EQ(Txt(t.dtpEmissaoIni->Date), Txt(c.iniEsperado)) << caso;
        EXPECT_EQ(Txt(t.dtpEmissaoFim->Date), Txt(c.fimEsperado)) << caso;
        // Neither start nor end, empty, or outside the container: untouched.
        EXPECT_EQ(t.edtDtaReferencia->Date(), referencia) << caso;
        EXPECT_EQ(t.edtDtaVazia->Date(), 0) << caso;
        EXPECT_EQ(t.edtOutroIni->Date(), c.ini) << caso;
        EXPECT_EQ(t.edtOutroFim->Date(), c.fim) << caso;
    }
}

TEST_F(Datas, AtualizaDatasAUMovesEveryDatedControlByTheDaysElapsed)
{
    TelaFiltro t;
    t.Periodo(D(2024, 1, 1), D(2024, 1, 15));
    t.edtDtaReferencia->SetDate(D(2024, 1, 10));
    hojeTeste = D(2024, 2, 20);
    // Saved late in the day: the whole days count.
    modulo().AtualizaDatas(&t.form, t.pnlFiltro, QStringLiteral("AU"), D(2024, 1, 15) + 0.9);
    EXPECT_EQ(Txt(t.edtDtaIni->Date()), Txt(D(2024, 2, 6)));
    EXPECT_EQ(Txt(t.edtDtaFim->Date()), Txt(D(2024, 2, 20)));
    EXPECT_EQ(Txt(t.edtDtaReferencia->Date()), Txt(D(2024, 2, 15)));
    EXPECT_EQ(Txt(t.dtpEmissaoIni->Date), Txt(D(2024, 2, 6)));
    EXPECT_EQ(Txt(t.dtpEmissaoFim->Date), Txt(D(2024, 2, 20)));
    EXPECT_EQ(t.edtDtaVazia->Date(), 0);
    EXPECT_EQ(t.edtOutroIni->Date(), D(2024, 1, 1));
}

TEST_F(Datas, AtualizaDatasWithoutASavedDayChangesNothing)
{
    TelaFiltro t;
    t.Periodo(D(2024, 1, 1), D(2024, 1, 15));
    hojeTeste = D(2024, 2, 20);
    for (TDateTime salvo : {0.0, -1.0}) {
        modulo().AtualizaDatas(&t.form, t.pnlFiltro, QStringLiteral("AU"), salvo);
        EXPECT_EQ(t.edtDtaIni->Date(), D(2024, 1, 1));
        EXPECT_EQ(t.edtDtaFim->Date(), D(2024, 1, 15));
    }
}

TEST_F(Datas, AtualizaDatasReadsTheEndAsSavedWhenTheStartIsNested)
{
    // The start in a group box, its end on the panel around it: the group box
    // is done before the panel's end controls move.
    ui::Form form;
    auto* pnl = make<QWidget>(&form, "pnlFiltro");
    auto* grp = make<QGroupBox>(pnl, "grpPeriodo");
    auto* ini = make<TDatePicker>(grp, "edtDtaIni");
    auto* fim = make<TDatePicker>(pnl, "edtDtaFim");
    ini->SetDate(D(2024, 1, 1));
    fim->SetDate(D(2024, 1, 15));
    hojeTeste = D(2024, 1, 25);
    modulo().AtualizaDatas(&form, pnl, QStringLiteral("MD"), D(2024, 1, 15));
    EXPECT_EQ(Txt(ini->Date()), Txt(D(2024, 1, 1)));
    EXPECT_EQ(Txt(fim->Date()), Txt(D(2024, 1, 25)));
}

TEST_F(Datas, AtualizaDatasRaisesForAStartWithoutItsEnd)
{
    ui::Form form;
    auto* pnl = make<QWidget>(&form, "pnlFiltro");
    make<TDatePicker>(pnl, "edtDtaIni")->SetDate(D(2024, 1, 1));
    make<TDatePicker>(pnl, "edtDtaFinal")->SetDate(D(2024, 1, 15));
    hojeTeste = D(2024, 1, 25);
    try {
        modulo().AtualizaDatas(&form, pnl, QStringLiteral("MD"), D(2024, 1, 15));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("edtDtaFim"))) << e.Message.toStdString();
    }
    // "This month" reads no end control.
    modulo().AtualizaDatas(&form, pnl, QStringLiteral("ME"), D(2024, 1, 15));
}

TEST_F(Datas, CalculaTempoGivesThePeriodicityAndTheEnd)
{
    const TDateTime dia = D(2024, 3, 10);
    const TDateTime oito = dia + 8.0 / 24;
    struct Caso {
        TDateTime inclusao, exclusao;
        const char* periodicidade;
        const char* quantidade;
        TDateTime fim;
    };
    const Caso casos[] = {
        {oito, dia + 14.0 / 24, "H", "6", dia + 14.0 / 24},
        {oito, oito + 1.5 / 24, "H", "1", dia + 9.0 / 24},  // 1,5 hours: the whole hour
        {oito, oito, "H", "0", oito},
        {oito, oito + 1, "D", "1", oito + 1},                // 24 hours are a day
        {oito, oito + 2.5, "D", "2", oito + 2},
        {oito, oito + 30, "D", "30", oito + 30},
        {oito, oito + 45, "M", "1", EncodeDateTime(2024, 4, 10, 8, 0, 0, 0)},
        {oito, oito + 75, "M", "2", EncodeDateTime(2024, 5, 10, 8, 0, 0, 0)},
    };
    for (const Caso& c : casos) {
        QString periodicidade, quantidade;
        TDateTime fim = -1;
        modulo().CalculaTempo(c.inclusao, c.exclusao, true, periodicidade, quantidade, fim);
        EXPECT_EQ(periodicidade, QString::fromLatin1(c.periodicidade)) << c.exclusao - c.inclusao;
        EXPECT_EQ(quantidade, QString::fromLatin1(c.quantidade)) << c.exclusao - c.inclusao;
        EXPECT_NEAR(fim, c.fim, 1e-9) << c.exclusao - c.inclusao;
    }
}

TEST_F(Datas, CalculaTempoWithoutTheFlagKeepsThePeriodicityGiven)
{
    const TDateTime inicio = EncodeDateTime(2024, 1, 31, 10, 0, 0, 0);
    QString periodicidade = QStringLiteral("M"), quantidade = QStringLiteral("1");
    TDateTime fim = 0;
    modulo().CalculaTempo(inicio, inicio + 400, false, periodicidade, quantidade, fim);
    EXPECT_EQ(periodicidade, QStringLiteral("M"));
    EXPECT_EQ(Txt(fim), Txt(D(2024, 2, 29)));

    periodicidade = QStringLiteral("S");  // another periodicity leaves the end alone
    fim = 123;
    modulo().CalculaTempo(inicio, inicio + 400, false, periodicidade, quantidade, fim);
    EXPECT_EQ(fim, 123);

    periodicidade = QStringLiteral("H");
    quantidade = QStringLiteral("1,5");
    EXPECT_THROW(modulo().CalculaTempo(inicio, inicio, false, periodicidade, quantidade, fim), EConvertError);
}

TEST_F(Datas, CalculaTempoRaisesWhenTheDecimalSeparatorIsAPoint)
{
    FormatSettingsGuard guarda;
    FormatSettings().DecimalSeparator = u'.';
    QString periodicidade, quantidade;
    TDateTime fim = 0;
    const TDateTime inicio = D(2024, 3, 10);
    EXPECT_THROW(modulo().CalculaTempo(inicio, inicio + 2.5, true, periodicidade, quantidade, fim), EConvertError);
    EXPECT_EQ(quantidade, QStringLiteral("2.5"));
}

TEST_F(Datas, CalculaKmMediaPerThirtyDayMonthUpToTheProcessingDate)
{
    // The processing date is 15/04/2026.
    const std::tuple<TDateTime, int, int> casos[] = {
        {D(2025, 4, 20), 36000, 3000},  // 360 days: 12 months
        {D(2026, 4, 1), 900, 900},      // less than a month counts one
        {D(2025, 10, 17), 10000, 1667}, // 180 days: 6 months, 1666,67
        {D(2025, 4, 20), 0, 0},
        {D(2025, 4, 20), -10, 0},
        {0, 5000, 5000},                // no sale date: no days
    };
    for (const auto& [venda, km, media] : casos)
        EXPECT_EQ(modulo().CalculaKmMedia(venda, km), media) << Txt(venda) << " " << km;
}

}  // namespace
