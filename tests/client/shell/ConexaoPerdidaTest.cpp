// The application server lost under the set-up screens opened from the main
// window, every module on the one connection the program opens: the loss is
// told once per thing the user does. A delete confirmed as the server goes
// says that the record was not deleted and nothing after it (the screen
// reads none of its parts again on the dead connection), the record stays,
// and closing the program says nothing more; a save or a search made after
// it is told in one box each, and a cancel of the typing says nothing.
// And a change a colleague's save made the reconcile dialog refuse, left in
// editing ("Ignorar" or the dialog closed) and then cancelled, leaves the
// screen on that record, never on the first one of the list, however the
// list is laid out (sorted by another column, grouped with its groups open
// or closed, filtered by its filter row).
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "client/commissions/MntFerias.h"
#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntPeriodo.h"
#include "client/commissions/MntRegra.h"
#include "client/components/MntPadraoAvaCxGrid.h"
#include "client/utils/uFormularios.h"
#include "client/components/MntPadrao.h"
#include "client/components/cxDBGridPanelVKR.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridModel.h"
#include "tests/client/commissions/ConciliacaoNaTela.h"
#include "tests/client/shell/AntesDaResposta.h"
#include "tests/client/shell/DatasCadastroFixture.h"

namespace {

const QString kNaoExcluido = QStringLiteral("O registro não foi excluído.");
const QString kPerdida = QStringLiteral("A conexão com o servidor de aplicação");

// A screen of the toolbar, its key field and how its delete is asked.
struct Tela {
    const char* botao;
    const char* chave;
    const char* pergunta;
    TModalResult sim;
};

const Tela kTelas[] = {
    {"btnRegras", "COD_REGRA", "Excluir este registro?", mrYes},
    {"btnFormulas", "COD_COMISSAO", "Excluir este registro?", mrYes},
    {"btnFerias", "USUARIO", "Excluir registro?", mrOk},
    {"btnPeriodo", "COD_PERIODO", "Excluir este registro?", mrYes},
};

// The main window with the commission module on the connection the program
// opened; at the end the screens go first, then the module, as the program
// ends.
class TelasDoPrograma : public shelltest::DatasCadastro {
protected:
    ~TelasDoPrograma() override
    {
        if (menu)
            for (QMdiSubWindow* sw : menu->mdiArea()->subWindowList())
                delete sw;
        if (dmVazozidizIzovezodazor == comissoes.get())
            dmVazozidizIzovezodazor = nullptr;
        comissoes.reset();
    }
    // The main window logged in, the commission module on the connection the
    // program opened (as the program runs it), and the screen of `botao`
    // with every record searched, on its last one.
    QWidget* abreNoUltimo(TfrmMenu& m, const char* botao)
    {
        if (!comissoes) {
            comissoes = std::make_unique<TdmVazozidizIzovezodazor>(dmConexao, Aplicacao);
            dmVazozidizIzovezodazor = comissoes.get();
        }
        QApplication::setActiveWindow(&m);
        QTest::mouseClick(m.findChild<QToolButton*>(QString::fromLatin1(botao)), Qt::LeftButton);
        QWidget* tela = m.tela(botao);
        if (!tela)
            return nullptr;
        if (auto* todos = tela->findChild<QCheckBox*>(QStringLiteral("ckbTodos"))) {
            todos->setChecked(true);
            QTest::mouseClick(tela->findChild<QPushButton*>(QStringLiteral("btnProcurar")), Qt::LeftButton);
        }
        dataSet(tela).Last();
        QCoreApplication::processEvents();
        return tela;
    }
    static TClientDataSet& dataSet(QWidget* tela)
    {
        if (auto* grade = qobject_cast<TfrmMntPadraoAvaCxGrid*>(tela))
            return *grade->dtsCadastro->DataSet();
        return *qobject_cast<TfrmMntPadrao*>(tela)->dtsCadastro->DataSet();
    }
    static ui::GridWidget* lista(QWidget* tela)
    {
        if (auto* grade = qobject_cast<TfrmMntPadraoAvaCxGrid*>(tela))
            return grade->vwResultado->gridWidget();
        return qobject_cast<TfrmMntPadrao*>(tela)->cxGrdMntPadrao;
    }
    static TDBNavigator* navegador(QWidget* tela)
    {
        if (auto* nav = tela->findChild<TDBNavigator*>(QStringLiteral("navManutencao")))
            return nav;
        return tela->findChild<TDBNavigator*>(QStringLiteral("navCadastro"));
    }
    // The messages shown since `desde`.
    QStringList mostradas(qsizetype desde) const
    {
        QStringList textos;
        for (qsizetype i = desde; i < dialogos.asked().size(); ++i)
            textos << dialogos.asked()[i].text;
        return textos;
    }
};

class ConexaoPerdida : public TelasDoPrograma, public ::testing::WithParamInterface<Tela> {};

TEST_P(ConexaoPerdida, ADeleteAsTheServerGoesIsToldOnceAndClosingSaysNothing)
{
    const Tela& c = GetParam();
    TfrmMenu& m = abre();
    QWidget* tela = abreNoUltimo(m, c.botao);
    ASSERT_NE(tela, nullptr);
    TClientDataSet& ds = dataSet(tela);
    const QVariant chave = ds.FieldByName(QString::fromLatin1(c.chave)).AsVariant();
    const int registros = ds.RecordCount();
    const qsizetype antes = dialogos.asked().size();
    {
        shelltest::AntesDaResposta perde(dialogos, QString::fromLatin1(c.pergunta), [this] { servidor->stop(); });
        dialogos.expectMessage(QString::fromLatin1(c.pergunta), c.sim);
        dialogos.expectMessage(kNaoExcluido, mrOk);
        QTest::mouseClick(navegador(tela)->Button(nbDelete), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    const QStringList textos = mostradas(antes);
    ASSERT_EQ(textos.size(), 2) << textos.join(u'\n').toStdString();
    EXPECT_TRUE(textos[1].startsWith(kNaoExcluido + u'\n' + kPerdida)) << textos[1].toStdString();
    EXPECT_EQ(textos[1].count(kPerdida), 1) << textos[1].toStdString();
    EXPECT_EQ(dialogos.asked().last().type, mtError);
    // Nothing looks deleted: the record is still there, current, with nothing to send.
    EXPECT_EQ(ds.RecordCount(), registros);
    EXPECT_EQ(ds.FieldByName(QString::fromLatin1(c.chave)).AsVariant(), chave);
    EXPECT_EQ(ds.ChangeCount(), 0);

    EXPECT_NO_THROW({
        QTest::mouseClick(m.btnFechar, Qt::LeftButton);
        liberaFechadas();
    });
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(mostradas(antes).size(), 2) << mostradas(antes).join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Telas, ConexaoPerdida, ::testing::ValuesIn(kTelas),
                         [](const auto& info) { return std::string(info.param.botao); });

// The connection lost at a delete on rule `regra` (one whose page holds all
// its save needs, so the save goes as far as the server); the screen then
// on that rule's record page.
class PerdaEDepois : public TelasDoPrograma {
protected:
    TfrmMntRegra* perdeNaExclusao()
    {
        const int regra = conexao.ExecutaSQLInteger(
            QStringLiteral("select min(COD_REGRA) from MCC_REGRA where DES_REGRA = 'OFICINA CONSULTOR'"));
        auto* tela = qobject_cast<TfrmMntRegra*>(abreNoUltimo(abre(), "btnRegras"));
        if (!tela || !tela->dtsCadastro->DataSet()->Locate(QStringLiteral("COD_REGRA"), regra))
            return nullptr;
        QCoreApplication::processEvents();
        shelltest::AntesDaResposta perde(dialogos, QStringLiteral("Excluir"), [this] { servidor->stop(); });
        dialogos.expectMessage(QStringLiteral("Excluir este registro?"), mrYes);
        dialogos.expectMessage(kNaoExcluido, mrOk);
        QTest::mouseClick(tela->navManutencao->Button(nbDelete), Qt::LeftButton);
        return tela;
    }
};

// A save typed after the loss is told in one box, and the typed text stays
// in editing, unsaved.
TEST_F(PerdaEDepois, ASaveAfterTheLossIsToldOnce)
{
    TfrmMntRegra* tela = perdeNaExclusao();
    ASSERT_NE(tela, nullptr);
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    TClientDataSet& ds = *tela->dtsCadastro->DataSet();
    QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
    QTest::keyClick(tela->edtDescricao, Qt::Key_End);
    QTest::keyClicks(tela->edtDescricao, QStringLiteral(" NOVA"));
    ASSERT_EQ(ds.State(), dsEdit);
    const QString digitado = tela->edtDescricao->text();
    const qsizetype antes = dialogos.asked().size();
    dialogos.expectMessage(QStringLiteral("Nada foi gravado"), mrOk);
    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(mostradas(antes).size(), 1) << mostradas(antes).join(u'\n').toStdString();
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(tela->edtDescricao->text(), digitado);
}

// Cancelling that unsaved text after the loss drops it without a word: the
// record shows what it held before the typing, and nothing is asked of the
// server that is gone.
TEST_F(PerdaEDepois, ACancelAfterTheFailedSaveDropsTheTypingWithoutAWord)
{
    TfrmMntRegra* tela = perdeNaExclusao();
    ASSERT_NE(tela, nullptr);
    tela->pgePrincipal->setCurrentWidget(tela->tabManutencao);
    TClientDataSet& ds = *tela->dtsCadastro->DataSet();
    const QString gravado = tela->edtDescricao->text();
    QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
    QTest::keyClick(tela->edtDescricao, Qt::Key_End);
    QTest::keyClicks(tela->edtDescricao, QStringLiteral(" NOVA"));
    dialogos.expectMessage(QStringLiteral("Nada foi gravado"), mrOk);
    QTest::mouseClick(tela->navManutencao->Button(nbPost), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(ds.State(), dsEdit);
    const qsizetype antes = dialogos.asked().size();
    QTest::mouseClick(tela->navManutencao->Button(nbCancel), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(mostradas(antes), QStringList());
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(tela->edtDescricao->text(), gravado);
}

// A search after the loss is told in one box.
TEST_F(PerdaEDepois, ASearchAfterTheLossIsToldOnce)
{
    TfrmMntRegra* tela = perdeNaExclusao();
    ASSERT_NE(tela, nullptr);
    const qsizetype antes = dialogos.asked().size();
    dialogos.expectMessage(kPerdida, mrOk);
    QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(mostradas(antes).size(), 1) << mostradas(antes).join(u'\n').toStdString();
}

// The colleague, on another connection, saves the record the user is on (the
// last of the list's dataset) while the user types over it; the user's save
// brings the reconcile dialog, left with "Ignorar" or closed (✖); the
// navigator's ✖, or Esc in the field, then drops the typed change and the
// screen stays on that record.
struct Cancelamento {
    const char* nome;
    const char* botao;
    const char* chave;
    const char* colega;  // the colleague's save, %1 the key
    void (*digita)(QWidget* tela);
    // The list's columns laid out: one to sort by, one to group by, and one
    // whose filter row gets `filtro` of the record's text in it.
    const char* ordena;
    const char* agrupa;
    const char* filtra;
    QString (*filtro)(const QString& texto);
};

void digitaFim(QWidget* w, TDBDatePicker* fim)
{
    Q_UNUSED(w);
    TMaskEdit* edit = fim->Edit();
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, QStringLiteral("31122030"));
}

// A date's year as the filter row takes it ("/2026"): the record and the
// others of its year pass.
QString anoDaData(const QString& texto)
{
    return texto.right(5);
}

QString oMesmo(const QString& texto)
{
    return texto;
}

const Cancelamento kCancelamentos[] = {
    {"Periodos", "btnPeriodo", "COD_PERIODO", "update MCC_PERIODO set DTA_FIM = DTA_FIM + 1 where COD_PERIODO = %1",
     [](QWidget* tela) { digitaFim(tela, qobject_cast<TfrmMntPeriodo*>(tela)->edtFim); }, "DTA_FIM", "DTA_INICIO",
     "DTA_INICIO", anoDaData},
    {"Formulas", "btnFormulas", "COD_COMISSAO",
     "update MCC_COMISSAO set DES_COMISSAO = 'DO COLEGA' where COD_COMISSAO = %1",
     [](QWidget* tela) {
         auto* formulas = qobject_cast<TfrmMntFormulaComissao*>(tela);
         formulas->pgePrincipal->setCurrentWidget(formulas->tabManutencao);
         QTest::mouseClick(formulas->edtDescricao, Qt::LeftButton);
         QTest::keyClick(formulas->edtDescricao, Qt::Key_End);
         QTest::keyClicks(formulas->edtDescricao, QStringLiteral(" MINHA"));
     },
     "DES_COMISSAO", "REVENDA", "REVENDA", oMesmo},
    {"Ferias", "btnFerias", "DTA_FERIAS_INI",
     "update MCC_FERIAS set DTA_FERIAS_FIM = DTA_FERIAS_FIM + 1 where DTA_FERIAS_INI = %1",
     [](QWidget* tela) {
         auto* ferias = qobject_cast<TfrmMntFerias*>(tela);
         ferias->pgePrincipal->setCurrentWidget(ferias->tabManutencao);
         digitaFim(tela, ferias->edtFim);
     },
     "DTA_FERIAS_FIM", "USUARIO", "DTA_FERIAS_INI", anoDaData},
};

// How the list is laid out when the record is typed over: as the screen
// designs it, sorted (descending where the list keeps that) by another
// column than the key, grouped with the groups open or closed, or filtered
// by its filter row. A list that keeps its layout gets it saved as the
// user's and opened again.
enum class Arranjo { Desenho, Ordenada, AgrupadaAberta, AgrupadaFechada, Filtrada };

// One way through: the screen, its list's layout, the action in the
// reconcile dialog, and the cancel by the navigator's ✖ or by Esc in the
// field typed over.
struct CasoCancelamento {
    const Cancelamento* tela;
    Arranjo arranjo;
    const char* acao;
    bool porEsc;
};

std::string nomeDoCaso(const CasoCancelamento& caso);

void PrintTo(const CasoCancelamento& caso, std::ostream* os)
{
    *os << nomeDoCaso(caso);
}

class CancelaAposConciliar : public TelasDoPrograma, public ::testing::WithParamInterface<CasoCancelamento> {
protected:
    // The screen searched, its list laid out as `arranjo` says, on the last
    // record of its dataset.
    QWidget* abreArranjada(TfrmMenu& m, const Cancelamento& c, Arranjo arranjo)
    {
        QWidget* tela = abreNoUltimo(m, c.botao);
        if (!tela || arranjo == Arranjo::Desenho)
            return tela;
        ui::GridWidget& grade = *lista(tela);
        ui::GridModel& modelo = *grade.model();
        ui::GridLevel* nivel = grade.root();
        const QString ordena = QString::fromLatin1(c.ordena), agrupa = QString::fromLatin1(c.agrupa);
        switch (arranjo) {
        case Arranjo::Ordenada:
            modelo.clickSort(nivel, ordena, false);
            if (qobject_cast<TfrmMntPadraoAvaCxGrid*>(tela))
                modelo.clickSort(nivel, ordena, false);
            break;
        case Arranjo::AgrupadaAberta:
        case Arranjo::AgrupadaFechada:
            modelo.groupBy(nivel, agrupa);
            break;
        case Arranjo::Filtrada: {
            const QString texto = c.filtro(dataSet(tela).FieldByName(QString::fromLatin1(c.filtra)).DisplayText());
            QLineEdit* celula = grade.filterEdit(QString::fromLatin1(c.filtra));
            if (!celula)
                return nullptr;
            QTest::mouseClick(celula, Qt::LeftButton);
            QTest::keyClicks(celula, texto);
            break;
        }
        case Arranjo::Desenho:
            break;
        }
        QCoreApplication::processEvents();
        if (auto* base = qobject_cast<TfrmMntPadraoAvaCxGrid*>(tela)) {
            QTest::mouseClick(base->pnlResultado->btnSalvar, Qt::LeftButton);
            tela->close();
            liberaFechadas();
            tela = abreNoUltimo(m, c.botao);
            if (!tela)
                return nullptr;
        }
        // A layout saved grouped opens with its groups closed.
        if (arranjo == Arranjo::AgrupadaAberta)
            lista(tela)->model()->expandAll(true, false);
        else if (arranjo == Arranjo::AgrupadaFechada)
            lista(tela)->model()->collapseAll(true, false);
        dataSet(tela).Last();
        QCoreApplication::processEvents();
        return tela;
    }
    // The key of the record the list's current row shows, as the list shows
    // it; empty on no row or a group's row.
    static QString chaveNaLista(QWidget* tela, const char* chave)
    {
        ui::GridWidget* grade = lista(tela);
        const int linha = grade->currentSourceRow();
        const int coluna = grade->root()->columnIndex(QString::fromLatin1(chave));
        return linha < 0 || coluna < 0 ? QString() : grade->root()->displayText(linha, grade->root()->columns[coluna]);
    }
};

TEST_P(CancelaAposConciliar, TheCancelStaysOnTheRecord)
{
    const Cancelamento& c = *GetParam().tela;
    TfrmMenu& m = abre();
    QWidget* tela = abreArranjada(m, c, GetParam().arranjo);
    ASSERT_NE(tela, nullptr);
    TClientDataSet& ds = dataSet(tela);
    // The layout is the list's as the record is typed over.
    const ui::GridLevel& nivel = *lista(tela)->root();
    const Arranjo arranjo = GetParam().arranjo;
    ASSERT_EQ(nivel.sort.isEmpty(), arranjo != Arranjo::Ordenada);
    ASSERT_EQ(nivel.groupBy.isEmpty(), arranjo != Arranjo::AgrupadaAberta && arranjo != Arranjo::AgrupadaFechada);
    ASSERT_EQ(nivel.columnFilters.isEmpty(), arranjo != Arranjo::Filtrada);
    ASSERT_GE(ds.RecordCount(), 2);
    const int chave = ds.FieldByName(QString::fromLatin1(c.chave)).AsInteger();
    ds.First();
    ASSERT_NE(ds.FieldByName(QString::fromLatin1(c.chave)).AsInteger(), chave);
    ds.Last();
    QCoreApplication::processEvents();
    // What the list shows as current: that record, or no record while its
    // group is closed.
    const QString naLista = chaveNaLista(tela, c.chave);
    if (arranjo != Arranjo::AgrupadaFechada) {
        ASSERT_EQ(naLista, ds.FieldByName(QString::fromLatin1(c.chave)).DisplayText());
    }
    c.digita(tela);
    ASSERT_EQ(ds.State(), dsEdit);
    QWidget* digitado = QApplication::focusWidget();
    Sql(QString::fromLatin1(c.colega).arg(chave));
    {
        comissao::ConciliacaoNaTela conciliacao(dialogos);
        conciliacao.acao = QString::fromUtf8(GetParam().acao);
        QTest::mouseClick(navegador(tela)->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(conciliacao.falha, QString());
        EXPECT_EQ(conciliacao.vistos.size(), 1);
    }
    ASSERT_EQ(ds.State(), dsEdit);
    if (GetParam().porEsc) {
        ASSERT_NE(digitado, nullptr);
        digitado->setFocus();
        QTest::keyClick(digitado, Qt::Key_Escape);
    } else {
        QTest::mouseClick(navegador(tela)->Button(nbCancel), Qt::LeftButton);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.FieldByName(QString::fromLatin1(c.chave)).AsInteger(), chave);
    EXPECT_EQ(chaveNaLista(tela, c.chave), naLista);
    EXPECT_EQ(dialogos.pending(), 0);
}

std::vector<CasoCancelamento> casosCancelamento()
{
    std::vector<CasoCancelamento> casos;
    for (const Cancelamento& c : kCancelamentos)
        for (Arranjo arranjo : {Arranjo::Desenho, Arranjo::Ordenada, Arranjo::AgrupadaAberta, Arranjo::AgrupadaFechada,
                                Arranjo::Filtrada})
            for (const char* acao : {"Ignorar", "✖"})
                for (bool porEsc : {false, true})
                    casos.push_back({&c, arranjo, acao, porEsc});
    return casos;
}

std::string nomeDoCaso(const CasoCancelamento& caso)
{
    static const char* const kArranjos[] = {"", "Ordenada", "AgrupadaAberta", "AgrupadaFechada", "Filtrada"};
    return std::string(caso.tela->nome) + kArranjos[int(caso.arranjo)] +
           (caso.acao == std::string("✖") ? "Fechado" : "Ignorar") + (caso.porEsc ? "Esc" : "Navegador");
}

INSTANTIATE_TEST_SUITE_P(Telas, CancelaAposConciliar, ::testing::ValuesIn(casosCancelamento()),
                         [](const auto& info) { return nomeDoCaso(info.param); });

}  // namespace
