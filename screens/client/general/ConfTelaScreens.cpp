// The export-period configurations on the demonstration export screen: as
// saved, changed afterwards, brought back by the restore that stops at bad
// values and by the one that sets every control (a control added after the
// save shows the difference), and the screen under two skins of the library.
#include "client/components/EditSelRegistro.h"
#include "client/components/TDatePicker.h"
#include "client/general/ExportacaoDemo.h"
#include "client/general/udmGeral.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/DateTime.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/Skins.h"
#include "platform/ui/StdControls.h"
#include "screens/ScreenRegistry.h"
#include "screens/ServidorDemo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <map>

namespace {

// Ties the period row inserted below to both restores, which look the period up by company,
// dealership, menu and dates.
constexpr int kMenu = 7001;

// The server is declared first and so destroyed last, after the module that holds pointers to its
// connection and session.
struct MundoConfTela {
    screens::ServidorDemo servidor{50};
    std::unique_ptr<TdmGeral> dm;
    general::ExportacaoDemo tela;
    // Null until imagens creates it after the save, so embaralha, which writes to it, must not run
    // earlier. The export screen is its parent and deletes it.
    QLineEdit* edtNovo = nullptr;
    // Both dates go into the period row and into the restores, and must be the same in the two
    // places.
    const TDateTime inicio = EncodeDate(2026, 11, 1);
    const TDateTime fim = EncodeDate(2026, 11, 30);

    MundoConfTela()
    {
        servidor.apl.SetEmpresa(1);
        servidor.apl.SetRevenda(1);
        servidor.apl.SetUsuario(1);
        dm = std::make_unique<TdmGeral>(servidor.conexao.get(), &servidor.apl);
        const QString banco = servidor.apl.BancoDados();
        // Period 9900 and its movement 99001 are the two numbers the save is given later; the
        // movement row points back to the period. DataPSql writes the dates in the form the
        // session's database kind takes.
        servidor.conexao->ExecutaDML(
            QStringLiteral("insert into GER_PERIODO (ID, EMPRESA, REVENDA, MENU, DATA_INICIO, DATA_FIM, STATUS) values (9900, 1, 1, %1, %2, %3, 'A')")
                .arg(kMenu)
                .arg(DataPSql(banco, inicio), DataPSql(banco, fim)));
        servidor.conexao->ExecutaDML(
            QStringLiteral("insert into GER_PERIODO_MOVIMENTACAO (ID, ID_PERIODO, STATUS, USUARIO) values (99001, 9900, 'G', 1)"));
    }

    void preenche()
    {
        tela.edtNome->setText(QStringLiteral("comissoes_112026.txt"));
        tela.chkAtivo->setChecked(true);
        tela.rgTipo->setItemIndex(1);
        tela.clbLojas->setChecked(0, true);
        tela.clbLojas->setChecked(2, true);
        tela.cbxFormato->setCurrentIndex(1);
        tela.speDias->setValue(15);
        tela.dtpInicio->SetDate(EncodeDate(2026, 11, 3));
        tela.lstArquivos->addItems({QStringLiteral("vendas.csv"), QStringLiteral("oficina.csv")});
        tela.mmoObs->setPlainText(QStringLiteral("Enviar ao escritório\nsomente após o fechamento"));
        tela.edtCliente->SetText(QStringLiteral("1027"));
        tela.adicionaItem(1, QStringLiteral("Pneu 175/70 R14"), 389.9);
        tela.adicionaItem(2, QStringLiteral("Óleo 5W30 (litro)"), 42);
        tela.adicionaItem(3, QStringLiteral("Filtro de ar"), 57.35);
    }

    // Gives every control that preenche fills a different value, so one that a restore misses
    // shows in the picture: the days go from 15 to 3, the type index from 1 to 2.
    void embaralha()
    {
        tela.edtNome->setText(QStringLiteral("rascunho.txt"));
        tela.chkAtivo->setChecked(false);
        tela.rgTipo->setItemIndex(2);
        tela.clbLojas->setAllChecked(false);
        tela.cbxFormato->setCurrentIndex(2);
        tela.speDias->setValue(3);
        tela.dtpInicio->SetDate(EncodeDate(2026, 12, 1));
        tela.lstArquivos->clear();
        tela.mmoObs->setPlainText(QStringLiteral("(alterado)"));
        tela.edtCliente->SetText(QStringLiteral("5"));
        // Emptied first, so a second call still leaves just the one loose item.
        tela.cdsItens.EmptyDataSet();
        tela.adicionaItem(9, QStringLiteral("Item avulso"), 1);
        edtNovo->setText(QStringLiteral("campo novo"));
    }
};

// Takes all the pictures in one pass over one export screen. The order matters, because each step
// starts from the state the previous one left.
std::map<QString, QImage> imagens()
{
    std::map<QString, QImage> fotos;
    MundoConfTela m;
    m.preenche();
    // Saved before edtNovo exists, so the stored configuration knows nothing of that control.
    m.dm->gravaConfiguracaoTela(9900, 99001, &m.tela);
    fotos["salva"] = ui::grabWidget(&m.tela);
    // A control the screen gained after the save.
    m.edtNovo = new QLineEdit(&m.tela);
    m.edtNovo->setObjectName(QStringLiteral("edtNovo"));
    m.edtNovo->setGeometry(330, 40, 178, 22);
    // Qt keeps a child hidden when it is added to a parent already on show, until it is shown
    // itself.
    m.edtNovo->show();
    m.embaralha();
    fotos["alterada"] = ui::grabWidget(&m.tela);
    m.dm->CarregaConfTelaPeriodo(1, 1, kMenu, m.inicio, m.fim, &m.tela);
    fotos["restaurada"] = ui::grabWidget(&m.tela);
    // Changed again so that the second restore starts from altered values and not from what the
    // first one brought back.
    m.embaralha();
    m.dm->CarregaConfTelaPeriodoExt(1, 1, kMenu, m.inicio, m.fim, &m.tela);
    fotos["restaurada-ext"] = ui::grabWidget(&m.tela);

    ui::setSkinLibraryPath(QStringLiteral(ZELT_SKINS));
    for (const char* skin : {"Azul", "Grafite"}) {
        // User 1 is the one logged in to this session, so VerificaSkin finds the new skin in that
        // user's row. The name in lower case completes the key: "Azul" is stored as "skin-azul".
        m.servidor.conexao->ExecutaDML(QStringLiteral("update GER_USUARIO set SKIN = '%1' where USUARIO = 1").arg(QString::fromUtf8(skin)));
        m.dm->VerificaSkin();
        fotos[QStringLiteral("skin-") + QString::fromUtf8(skin).toLower()] = ui::grabWidget(&m.tela);
    }
    // Leaves the skin and its library path behind, since the screens drawn next run in the same
    // process.
    m.dm->TrocaSkin(QStringLiteral("Padrão"));
    ui::setSkinLibraryPath(QString());
    return fotos;
}

QImage foto(const QString& nome)
{
    // The first call draws the whole set and the later ones only look up, so asking for a single
    // screen still runs every step. A name that is not in the map makes at() throw.
    static const std::map<QString, QImage> fotos = imagens();
    return fotos.at(nome);
}

const screens::Registration registered[] = {
    {"exporta-configuracao-salva", [] { return foto(QStringLiteral("salva")); }},
    {"exporta-configuracao-alterada", [] { return foto(QStringLiteral("alterada")); }},
    {"exporta-configuracao-restaurada", [] { return foto(QStringLiteral("restaurada")); }},
    {"exporta-configuracao-restaurada-ext", [] { return foto(QStringLiteral("restaurada-ext")); }},
    {"exporta-skin-azul", [] { return foto(QStringLiteral("skin-azul")); }},
    {"exporta-skin-grafite", [] { return foto(QStringLiteral("skin-grafite")); }},
};

}  // namespace
