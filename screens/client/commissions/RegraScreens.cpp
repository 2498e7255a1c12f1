// The rule and scheme screens on the stand-in with a demo database: the rule
// search's result grid, a demo rule on each of the five kind pages, the vehicle
// rule's cost-formula lines, the duplication dialog and a scheme's rules page.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <memory>

#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntRegra.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/UVariaveis.h"
#include "db/DemoData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Formats.h"
#include "platform/ui/DBControls.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/Skins.h"
#include "screens/ScreenRegistry.h"
#include "screens/client/commissions/AmbienteComissao.h"
#include "server/core/AppServer.h"
#include "server/core/OracleSqlSession.h"
#include "server/modules/TAplicacaoServer.h"
#include "server/modules/TdmVazozidizIzovezodazorServer.h"

namespace {

using screens::comissao::Ambiente;
using screens::comissao::ambiente;

// The code of the first demo rule with this description.
QString regra(const char* descricao)
{
    return ambiente().conexao->ExecutaSQLString(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where DES_REGRA = ") +
                                                QuotedStr(QString::fromUtf8(descricao)));
}

std::unique_ptr<TfrmMntRegra> telaRegra()
{
    Ambiente& a = ambiente();
    std::unique_ptr<TfrmMntRegra> tela(ui::createForm<TfrmMntRegra>(a.dm.get()));
    tela->show();
    QApplication::processEvents();
    return tela;
}

// A rule opened on its kind page, with the sub-page `aba` in front.
QImage paginaTipo(const char* descricao, int aba = 0)
{
    auto tela = telaRegra();
    tela->edtRegra->setText(regra(descricao));
    tela->btnProcurarClick();
    const int pagina = tela->pgcTipoRegra->currentIndex();
    if (tela->pgcSubTipo[pagina])
        tela->pgcSubTipo[pagina]->setCurrentIndex(aba);
    QApplication::processEvents();
    const QImage img = ui::grabWidget(tela.get());
    return img;
}

QImage resultado()
{
    auto tela = telaRegra();
    tela->ckbSomenteAtivas->setChecked(true);
    tela->ckbTodos->setChecked(true);
    tela->btnProcurarClick();
    QApplication::processEvents();
    const QImage img = ui::grabWidget(tela.get());
    return img;
}

QImage veiculos() { return paginaTipo("VEICULOS LUCRO POR VEICULO", 1); }
QImage veiculosParametros() { return paginaTipo("VEICULOS NOVOS POR QUANTIDADE", 0); }
QImage pecas() { return paginaTipo("PECAS FAIXAS A VISTA A PRAZO", 1); }
QImage pecasParametros() { return paginaTipo("PECAS FAIXAS A VISTA A PRAZO", 0); }
QImage oficina() { return paginaTipo("OFICINA CONSULTOR", 1); }
QImage oficinaParametros() { return paginaTipo("OFICINA CONSULTOR", 0); }
QImage boqueta() { return paginaTipo("BOQUETA", 0); }
QImage agendamento() { return paginaTipo("AGENDAMENTO POR CONTATO", 1); }

// A kind page while browsing, under the library's dark skin: its check lists
// and radio groups look disabled, every box and circle shows, the picker
// buttons read "...".
QImage paginaTipoGrafite(const char* descricao)
{
    ui::setSkinLibraryPath(QStringLiteral(ZELT_SKINS));
    const TResourceStream grafite(ExportHandle(), QStringLiteral("SKIN_GRAFITE"), QStringLiteral("DXSKINS"));
    dxSkinsUserSkinLoadFromStream(grafite.Bytes(), QStringLiteral("Grafite"));
    TdxSkinController pele(QStringLiteral("UserSkin"));
    pele.SetUseSkins(true);
    const QImage img = paginaTipo(descricao);
    pele.SetUseSkins(false);
    ui::setSkinLibraryPath(QString());
    return img;
}

QImage oficinaGrafite() { return paginaTipoGrafite("OFICINA CONSULTOR"); }
QImage pecasGrafite() { return paginaTipoGrafite("PECAS FAIXAS A VISTA A PRAZO"); }
QImage agendamentoGrafite() { return paginaTipoGrafite("AGENDAMENTO EFETIVO"); }

QImage formulaCusteio()
{
    Ambiente& a = ambiente();
    const QString codigo = a.conexao->ExecutaSQLString(QStringLiteral("select min(COD_REGRA) from MCC_REGRA_FORMULA_CUSTEIO"));
    auto tela = telaRegra();
    tela->edtRegra->setText(codigo);
    tela->btnProcurarClick();
    tela->pgcSubTipo[commissions::pgVeiculos]->setCurrentWidget(tela->tstFormulaCusteio);
    QApplication::processEvents();
    const QImage img = ui::grabWidget(tela.get());
    return img;
}

// "BOQ" typed in the list's description filter, the first rule it shows opened
// and its description typed over with a text the filter no longer matches:
// the rule stays current and in editing, every letter in it, nothing stored.
QImage filtroEdicao()
{
    auto tela = telaRegra();
    tela->ckbTodos->setChecked(true);
    tela->btnProcurarClick();
    ui::GridWidget* grade = tela->vwResultado->gridWidget();
    QLineEdit* celula = grade->filterEdit(QStringLiteral("DES_REGRA"));
    QTest::keyClicks(celula, QStringLiteral("BOQ"));
    QTest::keyClick(celula, Qt::Key_Return);
    QTableView* visao = grade->view();
    const QPoint ponto = visao->visualRect(visao->model()->index(0, 0)).center();
    QTest::mouseClick(visao->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(visao->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
    QTest::keyClick(tela->edtDescricao, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(tela->edtDescricao, QStringLiteral("XYZ SEM FILTRO"));
    QApplication::processEvents();
    const QImage img = ui::grabWidget(tela.get());
    tela->navManutencao->BtnClick(nbCancel);
    return img;
}

// The reconcile dialog as it opens, its picture taken, then closed with ✖.
// With a correction: "Corrigir" chosen and the text typed over the first
// "Valor Novo" it names (opened with F2) before the picture.
class CapturaConciliacao : public ui::QtDialogService {
public:
    QImage imagem;
    QString campoCorrigido;
    QString correcao;
    TReconcileAction reconcileError(ui::ReconcileRequest& pedido) override
    {
        QTimer::singleShot(0, [this] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                if (!campoCorrigido.isEmpty())
                    corrige(*d);
                imagem = ui::grabWidget(d);
                d->reject();
            }
        });
        return ui::QtDialogService::reconcileError(pedido);
    }

private:
    void corrige(QDialog& d)
    {
        for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("Corrigir"))
                b->click();
        auto* tabela = d.findChild<QTableWidget*>();
        for (int r = 0; tabela && r < tabela->rowCount(); ++r)
            if (tabela->item(r, 0)->text() == campoCorrigido) {
                tabela->setFocus();
                tabela->setCurrentCell(r, 1);
                QTest::keyClick(tabela, Qt::Key_F2);
                for (QLineEdit* e : tabela->viewport()->findChildren<QLineEdit*>())
                    if (e->isVisible()) {
                        e->selectAll();
                        QTest::keyClicks(e, correcao);
                    }
                break;
            }
        QApplication::processEvents();
    }
};

// "BOQUETA" with its description typed over while a colleague saved another
// description and payroll code: ✔ opens the reconcile dialog with every field
// by its label, the typed, the first read and the colleague's value.
QImage conciliacaoRegra(const QString& campoCorrigido, const QString& correcao)
{
    Ambiente& a = ambiente();
    const QString codigo = regra("BOQUETA");
    const QString linha = QStringLiteral(" where COD_REGRA = ") + codigo;
    const QString descricao = a.conexao->ExecutaSQLString(QStringLiteral("select DES_REGRA from MCC_REGRA") + linha);
    const QString verba = a.conexao->ExecutaSQLString(QStringLiteral("select VERBA from MCC_REGRA") + linha);
    auto tela = telaRegra();
    tela->edtRegra->setText(codigo);
    tela->btnProcurarClick();
    QTest::mouseClick(tela->edtDescricao, Qt::LeftButton);
    QTest::keyClick(tela->edtDescricao, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(tela->edtDescricao, QStringLiteral("BOQUETA BALCAO"));
    a.conexao->ExecutaDML(QStringLiteral("update MCC_REGRA set DES_REGRA = 'BOQUETA DO COLEGA', VERBA = '777'") + linha);
    CapturaConciliacao captura;
    captura.campoCorrigido = campoCorrigido;
    captura.correcao = correcao;
    ui::DialogService& anterior = ui::dialogs();
    ui::setDialogService(&captura);
    tela->navManutencao->BtnClick(nbPost);
    ui::setDialogService(&anterior);
    tela->navManutencao->BtnClick(nbCancel);
    a.conexao->ExecutaDML(QStringLiteral("update MCC_REGRA set DES_REGRA = %1, VERBA = %2")
                              .arg(QuotedStr(descricao), QuotedStr(verba)) +
                          linha);
    return captura.imagem;
}

QImage conciliacao()
{
    return conciliacaoRegra({}, {});
}

// The same dialog with "Corrigir" chosen and the description typed over in
// its "Valor Novo".
QImage conciliacaoCorrigir()
{
    return conciliacaoRegra(QStringLiteral("Descrição"), QStringLiteral("BOQUETA CORRIGIDA"));
}

// The dialog as it is shown, its picture taken while it is open.
class CapturaDialogo : public ui::QtDialogService {
public:
    QImage imagem;
    TModalResult showModal(QDialog* form) override
    {
        form->show();
        QApplication::processEvents();
        imagem = ui::grabWidget(form);
        return mrCancel;
    }
};

QImage duplicacao()
{
    auto tela = telaRegra();
    tela->edtRegra->setText(regra("PECAS D'OFICINA"));
    tela->btnProcurarClick();
    tela->edtDescricaoDuplica->setText(QStringLiteral("PECAS D'OFICINA - FILIAL"));
    CapturaDialogo captura;
    ui::DialogService& anterior = ui::dialogs();
    ui::setDialogService(&captura);
    tela->btnDuplicarClick();
    ui::setDialogService(&anterior);
    return captura.imagem;
}

QImage formulaRegras()
{
    Ambiente& a = ambiente();
    std::unique_ptr<TfrmMntFormulaComissao> tela(ui::createForm<TfrmMntFormulaComissao>(a.dm.get()));
    tela->show();
    tela->edtFormulaCon->setText(QStringLiteral("1.1.") +
                                 a.conexao->ExecutaSQLString(QStringLiteral("select min(COD_COMISSAO) from MCC_COMISSAO "
                                                                            "where EMPRESA = 1 and REVENDA = 1")));
    tela->btnProcurarClick();
    tela->pgcFormula->setCurrentWidget(tela->tstRegras);
    QApplication::processEvents();
    const QImage img = ui::grabWidget(tela.get());
    return img;
}

// Messages answered "OK" as they come.
class MensagensOk : public ui::QtDialogService {
public:
    TModalResult messageDlg(const ui::MessageRequest&) override { return mrOk; }
};

// The code of scheme 1.1's first scheme with rules: a key in use.
QString codigoEmUso(Ambiente& a)
{
    return a.conexao->ExecutaSQLString(
        QStringLiteral("select min(COD_COMISSAO) from MCC_COMISSAO_REGRA where EMPRESA = 1 and REVENDA = 1"));
}

// A new scheme of dealership 1.1 begun as a user does: ✚, then company and
// dealership typed and left by Tab.
void iniciaFormulaNova(TfrmMntFormulaComissao& tela)
{
    tela.navManutencao->BtnClick(nbInsert);
    for (TDBEditSelRegistro* chave : {tela.edtEmpresa, tela.edtRevenda}) {
        QTest::mouseClick(chave->edit(), Qt::LeftButton);
        QTest::keyClicks(chave->edit(), QStringLiteral("1"));
        QTest::keyClick(chave->edit(), Qt::Key_Tab);
    }
}

// The code typed over whatever the field holds.
void digitaCodigo(TfrmMntFormulaComissao& tela, const QString& codigo)
{
    QTest::mouseClick(tela.edtCodigo, Qt::LeftButton);
    QTest::keyClick(tela.edtCodigo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(tela.edtCodigo, codigo);
}

// A new scheme on the scheme screen, `digita` typed into it with every
// message answered OK, then its rules page drawn and the scheme cancelled.
QImage formulaNovaRecusada(const std::function<void(TfrmMntFormulaComissao&, Ambiente&)>& digita)
{
    Ambiente& a = ambiente();
    std::unique_ptr<TfrmMntFormulaComissao> tela(ui::createForm<TfrmMntFormulaComissao>(a.dm.get()));
    tela->show();
    MensagensOk ok;
    ui::DialogService& anterior = ui::dialogs();
    ui::setDialogService(&ok);
    iniciaFormulaNova(*tela);
    digita(*tela, a);
    tela->pgcFormula->setCurrentWidget(tela->tstRegras);
    QApplication::processEvents();
    const QImage img = ui::grabWidget(tela.get());
    tela->navManutencao->BtnClick(nbCancel);
    ui::setDialogService(&anterior);
    return img;
}

// A new scheme given the key in use (refused when typed): its rules page
// shows nothing of the other scheme and its buttons are disabled.
QImage formulaNovaCodigoEmUso()
{
    return formulaNovaRecusada([](TfrmMntFormulaComissao& tela, Ambiente& a) {
        digitaCodigo(tela, codigoEmUso(a));
        QTest::keyClick(tela.edtCodigo, Qt::Key_Tab);
    });
}

// The same key typed last, its edit never left, and ✔ pressed at once with
// the description and salespeople filled: the save refuses the key (the
// message answered), the scheme stays new as typed, its rules page empty.
QImage formulaNovaCodigoEmUsoGravada()
{
    return formulaNovaRecusada([](TfrmMntFormulaComissao& tela, Ambiente& a) {
        QTest::mouseClick(tela.edtDescricao, Qt::LeftButton);
        QTest::keyClicks(tela.edtDescricao, QStringLiteral("NOVA FORMULA"));
        a.dm->cdsComissao.FieldByName(QStringLiteral("VENDEDOR")).SetAsString(QStringLiteral("10"));
        digitaCodigo(tela, codigoEmUso(a));
        QTest::mouseClick(tela.navManutencao->Button(nbPost), Qt::LeftButton);
    });
}

const screens::Registration registered[] = {
    {"regras-resultado", resultado},
    {"regras-veiculos", veiculos},
    {"regras-veiculos-parametros", veiculosParametros},
    {"regras-pecas", pecas},
    {"regras-pecas-parametros", pecasParametros},
    {"regras-oficina", oficina},
    {"regras-oficina-parametros", oficinaParametros},
    {"regras-oficina-grafite", oficinaGrafite},
    {"regras-pecas-grafite", pecasGrafite},
    {"regras-agendamento-grafite", agendamentoGrafite},
    {"regras-boqueta", boqueta},
    {"regras-agendamento", agendamento},
    {"regras-formula-custeio", formulaCusteio},
    {"regras-duplicacao", duplicacao},
    {"regras-filtro-edicao", filtroEdicao},
    {"regras-conciliacao", conciliacao},
    {"regras-conciliacao-corrigir", conciliacaoCorrigir},
    {"formulas-regras", formulaRegras},
    {"formulas-nova-codigo-em-uso", formulaNovaCodigoEmUso},
    {"formulas-nova-codigo-em-uso-gravada", formulaNovaCodigoEmUsoGravada},
};

}  // namespace
