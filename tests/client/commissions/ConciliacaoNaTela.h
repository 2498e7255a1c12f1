#pragma once
// The reconcile dialog as the program shows it, driven by clicks and keys
// while it is open, the rest of the dialogs going to the test's script.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "platform/ui/Dialogs.h"

#include <functional>
#include <utility>

namespace comissao {

// The reconcile dialog as the program shows it, the rest of the dialogs
// scripted: what the real dialog held, read while it was open, and the
// choice made there by clicks.
class ConciliacaoNaTela : public ui::DialogService {
public:
    explicit ConciliacaoNaTela(ui::DialogService& roteiro) : roteiro_(roteiro) { ui::setDialogService(this); }
    ~ConciliacaoNaTela() override { ui::setDialogService(&roteiro_); }

    // The radio button clicked before OK; "✖": the dialog closed without OK.
    QString acao = QStringLiteral("Atualizar");
    // The action taken in the dialog of this number (from 0) instead of `acao`.
    QMap<int, QString> acaoNoDialogo;
    QString titulo;
    QString mensagem;
    // Field, then "Valor Novo|Valor Antigo|Valor Atual" as shown.
    QMap<QString, QString> valores;
    QStringList colunasCortadas;
    QString falha;  // what was missing in the dialog (it is then rejected)
    // Under "Corrigir": the field (as the dialog names it) and the text typed
    // over its "Valor Novo", the cell opened for editing by `abreCelula`.
    QList<QPair<QString, QString>> correcoes;
    enum class AbreCelula { F2, DuploClique, Digitando } abreCelula = AbreCelula::F2;
    // The corrections typed in the dialog of this number (from 0) instead of
    // `correcoes`.
    QMap<int, QList<QPair<QString, QString>>> correcoesNoDialogo;
    // Typed, as `correcoes` are, when the dialog stays open after OK (a
    // correction refused); OK is then clicked again.
    QList<QPair<QString, QString>> depoisDaRecusa;
    // Each dialog shown, in order: its fields as named there, and whether its
    // window, its choices and its OK all lay on the screen.
    struct Visto {
        QStringList campos;
        bool cabeNaTela = false;
        QStringList foraDaTela;  // what lay off the screen
    };
    QList<Visto> vistos;
    // Runs while the dialog is open, after what it holds was read (another
    // user saving meanwhile).
    std::function<void()> enquantoAberto;

    TModalResult messageDlg(const ui::MessageRequest& r) override { return roteiro_.messageDlg(r); }
    bool inputQuery(const QString& c, const QString& p, QString& v) override { return roteiro_.inputQuery(c, p, v); }
    bool fileDialog(const ui::FileDialogRequest& r, QString& f) override { return roteiro_.fileDialog(r, f); }
    bool colorDialog(QColor& c) override { return roteiro_.colorDialog(c); }
    TModalResult showModal(QDialog* form) override { return roteiro_.showModal(form); }
    TReconcileAction reconcileError(ui::ReconcileRequest& r) override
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
        const int numero = int(vistos.size());
        const QString acao = acaoNoDialogo.value(numero, this->acao);
        titulo = dlg->windowTitle();
        if (auto* rotulo = dlg->findChild<QLabel*>())
            mensagem = rotulo->text();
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
        const bool fecha = acao == QStringLiteral("✖");
        if (!tabela || (!escolha && !fecha) || !ok) {
            falha = QStringLiteral("table, choice or OK missing");
            dlg->reject();
            return;
        }
        Visto visto;
        const QRect tela = dlg->screen()->availableGeometry();
        const auto naTela = [&tela](const QWidget* w) {
            return tela.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())) &&
                   w->visibleRegion().boundingRect() == w->rect();
        };
        if (!tela.contains(dlg->frameGeometry()))
            visto.foraDaTela << QStringLiteral("janela");
        QList<QAbstractButton*> botoes{ok};
        for (QRadioButton* b : dlg->findChildren<QRadioButton*>())
            botoes << b;
        for (QAbstractButton* b : botoes)
            if (!naTela(b))
                visto.foraDaTela << b->text();
        visto.cabeNaTela = visto.foraDaTela.isEmpty();
        for (int r = 0; r < tabela->rowCount(); ++r)
            visto.campos << tabela->item(r, 0)->text();
        vistos << visto;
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
        // Nothing to scroll sideways either.
        if (tabela->horizontalHeader()->length() > tabela->viewport()->width())
            colunasCortadas << QStringLiteral("(rolagem lateral)");
        if (enquantoAberto)
            std::exchange(enquantoAberto, {})();
        if (fecha) {
            dlg->reject();
            return;
        }
        QTest::mouseClick(escolha, Qt::LeftButton, {}, QPoint(6, escolha->height() / 2));
        for (const auto& [campo, texto] : correcoesNoDialogo.value(numero, correcoes))
            if (!corrige(*tabela, campo, texto))
                falha = QStringLiteral("%1: the new value did not open for editing").arg(campo);
        QPointer<QDialog> aberto = dlg;
        QTest::mouseClick(ok, Qt::LeftButton);
        if (!aberto || !aberto->isVisible() || depoisDaRecusa.isEmpty())
            return;
        for (const auto& [campo, texto] : std::exchange(depoisDaRecusa, {}))
            if (!corrige(*tabela, campo, texto))
                falha = QStringLiteral("%1: the new value did not open for editing").arg(campo);
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    // Types `texto` over the new value of `campo` as a user does.
    bool corrige(QTableWidget& tabela, const QString& campo, const QString& texto)
    {
        QTableWidgetItem* celula = nullptr;
        for (int r = 0; r < tabela.rowCount(); ++r)
            if (tabela.item(r, 0)->text() == campo)
                celula = tabela.item(r, 1);
        if (!celula)
            return false;
        QWidget* area = tabela.viewport();
        const QPoint centro = tabela.visualItemRect(celula).center();
        QTest::mouseClick(area, Qt::LeftButton, {}, centro);
        switch (abreCelula) {
        case AbreCelula::F2:
            QTest::keyClick(&tabela, Qt::Key_F2);
            break;
        case AbreCelula::DuploClique:
            QTest::mouseDClick(area, Qt::LeftButton, {}, centro);
            break;
        case AbreCelula::Digitando:
            QTest::keyClicks(&tabela, texto.left(1));
            break;
        }
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : tabela.viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        if (!editor)
            return false;
        if (abreCelula == AbreCelula::Digitando) {
            QTest::keyClicks(editor, texto.mid(1));
        } else {
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, texto);
        }
        return true;
    }

    ui::DialogService& roteiro_;
    ui::QtDialogService qt_;
};

}  // namespace comissao
