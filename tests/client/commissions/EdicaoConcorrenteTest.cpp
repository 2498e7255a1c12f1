// Two bookkeepers on one stand-in, each with the rule screen of their own
// session on the same rule: a save of a field the other changed meanwhile is
// reported through the reconcile dialog and stores nothing; saves of different
// fields are both kept.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "client/commissions/MntRegra.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Forms.h"
#include "tests/client/commissions/SeletorComissaoFixture.h"

namespace {

using namespace commissions;

const QString kAlteradoPorOutro = QStringLiteral("Registro não encontrado ou alterado por outro usuário.");

class RegraConcorrente : public comissao::Comissao {
protected:
    comissao::Globais globais{cliente};
    comissao::Cliente outro{servidor->port()};
    TfrmMntRegra* primeira = nullptr;
    TfrmMntRegra* segunda = nullptr;
    int regra = 0;

    void SetUp() override
    {
        regra = Conta(QStringLiteral("select min(COD_REGRA) from MCC_REGRA where DES_REGRA = 'VEICULOS PERCENTUAL FIXO'"));
        primeira = ui::createForm<TfrmMntRegra>(&dm);
        segunda = ui::createForm<TfrmMntRegra>(outro.dm.get());
        for (TfrmMntRegra* tela : {primeira, segunda}) {
            tela->show();
            tela->btnLimparClick();
            tela->edtRegra->setText(QString::number(regra));
            tela->btnProcurarClick();
        }
    }
    void TearDown() override
    {
        delete primeira;
        delete segunda;
    }

    // Edits one field of the shown rule on `tela` and presses post.
    static void Grava(TfrmMntRegra* tela, TdmVazozidizIzovezodazor& modulo, const char* campo, const QString& valor)
    {
        tela->navManutencao->BtnClick(nbEdit);
        modulo.cdsRegra.FieldByName(QString::fromLatin1(campo)).SetAsString(valor);
        tela->navManutencao->BtnClick(nbPost);
    }
    QString Gravado(const char* campo)
    {
        return conexao.ExecutaSQLString(
            QStringLiteral("select %1 from MCC_REGRA where COD_REGRA = %2").arg(QLatin1String(campo)).arg(regra));
    }
};

TEST_F(RegraConcorrente, OMesmoCampoEhRecusadoAoSegundo)
{
    ASSERT_GT(regra, 0);
    Grava(primeira, dm, "DES_REGRA", QStringLiteral("REGRA U1"));
    EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);

    dialogos.expectReconcile(raSkip);
    Grava(segunda, *outro.dm, "DES_REGRA", QStringLiteral("REGRA U2"));
    ASSERT_FALSE(dialogos.asked().isEmpty());
    EXPECT_EQ(dialogos.asked().last().text, kAlteradoPorOutro);
    EXPECT_EQ(outro.dm->cdsRegra.State(), dsEdit);  // the second user's text is still there to decide on
    EXPECT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA U1"));
    EXPECT_EQ(dm.cdsRegra.FieldByName(QStringLiteral("DES_REGRA")).AsString(), QStringLiteral("REGRA U1"));
}

TEST_F(RegraConcorrente, CamposDiferentesSaoGravadosPelosDois)
{
    ASSERT_GT(regra, 0);
    ASSERT_EQ(Gravado("ATIVA"), QStringLiteral("S"));
    Grava(primeira, dm, "DES_REGRA", QStringLiteral("REGRA U1"));
    Grava(segunda, *outro.dm, "ATIVA", QStringLiteral("N"));
    EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(outro.dm->cdsRegra.State(), dsBrowse);
    EXPECT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA U1"));
    EXPECT_EQ(Gravado("ATIVA"), QStringLiteral("N"));
}

// The reconcile dialog as the program shows it, the rest of the dialogs
// scripted: what the real dialog held, read while it was open, and the
// choice made there by clicks.
class ConciliacaoNaTela : public ui::DialogService {
public:
    explicit ConciliacaoNaTela(ui::DialogService& roteiro) : roteiro_(roteiro) { ui::setDialogService(this); }
    ~ConciliacaoNaTela() override { ui::setDialogService(&roteiro_); }

    QString acao = QStringLiteral("Atualizar");  // the radio button clicked before OK
    // Field, then "Valor Novo|Valor Antigo|Valor Atual" as shown.
    QMap<QString, QString> valores;
    QStringList colunasCortadas;
    QString falha;  // what was missing in the dialog (it is then rejected)

    TModalResult messageDlg(const ui::MessageRequest& r) override { return roteiro_.messageDlg(r); }
    bool inputQuery(const QString& c, const QString& p, QString& v) override { return roteiro_.inputQuery(c, p, v); }
    bool fileDialog(const ui::FileDialogRequest& r, QString& f) override { return roteiro_.fileDialog(r, f); }
    bool colorDialog(QColor& c) override { return roteiro_.colorDialog(c); }
    TModalResult showModal(QDialog* form) override { return roteiro_.showModal(form); }
    TReconcileAction reconcileError(const ui::ReconcileRequest& r) override
    {
        // No assertion inside the dialog's loop: a failure there is noted and
        // the dialog closed, so the test goes on and reports it.
        QTimer::singleShot(0, [this] { responde(); });
        return qt_.reconcileError(r);
    }

private:
    void responde()
    {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg) {
            falha = QStringLiteral("no dialog");
            return;
        }
        auto* tabela = dlg->findChild<QTableWidget*>();
        QRadioButton* escolha = nullptr;
        for (QRadioButton* b : dlg->findChildren<QRadioButton*>())
            if (b->text() == acao)
                escolha = b;
        QPushButton* ok = nullptr;
        if (auto* botoes = dlg->findChild<QDialogButtonBox*>())
            for (QAbstractButton* b : botoes->buttons())
                if (botoes->buttonRole(b) == QDialogButtonBox::AcceptRole)
                    ok = qobject_cast<QPushButton*>(b);
        if (!tabela || !escolha || !ok) {
            falha = QStringLiteral("table, choice or OK missing");
            dlg->reject();
            return;
        }
        for (int r = 0; r < tabela->rowCount(); ++r)
            valores.insert(tabela->item(r, 0)->text(),
                           tabela->item(r, 1)->text() + u'|' + tabela->item(r, 2)->text() + u'|' + tabela->item(r, 3)->text());
        for (int c = 0; c < tabela->columnCount(); ++c) {
            int precisa = tabela->horizontalHeader()->fontMetrics().horizontalAdvance(tabela->horizontalHeaderItem(c)->text());
            for (int r = 0; r < tabela->rowCount(); ++r)
                precisa = std::max(precisa, tabela->fontMetrics().horizontalAdvance(tabela->item(r, c)->text()));
            if (tabela->columnWidth(c) < precisa || tabela->columnViewportPosition(c) + precisa > tabela->viewport()->width())
                colunasCortadas << tabela->horizontalHeaderItem(c)->text();
        }
        QTest::mouseClick(escolha, Qt::LeftButton, {}, QPoint(6, escolha->height() / 2));
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    ui::DialogService& roteiro_;
    ui::QtDialogService qt_;
};

// The second user saves the description the first one changed: the dialog
// shows the colleague's value as the current one, whole; "Atualizar" puts the
// row as stored now on the screen, out of editing; typed over and saved, it
// is stored over the colleague's value with no second refusal.
TEST_F(RegraConcorrente, AtualizarMostraOValorDoColega)
{
    ASSERT_GT(regra, 0);
    const QString original = Gravado("DES_REGRA");
    Grava(primeira, dm, "DES_REGRA", QStringLiteral("REGRA DO COLEGA"));
    ASSERT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA DO COLEGA"));

    QApplication::setActiveWindow(segunda);
    TDBEdit* descricao = segunda->edtDescricao;
    QTest::mouseClick(descricao, Qt::LeftButton);
    QTest::keyClick(descricao, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(descricao, QStringLiteral("regra minha"));
    TClientDataSet& ds = outro.dm->cdsRegra;
    ASSERT_EQ(ds.State(), dsEdit);
    {
        ConciliacaoNaTela conciliacao(dialogos);
        QTest::mouseClick(segunda->navManutencao->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(conciliacao.falha, QString());
        EXPECT_EQ(conciliacao.valores.value(QStringLiteral("DES_REGRA")),
                  QStringLiteral("REGRA MINHA|") + original + QStringLiteral("|REGRA DO COLEGA"));
        EXPECT_TRUE(conciliacao.colunasCortadas.isEmpty()) << conciliacao.colunasCortadas.join(u',').toStdString();
    }
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(descricao->text(), QStringLiteral("REGRA DO COLEGA"));
    EXPECT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA DO COLEGA"));

    QTest::mouseClick(descricao, Qt::LeftButton);
    QTest::keyClick(descricao, Qt::Key_End);
    QTest::keyClicks(descricao, QStringLiteral(" revista"));
    ASSERT_EQ(ds.State(), dsEdit);
    QTest::mouseClick(segunda->navManutencao->Button(nbPost), Qt::LeftButton);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(Gravado("DES_REGRA"), QStringLiteral("REGRA DO COLEGA REVISTA"));
}

}  // namespace
