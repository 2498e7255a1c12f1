// The payroll web API integration of the calculation screen: the payroll code
// dialog, the window of the integration's problems after an import the web
// API stand-in partly refused, and a closing message too long for a box.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <memory>

#include "client/commissions/CalculoComissao.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"
#include "screens/client/commissions/AmbienteComissao.h"
#include "server/web/ServidorWeb.h"

namespace {

using screens::comissao::ambiente;

// Takes the picture of a modal window (the code dialog, the problems window)
// while it is open, then closes it. With a `codigo` the code dialog is not
// shown but answered with it; messages are answered with their cancel button.
class CapturaJanela : public ui::QtDialogService {
public:
    QString codigo;
    QImage imagem;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        if (!codigo.isEmpty()) {
            value = codigo;
            return true;
        }
        fotografaAoAbrir();
        return QtDialogService::inputQuery(caption, prompt, value);
    }
    TModalResult showModal(QDialog* form) override
    {
        fotografaAoAbrir();
        return QtDialogService::showModal(form);
    }
    TModalResult messageDlg(const ui::MessageRequest& request) override
    {
        return ui::modalResultOf(ui::cancelButtonOf(request));
    }

private:
    void fotografaAoAbrir()
    {
        QTimer::singleShot(0, [this] {
            if (QWidget* janela = QApplication::activeModalWidget()) {
                imagem = ui::grabWidget(janela);
                janela->close();
            }
        });
    }
};

QImage codigoFolha()
{
    CapturaJanela captura;
    ui::DialogService& anterior = ui::dialogs();
    ui::setDialogService(&captura);
    commissions::informaCodigo(QStringLiteral("Código da Folha de Pagto."), 4);
    ui::setDialogService(&anterior);
    return captura.imagem;
}

// Appends the rows, each value to the field of the same place in `campos`.
void acrescenta(TClientDataSet& ds, const QStringList& campos, const QList<QVariantList>& linhas)
{
    for (const QVariantList& linha : linhas) {
        ds.Append();
        for (qsizetype i = 0; i < campos.size(); ++i)
            ds.FieldByName(campos[i]).SetAsVariant(linha.value(i));
        ds.Post();
    }
}

// Three salespeople of two marked schemes; the stand-in refuses two of them.
void resultadoCalculado(TfrmCalculoComissao& tela)
{
    commissions::CalculationEngine& m = tela.motor();
    tela.CarregaFormulas(QStringLiteral("L"));
    // Computed, not paid, as the export's check finds them in the database.
    acrescenta(m.cdsFormula,
               {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("FORMULA"), QStringLiteral("DESCRICAO"),
                QStringLiteral("EXECUTA"), QStringLiteral("TIPO_CALCULO")},
               {{1, 1, 1, QStringLiteral("VENDAS"), QStringLiteral("S"), QStringLiteral("C")},
                {1, 1, 2, QStringLiteral("PECAS"), QStringLiteral("S"), QStringLiteral("C")}});
    m.PreparaDataset(m.cdsRegraComissao, QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA"));
    acrescenta(m.cdsRegraComissao,
               {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("COD_COMISSAO"), QStringLiteral("VENDEDOR"),
                QStringLiteral("COD_REGRA"), QStringLiteral("CPF"), QStringLiteral("VERBA"), QStringLiteral("TOTAL_SALARIO")},
               {{1, 1, 1, 11, 1, QStringLiteral("31415926535"), QStringLiteral("1021"), 1840.75},
                {1, 1, 1, 12, 1, QStringLiteral("27182818284"), QStringLiteral("1021"), 932.1},
                {1, 1, 2, 11, 2, QStringLiteral("31415926535"), QStringLiteral("1022"), 410.0},
                {1, 1, 2, 13, 2, QStringLiteral("16180339887"), QStringLiteral("1022"), 275.4}});
}

QImage problemasIntegracao()
{
    screens::comissao::Ambiente& a = ambiente();
    server::ServidorWeb web;
    web.escuta();
    web.recusaCpfHumanus(QStringLiteral("27182818284"), QStringLiteral("Funcionário não encontrado na folha 0042."));
    web.recusaCpfHumanus(QStringLiteral("16180339887"), QStringLiteral("Rubrica 1022 não cadastrada para o funcionário."));
    const QString enderecoAnterior = a.apl.APIZeltDMS();
    a.apl.SetAPIZeltDMS(web.enderecoBase());
    a.apl.SetLoginUsuario(QStringLiteral("zelt"));
    a.apl.SetsPbSenhaUsuario(QStringLiteral("zelt"));

    std::unique_ptr<TfrmCalculoComissao> tela(ui::createForm<TfrmCalculoComissao>(nullptr, a.dm.get()));
    tela->show();
    tela->edtPeriodo->setText(QStringLiteral("202503"));
    resultadoCalculado(*tela);

    CapturaJanela captura;
    captura.codigo = QStringLiteral("0042");
    ui::DialogService& anterior = ui::dialogs();
    ui::setDialogService(&captura);
    tela->btnHumanusWebServClick();
    ui::setDialogService(&anterior);
    a.apl.SetAPIZeltDMS(enderecoAnterior);
    return captura.imagem;
}

// The closing message of an integration that withdrew 46 entries: longer
// than a box shows, it goes to the message window, which scrolls.
QImage conclusaoLonga()
{
    screens::comissao::Ambiente& a = ambiente();
    std::unique_ptr<TfrmCalculoComissao> tela(ui::createForm<TfrmCalculoComissao>(nullptr, a.dm.get()));
    tela->show();
    QString texto = QStringLiteral("Integração concluída.\rEstes lançamentos que uma integração anterior enviou não são mais "
                                   "devidos e foram retirados da folha:");
    for (int i = 1; i <= 46; ++i)
        texto += QStringLiteral("\rfórmula 7, período 202504: CPF %1 (VENDEDOR %2) na verba 1021, valor 58,02")
                     .arg(31415926500LL + i)
                     .arg(i);
    CapturaJanela captura;
    ui::DialogService& anterior = ui::dialogs();
    ui::setDialogService(&captura);
    tela->ExibeConclusao(texto);
    ui::setDialogService(&anterior);
    return captura.imagem;
}

const screens::Registration registered[] = {
    {"humanus-codigo-folha", codigoFolha},
    {"humanus-problemas-integracao", problemasIntegracao},
    {"humanus-conclusao-longa", conclusaoLonga},
};

}  // namespace
