// The rule screen's record driven as the user drives it, opened as the main
// window's "Regras" opens it, on the stand-in with the demo database: typing
// goes into the edit the user clicked, a band without its upper limit (or one
// below its start) is not saved, every way of saving writes the header and its
// kind row together or neither, the kind page follows the header, a rule a
// scheme uses is not deleted.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <optional>
#include <QToolButton>

#include "client/commissions/MntRegra.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "client/components/cxDBGridVKR.h"
#include "client/utils/uFormularios.h"
#include "platform/data/Formats.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Forms.h"
#include "platform/os/Desktop.h"
#include "platform/ui/Grid.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/commissions/CadastroFixture.h"
#include "tests/client/commissions/TelaRegraFixture.h"
#include "tests/support/Pixels.h"
#include "tests/support/XlrdReader.h"

namespace {

using namespace commissions;

class RegraGravacao : public comissao::TelaRegra {};

// A saved rule on screen, not being edited: a click on "Descrição" and what
// is typed go into the description (the record enters editing), never into
// the code; saved with ✓, the row keeps its code.
TEST_F(RegraGravacao, DigitarNaDescricaoClicadaNaoMudaOCodigo)
{
    const int codigo = Regra("OFICINA CONSULTOR");
    const QString descricao = Texto(QStringLiteral("select DES_REGRA from MCC_REGRA where COD_REGRA = %1").arg(codigo));
    AbrePelaGrade(codigo);
    ASSERT_EQ(dm.cdsRegra.State(), dsBrowse);
    QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), tela->edtDescricao);
    QTest::keyClick(tela->edtDescricao, Qt::Key_End);
    QTest::keyClicks(tela->edtDescricao, QStringLiteral(" a1"));
    EXPECT_EQ(dm.cdsRegra.State(), dsEdit);
    EXPECT_EQ(tela->edtCodigo->text(), QString::number(codigo));
    EXPECT_EQ(tela->edtDescricao->text(), descricao + QStringLiteral(" A1"));
    Clica(nbPost);
    ASSERT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(Texto(QStringLiteral("select DES_REGRA from MCC_REGRA where COD_REGRA = %1").arg(codigo)), descricao + QStringLiteral(" A1"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA where COD_REGRA = %1").arg(codigo)), 1);
}

// "Descrição" holds 100 characters: 99 letters and an emoji (one key press
// of a pair of UTF-16 units) fill it, the emoji whole in the edit, in the
// stored row and in the result grid's spreadsheet exported right after; at 100
// letters the emoji stays out whole, never half of it.
TEST_F(RegraGravacao, UmEmojiNoLimiteDaDescricaoFicaInteiro)
{
    if (!xlrdAvailable())
        GTEST_SKIP() << "python3 with xlrd not installed";
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600
    const auto digitaEmoji = [&] {
        QKeyEvent tecla(QEvent::KeyPress, 0, Qt::NoModifier, emoji);
        QApplication::sendEvent(tela->edtDescricao, &tecla);
        QKeyEvent solta(QEvent::KeyRelease, 0, Qt::NoModifier, emoji);
        QApplication::sendEvent(tela->edtDescricao, &solta);
    };
    const int codigo = Regra("OFICINA CONSULTOR");
    AbrePelaGrade(codigo);
    QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
    QTest::keyClick(tela->edtDescricao, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(tela->edtDescricao, QString(100, u'A'));
    digitaEmoji();
    EXPECT_EQ(tela->edtDescricao->text(), QString(100, u'A'));
    QTest::keyClick(tela->edtDescricao, Qt::Key_Backspace);
    digitaEmoji();
    QTest::keyClick(tela->edtDescricao, Qt::Key_B);  // no room left
    const QString descricao = QString(99, u'A') + emoji;
    EXPECT_EQ(tela->edtDescricao->text(), descricao);
    Clica(nbPost);
    ASSERT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(Texto(QStringLiteral("select DES_REGRA from MCC_REGRA where COD_REGRA = %1").arg(codigo)), descricao);

    // The list again, and its spreadsheet through the grid's own button.
    QStringList abertos;
    os::setDesktopOpener([&abertos](const QUrl& u) {
        abertos << u.toLocalFile();
        return true;
    });
    const auto restaura = qScopeGuard([this] {
        os::setDesktopOpener(nullptr);
        apl.SetDirArquivosExportacao(QString());
    });
    apl.SetDirArquivosExportacao(dir.path());
    tela->pgePrincipal->setCurrentWidget(tela->tabConsulta);
    tela->pgeConsulta->setCurrentWidget(tela->tabFiltro);
    QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
    QTest::mouseClick(tela->pnlResultado->btnExcel, Qt::LeftButton);
    ASSERT_EQ(abertos.size(), 1);
    const QJsonArray linhas = readXlsWithXlrd(abertos[0])[QStringLiteral("sheets")].toArray()[0].toObject()[QStringLiteral("rows")].toArray();
    ASSERT_FALSE(linhas.isEmpty());
    const QJsonArray titulos = linhas[0].toArray();
    int colCodigo = -1, colDescricao = -1;
    for (int c = 0; c < titulos.size(); ++c) {
        const QString titulo = titulos[c].toArray()[1].toString();
        if (titulo == u"Descrição")
            colDescricao = c;
        else if (colCodigo < 0)
            colCodigo = c;
    }
    ASSERT_GE(colDescricao, 0);
    QString exportada;
    for (const QJsonValue& l : linhas)
        if (l.toArray()[colCodigo].toArray()[1].toVariant().toDouble() == codigo)
            exportada = l.toArray()[colDescricao].toArray()[1].toString();
    EXPECT_EQ(exportada, descricao);
}

// A description pasted in two lines is saved as the one line the edit shows,
// the line break a space.
TEST_F(RegraGravacao, DescricaoColadaEmDuasLinhasGravaUmaLinha)
{
    const int codigo = Regra("OFICINA CONSULTOR");
    AbrePelaGrade(codigo);
    QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
    QTest::keyClick(tela->edtDescricao, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("PECAS L1\nL2"));
    QTest::keyClick(tela->edtDescricao, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dm.cdsRegra.State(), dsEdit);
    EXPECT_EQ(tela->edtDescricao->text(), QStringLiteral("PECAS L1 L2"));
    Clica(nbPost);
    ASSERT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(Texto(QStringLiteral("select DES_REGRA from MCC_REGRA where COD_REGRA = %1").arg(codigo)),
              QStringLiteral("PECAS L1 L2"));
}

// The payroll code pasted into "Verba p/ Exportar RH" with blanks, a tab or
// a line end around it is saved as the code alone.
TEST_F(RegraGravacao, VerbaColadaComBrancosGravaSoOCodigo)
{
    const int codigo = Regra("OFICINA CONSULTOR");
    AbrePelaGrade(codigo);
    for (const char* colada : {" 305 ", "\t306", " 307\n"}) {
        SCOPED_TRACE(colada);
        const QString verba = QString::fromLatin1(colada).trimmed();
        QTest::mouseClick(tela->edtVerba, Qt::LeftButton);
        QTest::keyClick(tela->edtVerba, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(colada));
        QTest::keyClick(tela->edtVerba, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(dm.cdsRegra.State(), dsEdit);
        Clica(nbPost);
        ASSERT_EQ(dm.cdsRegra.State(), dsBrowse);
        EXPECT_EQ(Texto(QStringLiteral("select VERBA from MCC_REGRA where COD_REGRA = %1").arg(codigo)), verba);
        EXPECT_EQ(tela->edtVerba->text(), verba);
    }
}

// A Verba longer than the calculation carries (5 characters) would be paid
// and sent to the payroll cut. Typed, the key past the fifth is left out, as
// an edit leaves out any key past its size; one that reaches the record
// otherwise (a rule stored longer, a correction) is refused at the save
// naming it, and nothing is stored. One of 5 characters is stored whole.
TEST_F(RegraGravacao, VerbaMaiorQueOCalculoLevaNaoGrava)
{
    const int codigo = Regra("OFICINA CONSULTOR");
    const QString verbaGravada = QStringLiteral("select VERBA from MCC_REGRA where COD_REGRA = %1").arg(codigo);
    AbrePelaGrade(codigo);
    const QString original = Texto(verbaGravada);
    const auto digita = [this](const QString& verba) {
        QTest::mouseClick(tela->edtVerba, Qt::LeftButton);
        QTest::keyClick(tela->edtVerba, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(tela->edtVerba, verba);
    };
    digita(QStringLiteral("123456"));
    EXPECT_EQ(tela->edtVerba->text(), QStringLiteral("12345"));
    const QString recusa = QStringLiteral("A Verba p/ Exportar RH \"123456\" tem 6 caracteres: o cálculo das comissões a leva "
                                          "com no máximo 5 (um código maior chegaria cortado à folha).");
    dm.cdsRegra.FieldByName(QStringLiteral("VERBA")).SetAsString(QStringLiteral("123456"));
    const qsizetype perguntas = dialogos.asked().size();
    dialogos.expectMessage(recusa, mrOk);
    Clica(nbPost);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dialogos.asked().size(), perguntas + 1);
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_NE(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(Texto(verbaGravada), original);
    digita(QStringLiteral("12345"));
    Clica(nbPost);
    ASSERT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(Texto(verbaGravada), QStringLiteral("12345"));
}

// A description of blanks is refused as an empty one, for a new rule and a
// stored one saved with ✔ and for a post by code: nothing is stored.
TEST_F(RegraGravacao, DescricaoSoDeBrancosNaoGrava)
{
    const int existente = Regra("OFICINA CONSULTOR");
    const QString descricao = QStringLiteral("select DES_REGRA from MCC_REGRA where COD_REGRA = %1");
    const QString original = Texto(descricao.arg(existente));
    const auto digitaBrancos = [this] {
        QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
        QTest::keyClick(tela->edtDescricao, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(tela->edtDescricao, QStringLiteral("   "));
    };
    struct Caso {
        const char* nome;
        std::function<int()> prepara;  // the rule's code
        std::function<void()> grava;
    } casos[] = {
        {"new rule, ✔", [&] {
             const int codigo = NovaRegraDePecas(QStringLiteral("X"));
             digitaBrancos();
             return codigo;
         },
         [&] { Clica(nbPost); }},
        {"stored rule, ✔", [&] {
             AbrePelaGrade(existente);
             digitaBrancos();
             return existente;
         },
         [&] { Clica(nbPost); }},
        {"stored rule, posted by code", [&] {
             // The rule of the case before, still on screen.
             EXPECT_EQ(dm.cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), existente);
             dm.cdsRegra.Edit();
             dm.cdsRegra.FieldByName(QStringLiteral("DES_REGRA")).SetAsString(QStringLiteral(" \t "));
             return existente;
         },
         [&] { EXPECT_THROW(dm.cdsRegra.Post(), EAbort); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int codigo = c.prepara();
        dialogos.expectMessage(kObrigatorio + QStringLiteral("Descrição"), mrOk);
        c.grava();
        ASSERT_FALSE(dialogos.asked().isEmpty());
        EXPECT_EQ(dialogos.asked().last().text, kObrigatorio + QStringLiteral("Descrição"));
        EXPECT_EQ(dialogos.asked().last().type, mtWarning);
        EXPECT_NE(dm.cdsRegra.State(), dsBrowse);
        EXPECT_EQ(Texto(descricao.arg(codigo)), codigo == existente ? original : QString());
        Clica(nbCancel);
        ASSERT_EQ(dm.cdsRegra.State(), dsBrowse);
    }
}

// A rule saved shows its kind's name in the list's "Tipo" at once, new or
// with its kind changed, as the search shows it.
TEST_F(RegraGravacao, RegraGravadaMostraOTipoNaLista)
{
    QTest::mouseClick(tela->ckbTodos, Qt::LeftButton, {}, QPoint(6, tela->ckbTodos->height() / 2));
    QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
    ui::GridWidget& grade = *tela->vwResultado->gridWidget();
    const auto tipoNaLista = [&](int codigo) {
        const ui::GridModel& m = *grade.model();
        int colCodigo = -1, colTipo = -1;
        for (int c = 0; c < m.visibleColumnCount(); ++c) {
            if (m.visibleColumn(c).fieldName == u"COD_REGRA")
                colCodigo = c;
            else if (m.visibleColumn(c).fieldName == u"DES_TIPO")
                colTipo = c;
        }
        QAbstractItemModel* modelo = grade.view()->model();
        for (int linha = 0; linha < modelo->rowCount(); ++linha)
            if (modelo->index(linha, colCodigo).data().toString().remove(u'.') == QString::number(codigo))
                return modelo->index(linha, colTipo).data().toString();
        return QStringLiteral("<sem linha>");
    };
    const int codigo = NovaRegraDePecas(QStringLiteral("PECAS NOVA"));
    Clica(nbPost);
    ASSERT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(tipoNaLista(codigo), QStringLiteral("Peças"));

    Clica(nbEdit);
    ClicaItem(tela->rdbTipoRegra, pgBoqueta);
    Clica(nbPost);
    ASSERT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(Texto(QStringLiteral("select TIPO_REGRA from MCC_REGRA where COD_REGRA = %1").arg(codigo)), QStringLiteral("B"));
    EXPECT_EQ(tipoNaLista(codigo), QStringLiteral("Boqueta"));
}

// A band in use needs its upper limit, at or above its start: the post is
// refused with the usual list and nothing is stored; completed, it saves.
TEST_F(RegraGravacao, FaixaSemLimiteFinalNaoGrava)
{
    // A new vehicle rule with three bands typed as the bookkeeper did, the
    // last one first without its upper limit.
    QTest::mouseClick(tela->pgePrincipal->tabBar(), Qt::LeftButton, {},
                      tela->pgePrincipal->tabBar()->tabRect(tela->pgePrincipal->indexOf(tela->tabManutencao)).center());
    Clica(nbInsert);
    TClientDataSet& regra = dm.cdsRegra;
    ASSERT_EQ(regra.State(), dsInsert);
    const int codigo = regra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger();
    tela->edtDescricao->setFocus();
    QTest::keyClicks(tela->edtDescricao, QStringLiteral("veiculos em tres faixas"));
    QTest::mouseClick(tela->rdbTipoRegra->findChildren<QAbstractButton*>().value(0), Qt::LeftButton, {}, QPoint(6, 8));
    ASSERT_TRUE(tela->pgcTipoRegra->isTabVisible(pgVeiculos));
    auto* tipoCalculo = qobject_cast<TDBRadioGroup*>(tela->controle(pgVeiculos, QStringLiteral("TIPO_CALCULO")));
    QTest::mouseClick(tipoCalculo->findChildren<QAbstractButton*>().value(0), Qt::LeftButton, {}, QPoint(6, 8));
    QTabBar* abas = tela->pgcSubTipo[pgVeiculos]->tabBar();
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
    const struct {
        const char* campo;
        const char* texto;
    } faixas[] = {
        {"FAIXA1_INI", "0"},         {"FAIXA1_FIM", "100000"}, {"PER_FAIXA1", "1"},
        {"FAIXA2_INI", "100000,01"}, {"FAIXA2_FIM", "300000"}, {"PER_FAIXA2", "1,5"},
        {"FAIXA3_INI", "300000,01"}, {"PER_FAIXA3", "2"},
    };
    for (const auto& f : faixas)
        Digita(QString::fromLatin1(f.campo), QString::fromLatin1(f.texto));

    const auto recusa = [&](const char* caso, const QString& mensagem) {
        SCOPED_TRACE(caso);
        dialogos.expectMessage(mensagem, mrOk);
        Clica(nbPost);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(dialogos.asked().last().text, mensagem);
        EXPECT_EQ(regra.State(), dsInsert);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA where COD_REGRA = %1").arg(codigo)), 0);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA_VEICULO where COD_REGRA = %1").arg(codigo)), 0);
    };
    recusa("sem limite final", kObrigatorio + QStringLiteral("Faixa 3 - Valor Final"));
    // One cent below its start: a limit given, but below the start.
    Digita(QStringLiteral("FAIXA3_FIM"), QStringLiteral("300000"));
    recusa("limite final abaixo do inicial",
           QStringLiteral("Faixa 3 - Valor Final (300.000,00) menor que o Valor Inicial (300.000,01)."));
    // A band with only a value, and one with only a start, are in use too.
    Digita(QStringLiteral("FAIXA3_FIM"), QStringLiteral("999999999"));
    Digita(QStringLiteral("VAL_FAIXA4"), QStringLiteral("150"));
    Digita(QStringLiteral("FAIXA5_INI"), QStringLiteral("1"));
    recusa("valor e início sem limite", kObrigatorio + QStringLiteral("Faixa 4 - Valor Final, Faixa 5 - Valor Final"));
    // With the description gone as well, both kinds of item are listed.
    Digita(QStringLiteral("VAL_FAIXA4"), QString());
    Digita(QStringLiteral("FAIXA5_INI"), QString());
    tela->edtDescricao->setFocus();
    tela->edtDescricao->selectAll();
    QTest::keyClick(tela->edtDescricao, Qt::Key_Delete);
    Digita(QStringLiteral("FAIXA2_FIM"), QString());
    recusa("descrição e faixa 2", kObrigatorio + QStringLiteral("Descrição, Faixa 2 - Valor Final"));
    // Both kinds of refusal in one message: the missing items, then the band
    // below its start.
    Digita(QStringLiteral("FAIXA3_FIM"), QStringLiteral("10"));
    recusa("descrição, faixa 2 e faixa 3 abaixo do início",
           kObrigatorio + QStringLiteral("Descrição, Faixa 2 - Valor Final\r\n"
                                         "Faixa 3 - Valor Final (10,00) menor que o Valor Inicial (300.000,01)."));
    Digita(QStringLiteral("FAIXA3_FIM"), QStringLiteral("999999999"));

    tela->edtDescricao->setFocus();
    QTest::keyClicks(tela->edtDescricao, QStringLiteral("veiculos em tres faixas"));
    Digita(QStringLiteral("FAIXA2_FIM"), QStringLiteral("300000"));
    Clica(nbPost);
    ASSERT_EQ(regra.State(), dsBrowse);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA_VEICULO where COD_REGRA = %1 and FAIXA2_FIM = 300000 "
                                   "and FAIXA3_INI = 300000.01 and FAIXA3_FIM = 999999999 and PER_FAIXA3 = 2 and FAIXA4_FIM is null")
                        .arg(codigo)),
              1);
}

// A stored rule's code is what its kind row, its scheme links and its paid
// results name, so it is typed only while the rule is new: 99999 typed over
// the code of a rule the schemes use leaves it browsed and stored as it was.
TEST_F(RegraGravacao, OCodigoDeUmaRegraGravadaNaoSeDigita)
{
    const int codigo = Regra("BOQUETA");
    const QString vinculos = QStringLiteral("select count(*) from MCC_COMISSAO_REGRA where COD_REGRA = %1");
    const int formulas = Conta(vinculos.arg(codigo));
    ASSERT_GT(formulas, 0);
    AbrePelaGrade(codigo);
    QTest::mouseClick(tela->edtCodigo, Qt::LeftButton);
    QTest::keyClick(tela->edtCodigo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(tela->edtCodigo, QStringLiteral("99999"));
    EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(tela->edtCodigo->text(), QString::number(codigo));
    Clica(nbPost);
    for (const char* tabela : {"MCC_REGRA", "MCC_REGRA_BOQUETA"}) {
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from %1 where COD_REGRA = %2").arg(QString::fromLatin1(tabela)).arg(codigo)), 1)
            << tabela;
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from %1 where COD_REGRA = 99999").arg(QString::fromLatin1(tabela))), 0) << tabela;
    }
    EXPECT_EQ(Conta(vinculos.arg(codigo)), formulas);
    Clica(nbEdit);
    ASSERT_EQ(dm.cdsRegra.State(), dsEdit);
    EXPECT_TRUE(tela->edtCodigo->isReadOnly());
    Clica(nbCancel);
    Clica(nbInsert);
    ASSERT_EQ(dm.cdsRegra.State(), dsInsert);
    EXPECT_FALSE(tela->edtCodigo->isReadOnly());
    Clica(nbCancel);
}

// An upper limit of 0 holds no value above a start of 0 or none, so such a
// band in use never pays and is refused like one without its limit; one below
// its start is refused as such, both limits named; a band of one value above
// 0 ("1 até 1", one vehicle) pays and is saved. The demo's quantity rule,
// band 1 "0 até 2 → 200,00" retyped.
TEST_F(RegraGravacao, FaixaComLimiteFinalZeroOuAbaixoDoInicio)
{
    const int codigo = Regra("VEICULOS NOVOS POR QUANTIDADE");
    const QString faixa1 = QStringLiteral("select count(*) from MCC_REGRA_VEICULO where COD_REGRA = %1 and "
                                          "coalesce(FAIXA1_INI, -1) = %2 and FAIXA1_FIM = %3 and VAL_FAIXA1 = 200")
                               .arg(codigo);
    ASSERT_EQ(Conta(faixa1.arg(0).arg(2)), 1);
    AbrePelaGrade(codigo);
    ASSERT_EQ(tela->pgcTipoRegra->currentIndex(), pgVeiculos);
    Clica(nbEdit);
    ASSERT_EQ(dm.cdsRegraVeiculo.State(), dsEdit);
    QTabBar* abas = tela->pgcSubTipo[pgVeiculos]->tabBar();
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
    const QString semLimite = kObrigatorio + QStringLiteral("Faixa 1 - Valor Final");
    const struct {
        const char* nome;
        const char* inicio;
        const char* fim;
        QString recusa;  // empty: saved
    } casos[] = {
        {"0 até 0", "0", "0", semLimite},
        {"sem início até 0", "", "0", semLimite},
        {"10 até 5", "10", "5", QStringLiteral("Faixa 1 - Valor Final (5,00) menor que o Valor Inicial (10,00).")},
        {"5 até 0", "5", "0", QStringLiteral("Faixa 1 - Valor Final (0,00) menor que o Valor Inicial (5,00).")},
        {"1 até 1", "1", "1", QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Digita(QStringLiteral("FAIXA1_INI"), QString::fromLatin1(c.inicio));
        Digita(QStringLiteral("FAIXA1_FIM"), QString::fromLatin1(c.fim));
        const bool recusada = !c.recusa.isEmpty();
        if (recusada)
            dialogos.expectMessage(c.recusa, mrOk);
        Clica(nbPost);
        EXPECT_EQ(dialogos.pending(), 0);
        if (recusada) {
            EXPECT_EQ(dialogos.asked().last().text, c.recusa);
        }
        EXPECT_EQ(dm.cdsRegra.State(), recusada ? dsEdit : dsBrowse);
        // Refused, the stored band is the demo's; saved, the one typed.
        EXPECT_EQ(Conta(faixa1.arg(0).arg(2)), recusada ? 1 : 0);
        EXPECT_EQ(Conta(faixa1.arg(1).arg(1)), recusada ? 0 : 1);
    }
}

// Each kind's own result columns put a band in use.
TEST_F(RegraGravacao, FaixaEmUsoEmCadaTipo)
{
    struct Caso {
        const char* regra;
        int pagina;
        const char* tabela;
        const char* resultado;
    };
    const Caso casos[] = {
        {"PECAS FAIXAS A VISTA A PRAZO", pgPecas, "MCC_REGRA_PECA", "PER_FAIXA%1_APRAZO"},
        {"OFICINA CONSULTOR", pgOficina, "MCC_REGRA_OFICINA", "PER_SERVICO_FAIXA%1"},
        {"BOQUETA", pgBoqueta, "MCC_REGRA_BOQUETA", "PER_TOTAL_FAIXA%1"},
        {"AGENDAMENTO POR CONTATO", pgAgendamento, "MCC_REGRA_AGENDAMENTO", "VALOR_FAIXA%1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regra);
        const int codigo = Regra(c.regra);
        tela->btnLimparClick();
        tela->edtRegra->setText(QString::number(codigo));
        QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
        ASSERT_EQ(tela->pgcTipoRegra->currentIndex(), c.pagina);
        Clica(nbEdit);
        TClientDataSet& tipo = *tela->dtsTipo[c.pagina]->DataSet();
        ASSERT_EQ(tipo.State(), dsEdit);
        // The last band, its upper limit taken out and a result typed in.
        const int faixa = 6;
        QTabBar* abas = tela->pgcSubTipo[c.pagina]->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
        const QString resultado = QString::fromLatin1(c.resultado).arg(faixa);
        Digita(QStringLiteral("FAIXA%1_FIM").arg(faixa), QString());
        Digita(resultado, QStringLiteral("3"));
        dialogos.expectMessage(kObrigatorio + QStringLiteral("Faixa %1 - Valor Final").arg(faixa), mrOk);
        Clica(nbPost);
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(dm.cdsRegra.State(), dsEdit);
        Clica(nbCancel);
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from %1 where COD_REGRA = %2 and coalesce(%3, 0) = 3")
                            .arg(QString::fromLatin1(c.tabela))
                            .arg(codigo)
                            .arg(resultado)),
                  0);
    }
}

// A new rule of each kind with yes/no boxes, saved without touching them:
// every box of its page is drawn unticked (never grey) and stored as "N".
TEST_F(RegraGravacao, CaixasDeUmaRegraNovaComecamEmN)
{
    struct Caso {
        const char* nome;
        int pagina;
        const char* tabela;
    };
    const Caso casos[] = {
        {"parts", pgPecas, "MCC_REGRA_PECA"},
        {"workshop", pgOficina, "MCC_REGRA_OFICINA"},
        {"counter", pgBoqueta, "MCC_REGRA_BOQUETA"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ClicaAba(tela->pgePrincipal, tela->tabManutencao);
        Clica(nbInsert);
        ASSERT_EQ(dm.cdsRegra.State(), dsInsert);
        const int codigo = dm.cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger();
        QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
        QTest::keyClicks(tela->edtDescricao, QStringLiteral("caixas em n"));
        ClicaItem(tela->rdbTipoRegra, c.pagina);
        if (c.pagina == pgPecas)
            ClicaItem(qobject_cast<TDBRadioGroup*>(tela->controle(pgPecas, QStringLiteral("TIPO_CALCULO"))), 0);
        const QList<TDBCheckBox*> caixas = tela->pgcTipoRegra->widget(c.pagina)->findChildren<TDBCheckBox*>();
        ASSERT_FALSE(caixas.isEmpty());
        QStringList campos;
        for (TDBCheckBox* caixa : caixas) {
            EXPECT_EQ(caixa->checkState(), Qt::Unchecked) << caixa->DataField().toStdString();
            campos << QStringLiteral("coalesce(%1, '?')").arg(caixa->DataField());
        }
        Clica(nbPost);
        ASSERT_EQ(dm.cdsRegra.State(), dsBrowse);
        EXPECT_EQ(Texto(QStringLiteral("select %1 from %2 where COD_REGRA = %3")
                            .arg(campos.join(QStringLiteral(" || ")), QString::fromLatin1(c.tabela))
                            .arg(codigo)),
                  QString(caixas.size(), QLatin1Char('N')));
    }
}

// On the dark skin a stored workshop rule, browsed: its radio groups and
// check lists look disabled (dimmer than the same control enabled), an
// unticked circle and an unticked box stand out from the face, and a picker
// button shows its "..." whole.
TEST_F(RegraGravacao, NaSkinEscuraAPaginaNavegadaPareceDesabilitada)
{
    comissao::SkinEscura skin;
    AbrePelaGrade(Regra("OFICINA CONSULTOR"));
    ASSERT_EQ(tela->pgcTipoRegra->currentIndex(), pgOficina);
    ASSERT_EQ(dm.cdsRegra.State(), dsBrowse);
    QWidget* pagina = tela->pgcSubTipo[pgOficina]->widget(0);
    const auto luz = [](const QColor& c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue(); };
    const auto maisClaro = [&](QWidget* w) {
        const QImage img = w->grab().toImage();
        double maior = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                maior = std::max(maior, luz(img.pixelColor(x, y)));
        return maior;
    };
    // Pixels of `area` that stand out from the face of `w` (its top-left pixel).
    const auto destacados = [&](QWidget* w, const QRect& area) {
        const QImage img = w->grab().toImage();
        const double fundo = luz(img.pixelColor(1, 1));
        int n = 0;
        for (int y = area.top(); y <= area.bottom() && y < img.height(); ++y)
            for (int x = area.left(); x <= area.right() && x < img.width(); ++x)
                n += std::abs(luz(img.pixelColor(x, y)) - fundo) > 40 ? 1 : 0;
        return n;
    };
    const QList<TDBRadioGroup*> grupos = pagina->findChildren<TDBRadioGroup*>();
    const QList<TDBCheckListBox*> listas = pagina->findChildren<TDBCheckListBox*>();
    ASSERT_FALSE(grupos.isEmpty());
    ASSERT_FALSE(listas.isEmpty());
    for (QWidget* w : {static_cast<QWidget*>(grupos.first()), static_cast<QWidget*>(listas.first())}) {
        SCOPED_TRACE(w->objectName().toStdString());
        ASSERT_FALSE(w->isEnabled());
        const double desabilitado = maisClaro(w);
        // A check list is enabled with the box around it.
        QWidget* alvo = qobject_cast<QGroupBox*>(w) ? w : w->parentWidget();
        alvo->setEnabled(true);
        w->setEnabled(true);
        const double habilitado = maisClaro(w);
        w->setEnabled(false);
        alvo->setEnabled(false);
        EXPECT_LT(desabilitado + 40, habilitado);
    }
    // An unticked circle: the indicator at the left of a radio button not chosen.
    QRadioButton* circulo = nullptr;
    for (QRadioButton* r : grupos.first()->findChildren<QRadioButton*>())
        if (!r->isChecked())
            circulo = r;
    ASSERT_TRUE(circulo);
    EXPECT_GT(destacados(circulo, QRect(0, 0, 18, circulo->height())), 12);
    // An unticked box of a check list.
    TDBCheckListBox* lista = nullptr;
    int desmarcado = -1;
    for (TDBCheckListBox* l : listas)
        for (int i = 0; i < l->count() && desmarcado < 0; ++i)
            if (l->item(i)->checkState() == Qt::Unchecked) {
                lista = l;
                desmarcado = i;
            }
    ASSERT_TRUE(lista);
    const QRect item = lista->visualItemRect(lista->item(desmarcado));
    EXPECT_GT(destacados(lista->viewport(), QRect(item.left(), item.top(), 20, item.height())), 12);
    // A picker button: the three dots, each its own column of pixels.
    QPushButton* seletor = nullptr;
    for (QPushButton* b : pagina->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("..."))
            seletor = b;
    ASSERT_TRUE(seletor);
    const QImage botao = seletor->grab().toImage();
    const double face = luz(botao.pixelColor(botao.width() / 2, 3));
    int colunas = 0;
    for (int x = 3; x < botao.width() - 3; ++x) {
        bool texto = false;
        for (int y = 3; y < botao.height() - 3; ++y)
            texto = texto || std::abs(luz(botao.pixelColor(x, y)) - face) > 25;
        colunas += texto ? 1 : 0;
    }
    EXPECT_GE(colunas, 3);
}

// A caption beside a numeric field dims with the field: on a stored rule
// browsed it is as dim as the field's own text, in editing it lights up.
// "% Comissão Fixo" of vehicles on the usual skin; "% Comissão" and "Valor
// p/ Contato" of scheduling on the dark one.
TEST_F(RegraGravacao, LegendaDeCampoDesabilitadoApagaComOCampo)
{
    struct Caso {
        const char* regra;
        int pagina;
        const char* campo;
        const char* legenda;
        bool escura;
    } casos[] = {
        {"VEICULOS PERCENTUAL FIXO", pgVeiculos, "PER_COMISSAO", "% Comissão Fixo", false},
        {"AGENDAMENTO EFETIVO", pgAgendamento, "PER_COMISSAO", "% Comissão", true},
        {"AGENDAMENTO EFETIVO", pgAgendamento, "VAL_POR_CONTATO", "Valor p/ Contato", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.legenda);
        std::optional<comissao::SkinEscura> skin;
        if (c.escura)
            skin.emplace();
        tela->btnLimparClick();
        tela->edtRegra->setText(QString::number(Regra(c.regra)));
        QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
        ASSERT_EQ(tela->pgcTipoRegra->currentIndex(), c.pagina);
        ClicaAba(tela->pgcSubTipo[c.pagina], tela->pgcSubTipo[c.pagina]->widget(1));
        QWidget* campo = tela->controle(c.pagina, QString::fromLatin1(c.campo));
        ASSERT_TRUE(campo);
        QLabel* legenda = nullptr;
        for (QLabel* l : campo->parentWidget()->findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8(c.legenda))
                legenda = l;
        ASSERT_TRUE(legenda);
        ASSERT_FALSE(campo->isEnabled());
        EXPECT_FALSE(legenda->isEnabled());
        const double apagada = testsupport::contraste(legenda, legenda->rect());
        Clica(nbEdit);
        ASSERT_TRUE(campo->isEnabled());
        EXPECT_TRUE(legenda->isEnabled());
        EXPECT_LT(apagada + 40, testsupport::contraste(legenda, legenda->rect()));
        Clica(nbCancel);
        EXPECT_FALSE(legenda->isEnabled());
    }
}

// On the dark skin a stored scheduling rule, browsed: every box of its page
// is disabled, the caption of "Status" (a box around a check list) as dim as
// that of "Iniciativa" (a radio group) beside it; in editing both light up.
TEST_F(RegraGravacao, NaSkinEscuraOStatusDeAgendamentoApagaComOsVizinhos)
{
    comissao::SkinEscura skin;
    AbrePelaGrade(Regra("AGENDAMENTO EFETIVO"));
    ASSERT_EQ(tela->pgcTipoRegra->currentIndex(), pgAgendamento);
    ASSERT_EQ(dm.cdsRegra.State(), dsBrowse);
    QWidget* pagina = tela->pgcSubTipo[pgAgendamento]->widget(0);
    QGroupBox* status = nullptr;
    for (QGroupBox* g : pagina->findChildren<QGroupBox*>()) {
        EXPECT_FALSE(g->isEnabled()) << g->title().toStdString();
        if (g->title() == QStringLiteral("Status"))
            status = g;
    }
    ASSERT_TRUE(status);
    QGroupBox* iniciativa = qobject_cast<QGroupBox*>(tela->controle(pgAgendamento, QStringLiteral("INICIATIVA")));
    ASSERT_TRUE(iniciativa);
    // The brightest pixel of the caption, in the margin above the box's frame.
    const auto legenda = [](QGroupBox* g) {
        const QImage img = g->grab().toImage();
        double maior = 0;
        for (int y = 0; y < std::min(12, img.height()); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                maior = std::max(maior, 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue());
            }
        return maior;
    };
    const double apagada = legenda(iniciativa);
    EXPECT_LT(std::abs(legenda(status) - apagada), 15);
    Clica(nbEdit);
    ASSERT_EQ(dm.cdsRegra.State(), dsEdit);
    EXPECT_TRUE(status->isEnabled());
    EXPECT_GT(legenda(status), apagada + 40);
    EXPECT_GT(legenda(iniciativa), apagada + 40);
    Clica(nbCancel);
}

// ---- Every way of saving ------------------------------------------------------------

// A new parts rule with its parameters and two bands, the last without its
// upper limit, closed with the window's ✕ and "Sim" to the close question:
// the same check as ✔ refuses it, nothing is stored and the window stays
// open on the rule as typed. Completed, the next ✕ and "Sim" store the header
// and its parts row together, and the window goes.
TEST_F(RegraGravacao, FecharComXGravaComAsMesmasConferencias)
{
    const int codigo = NovaRegraDePecas(QStringLiteral("pecas em duas faixas"));
    DigitaTodos({{"FAIXA1_INI", "0"}, {"FAIXA1_FIM", "1000"}, {"PER_FAIXA1", "1"}, {"FAIXA2_INI", "1000,01"}, {"PER_FAIXA2", "2"}});
    QPointer<QMdiSubWindow> janela = tela->subWindow();
    const QString pergunta = QStringLiteral("Registro ainda não foi gravado. Deseja salvar ?");
    const QString falta = kObrigatorio + QStringLiteral("Faixa 2 - Valor Final");
    dialogos.expectMessage(pergunta, mrYes);
    dialogos.expectMessage(falta, mrOk);
    janela->close();
    liberaFechadas();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dialogos.asked().last().text, falta);
    ASSERT_TRUE(tela && janela && janela->isVisible());
    EXPECT_EQ(dm.cdsRegra.State(), dsInsert);
    EXPECT_EQ(dm.cdsRegraPeca.State(), dsInsert);
    EXPECT_EQ(tela->edtCodigo->text(), QString::number(codigo));
    EXPECT_EQ(Linhas("MCC_REGRA", codigo), 0);
    EXPECT_EQ(Linhas("MCC_REGRA_PECA", codigo), 0);

    Digita(QStringLiteral("FAIXA2_FIM"), QStringLiteral("999999999"));
    dialogos.expectMessage(pergunta, mrYes);
    janela->close();
    liberaFechadas();
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_FALSE(janela);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA where COD_REGRA = %1 and DES_REGRA = 'PECAS EM DUAS FAIXAS' "
                                   "and TIPO_REGRA = 'P'")
                        .arg(codigo)),
              1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA_PECA where COD_REGRA = %1 and TIPO_CALCULO is not null "
                                   "and FAIXA1_INI = 0 and FAIXA1_FIM = 1000 and PER_FAIXA1 = 1 and FAIXA2_INI = 1000.01 "
                                   "and FAIXA2_FIM = 999999999 and PER_FAIXA2 = 2")
                        .arg(codigo)),
              1);
}

// The server refuses the kind row after taking the header: neither is
// stored, and the rule stays in editing with what was typed, for the next
// save, which (the refusal gone) stores both. F2 saves as ✔ does.
TEST_F(RegraGravacao, HeaderEParametrosJuntosOuNenhum)
{
    Sql(QStringLiteral("create trigger recusa_peca before insert on MCC_REGRA_PECA "
                       "begin select raise(abort, 'parametros recusados'); end;"));
    const int codigo = NovaRegraDePecas(QStringLiteral("pecas recusada"));
    Digita(QStringLiteral("PER_COMISSAO"), QStringLiteral("3"));
    dialogos.expectReconcile(raAbort);
    Clica(nbPost);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(Linhas("MCC_REGRA", codigo), 0);
    EXPECT_EQ(Linhas("MCC_REGRA_PECA", codigo), 0);
    EXPECT_TRUE(tela->dtsCadastro->Editing());
    EXPECT_TRUE(tela->dtsTipo[pgPecas]->Editing());
    EXPECT_EQ(tela->edtCodigo->text(), QString::number(codigo));
    EXPECT_TRUE(tela->controle(pgPecas, QStringLiteral("PER_COMISSAO"))->isEnabled());

    Sql(QStringLiteral("drop trigger recusa_peca;"));
    QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
    QTest::keyClick(tela->edtDescricao, Qt::Key_F2);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA where COD_REGRA = %1 and DES_REGRA = 'PECAS RECUSADA'").arg(codigo)), 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA_PECA where COD_REGRA = %1 and PER_COMISSAO = 3").arg(codigo)), 1);
}

// ---- The kind page follows the header ------------------------------------------------

// Rule 13 (counter, "1.1") opened from the list; every move of the header
// (▶ ◀ ⏭ ⏮, a click in the result grid) shows the kind page of the rule the
// header shows, and a change saved after a move lands in that rule's row.
TEST_F(RegraGravacao, PaginaDoTipoSegueOCabecalho)
{
    TClientDataSet& regra = dm.cdsRegra;
    const auto codigoAtual = [&] { return regra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(); };
    // The page shows the kind row of the rule in the header, as stored.
    const auto confere = [&](const char* movimento) {
        SCOPED_TRACE(movimento);
        const int codigo = codigoAtual();
        EXPECT_EQ(tela->edtCodigo->text(), QString::number(codigo));
        const int pagina = paginaDoTipo(regra.FieldByName(QStringLiteral("TIPO_REGRA")).AsString());
        ASSERT_GE(pagina, 0);
        ASSERT_LE(pagina, pgAgendamento);
        EXPECT_TRUE(tela->pgcTipoRegra->isTabVisible(pagina));
        EXPECT_EQ(tela->pgcTipoRegra->currentIndex(), pagina);
        EXPECT_EQ(tela->dtsTipo[pagina]->DataSet()->FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), codigo);
        const QString tabela = QStringList{QStringLiteral("MCC_REGRA_VEICULO"), QStringLiteral("MCC_REGRA_PECA"),
                                           QStringLiteral("MCC_REGRA_OFICINA"), QStringLiteral("MCC_REGRA_BOQUETA"),
                                           QStringLiteral("MCC_REGRA_AGENDAMENTO")}[pagina];
        auto* empresas = qobject_cast<QLineEdit*>(tela->controle(pagina, QStringLiteral("EMPRESA_REVENDA")));
        ASSERT_TRUE(empresas);
        EXPECT_EQ(empresas->text(), Texto(QStringLiteral("select EMPRESA_REVENDA from %1 where COD_REGRA = %2").arg(tabela).arg(codigo)));
    };
    AbrePelaGrade(13);
    ASSERT_EQ(tela->pgcTipoRegra->currentIndex(), pgBoqueta);
    auto* empresas = qobject_cast<QLineEdit*>(tela->controle(pgBoqueta, QStringLiteral("EMPRESA_REVENDA")));
    ASSERT_EQ(empresas->text(), QStringLiteral("1.1"));
    confere("duplo clique na 13");
    // The list is ordered by kind: the next counter rule, another dealership's.
    Clica(nbNext);
    const int seguinte = codigoAtual();
    ASSERT_NE(seguinte, 13);
    ASSERT_EQ(regra.FieldByName(QStringLiteral("TIPO_REGRA")).AsString(), QStringLiteral("B"));
    EXPECT_NE(empresas->text(), QStringLiteral("1.1"));
    confere("▶");

    // "% Comissão Fixo" 9 saved after the move: the rule shown changes, 13 not.
    const QString fixo = QStringLiteral("select coalesce(PER_COMISSAO_TOTAL, -1) from MCC_REGRA_BOQUETA where COD_REGRA = %1");
    const QString fixo13 = Texto(fixo.arg(13));
    Clica(nbEdit);
    QTabBar* abas = tela->pgcSubTipo[pgBoqueta]->tabBar();
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
    Digita(QStringLiteral("PER_COMISSAO_TOTAL"), QStringLiteral("9"));
    Clica(nbPost);
    EXPECT_EQ(regra.State(), dsBrowse);
    EXPECT_EQ(codigoAtual(), seguinte);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA_BOQUETA where COD_REGRA = %1 and PER_COMISSAO_TOTAL = 9")
                        .arg(seguinte)),
              1);
    EXPECT_EQ(Texto(fixo.arg(13)), fixo13);

    const std::pair<const char*, TNavigateBtn> movimentos[] = {
        {"◀", nbPrior}, {"⏭", nbLast}, {"⏮", nbFirst}, {"▶ do primeiro", nbNext}};
    for (const auto& [nome, botao] : movimentos) {
        Clica(botao);
        confere(nome);
    }

    // A click on another row of the result, then back to the record tab.
    ClicaAba(tela->pgePrincipal, tela->tabConsulta);
    ClicaAba(tela->pgeConsulta, tela->tabResultado);
    QTableView* visao = tela->vwResultado->gridWidget()->view();
    for (int linha = 0; linha < visao->model()->rowCount(); ++linha) {
        const QModelIndex i = visao->model()->index(linha, 0);
        if (i.data().toInt() != 13)
            continue;
        visao->scrollTo(i);
        QTest::mouseClick(visao->viewport(), Qt::LeftButton, {}, visao->visualRect(i).center());
    }
    ASSERT_EQ(codigoAtual(), 13);
    ClicaAba(tela->pgePrincipal, tela->tabManutencao);
    EXPECT_EQ(empresas->text(), QStringLiteral("1.1"));
    confere("clique na grade");
}

// With "BOQ" in the result's filter row, a new parts rule with two bands
// saved with ✔ stays the current rule (the filter hides it from the list),
// its header and parts row stored together; a change saved next lands in it,
// rule 13 (the first row the filter shows) untouched; one dropped with Esc
// leaves it on screen.
TEST_F(RegraGravacao, NovaRegraComFiltroNaGradeFicaCorrente)
{
    QTest::mouseClick(tela->ckbTodos, Qt::LeftButton, {}, QPoint(6, tela->ckbTodos->height() / 2));
    QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
    ASSERT_EQ(tela->pgeConsulta->currentWidget(), tela->tabResultado);
    QLineEdit* filtro = tela->vwResultado->gridWidget()->filterEdit(QStringLiteral("DES_REGRA"));
    ASSERT_TRUE(filtro);
    QTest::mouseClick(filtro, Qt::LeftButton);
    QTest::keyClicks(filtro, QStringLiteral("BOQ"));
    QTableView* visao = tela->vwResultado->gridWidget()->view();
    ASSERT_GT(visao->model()->rowCount(), 0);
    const QString boqueta13 = QStringLiteral("select coalesce(PER_COMISSAO_TOTAL, -1) || '|' || EMPRESA_REVENDA "
                                             "from MCC_REGRA_BOQUETA where COD_REGRA = 13");
    const QString antes13 = Texto(boqueta13);

    const int codigo = NovaRegraDePecas(QStringLiteral("pecas filtradas"));
    DigitaTodos({{"FAIXA1_INI", "0"}, {"FAIXA1_FIM", "1000"}, {"PER_FAIXA1", "1"},
                 {"FAIXA2_INI", "1000,01"}, {"FAIXA2_FIM", "5000"}, {"PER_FAIXA2", "2"}});
    Clica(nbPost);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(dm.cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), codigo);
    EXPECT_EQ(tela->edtCodigo->text(), QString::number(codigo));
    EXPECT_EQ(tela->edtDescricao->text(), QStringLiteral("PECAS FILTRADAS"));
    EXPECT_EQ(tela->pgcTipoRegra->currentIndex(), pgPecas);
    EXPECT_EQ(Linhas("MCC_REGRA", codigo), 1);
    const QString pecas = QStringLiteral("select count(*) from MCC_REGRA_PECA where COD_REGRA = %1 and FAIXA1_FIM = 1000 "
                                         "and PER_FAIXA1 = %2 and FAIXA2_INI = 1000.01 and FAIXA2_FIM = 5000 and PER_FAIXA2 = 2")
                              .arg(codigo);
    EXPECT_EQ(Conta(pecas.arg(QStringLiteral("1"))), 1);

    Clica(nbEdit);
    Digita(QStringLiteral("PER_FAIXA1"), QStringLiteral("1,5"));
    Clica(nbPost);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dm.cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), codigo);
    EXPECT_EQ(Conta(pecas.arg(QStringLiteral("1.5"))), 1);
    EXPECT_EQ(Texto(boqueta13), antes13);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA_PECA where COD_REGRA = 13")), 0);

    // A change dropped with Esc leaves the rule where it was, its page with it.
    Clica(nbEdit);
    Digita(QStringLiteral("PER_FAIXA1"), QStringLiteral("7"));
    QTest::keyClick(tela->controle(pgPecas, QStringLiteral("PER_FAIXA1")), Qt::Key_Escape);
    EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(tela->edtCodigo->text(), QString::number(codigo));
    EXPECT_EQ(tela->pgcTipoRegra->currentIndex(), pgPecas);
    EXPECT_EQ(tela->dtsTipo[pgPecas]->DataSet()->FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), codigo);
    EXPECT_EQ(Conta(pecas.arg(QStringLiteral("1.5"))), 1);
}

// With "OFICINA" in the result's filter row, a workshop rule renamed so that
// the filter no longer lets it through, saved with ✔: the form stays on it
// and no row of the list is highlighted, on the list too. The navigator's
// moves keep the highlight, the row marker and the form on one record, or
// nothing highlighted when the filter hides it.
TEST_F(RegraGravacao, RegraQueOFiltroEscondeDepoisDeGravarNaoDeixaOutraDestacada)
{
    QTest::mouseClick(tela->ckbTodos, Qt::LeftButton, {}, QPoint(6, tela->ckbTodos->height() / 2));
    QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
    ui::GridWidget& grade = *tela->vwResultado->gridWidget();
    QLineEdit* filtro = grade.filterEdit(QStringLiteral("DES_REGRA"));
    ASSERT_TRUE(filtro);
    QTest::mouseClick(filtro, Qt::LeftButton);
    QTest::keyClicks(filtro, QStringLiteral("OFICINA"));
    const int codigo = Regra("OFICINA CONSULTOR");
    comissao::abrePelaLinha(*tela, codigo);
    comissao::confereDestaque(grade, codigo);
    QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
    QTest::keyClick(tela->edtDescricao, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(tela->edtDescricao, QStringLiteral("CONSULTOR DE SERVICOS"));
    Clica(nbPost);
    ASSERT_EQ(dm.cdsRegra.State(), dsBrowse);
    ASSERT_EQ(Linhas("MCC_REGRA", codigo), 1);
    EXPECT_EQ(dm.cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), codigo);
    EXPECT_EQ(tela->edtCodigo->text(), QString::number(codigo));
    comissao::confereDestaque(grade, codigo);
    ClicaAba(tela->pgePrincipal, tela->tabConsulta);
    ASSERT_EQ(tela->pgeConsulta->currentWidget(), tela->tabResultado);
    EXPECT_EQ(dm.cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), codigo);
    comissao::confereDestaque(grade, codigo);

    ClicaAba(tela->pgePrincipal, tela->tabManutencao);
    for (TNavigateBtn botao : {nbFirst, nbNext, nbNext, nbLast, nbPrior}) {
        Clica(botao);
        const int atual = dm.cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger();
        SCOPED_TRACE(atual);
        EXPECT_EQ(tela->edtCodigo->text(), QString::number(atual));
        comissao::confereDestaque(grade, atual);
    }
}

// A rule attached to schemes is not deleted: the warning names the schemes and
// every row of the rule stays. Detached from all of them, it goes.
TEST_F(RegraGravacao, RegraUsadaPorFormulaNaoEExcluida)
{
    const int codigo = Regra("BOQUETA");
    const QString vinculos = QStringLiteral("select count(*) from MCC_COMISSAO_REGRA where COD_REGRA = %1").arg(codigo);
    const int formulas = Conta(vinculos);
    ASSERT_GT(formulas, 0);
    QStringList nomes;
    TClientDataSet* lido = nullptr;
    ASSERT_TRUE(conexao.RetornaDataset(
        lido,
        QStringLiteral("select MCR.EMPRESA || '.' || MCR.REVENDA || '.' || MCR.COD_COMISSAO || ' - ' || MCO.DES_COMISSAO "
                       "from MCC_COMISSAO_REGRA MCR join MCC_COMISSAO MCO on MCO.EMPRESA = MCR.EMPRESA and MCO.REVENDA = MCR.REVENDA "
                       "and MCO.COD_COMISSAO = MCR.COD_COMISSAO where MCR.COD_REGRA = %1 "
                       "order by MCR.EMPRESA, MCR.REVENDA, MCR.COD_COMISSAO")
            .arg(codigo)));
    const std::unique_ptr<TClientDataSet> lidas(lido);
    for (lidas->First(); !lidas->Eof(); lidas->Next())
        nomes << lidas->Fields(0).AsString();
    ASSERT_EQ(nomes.size(), formulas);

    AbrePelaGrade(codigo);
    dialogos.expectMessage(QStringLiteral("Excluir este registro?"), mrYes);
    dialogos.expectMessage(QStringLiteral("A regra %1 não pode ser excluída: está vinculada à(s) fórmula(s)\r\n").arg(codigo) +
                               nomes.join(QStringLiteral("\r\n")),
                           mrOk);
    Clica(nbDelete);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(dialogos.asked().last().type, mtWarning);
    EXPECT_EQ(Conta(vinculos), formulas);
    for (const char* tabela : {"MCC_REGRA", "MCC_REGRA_BOQUETA"})
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from %1 where COD_REGRA = %2").arg(QString::fromLatin1(tabela)).arg(codigo)), 1)
            << tabela;
    EXPECT_GT(dm.cdsRegra.RecordCount(), 0);
    EXPECT_EQ(dm.cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), codigo);
    EXPECT_FALSE(conexao.EmTransacao());

    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("delete from MCC_COMISSAO_REGRA where COD_REGRA = %1").arg(codigo)));
    dialogos.expectMessage(QStringLiteral("Excluir este registro?"), mrYes);
    Clica(nbDelete);
    for (const char* tabela : {"MCC_REGRA", "MCC_REGRA_BOQUETA"})
        EXPECT_EQ(Conta(QStringLiteral("select count(*) from %1 where COD_REGRA = %2").arg(QString::fromLatin1(tabela)).arg(codigo)), 0)
            << tabela;
}

}  // namespace
