// The key edit with the description of its code, and the pick-list form with
// a search text and its details, and with the list of chosen records.
#include "client/components/BuscaUmRegistro.h"
#include "client/components/EditSelRegistro.h"
#include "client/session/SQLDataSetZelt.h"
#include "client/utils/UVariaveis.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <memory>
#include <utility>

namespace {

// A direct driver answering every query with the same demonstration rows.
class ConexaoDemonstracao : public session::TConexaoDireta {
public:
    explicit ConexaoDemonstracao(TDataPacket linhas) : linhas_(std::move(linhas)) {}
    void ExecSQL(const QString&, bool) override {}
    // Ignores both the SQL text and the parameters, so the query a control sends has no effect on
    // the rows. What must agree is the field names the control asks for and those in the packet.
    TDataPacket Query(const QString&, const TParams&) override { return linhas_; }

private:
    TDataPacket linhas_;
};

// Builds the rows in a local dataset and returns only its packet, which the driver then keeps. The
// field names here are the ones editSelRegistro sets as index and label.
TDataPacket periodos()
{
    TClientDataSet ds;
    ds.FieldDefs.Add(QStringLiteral("COD_PERIODO"), ftInteger);
    ds.FieldDefs.Add(QStringLiteral("DES_PERIODO"), ftString, 60);
    ds.CreateDataSet();
    ds.AppendRecord({202503, QStringLiteral("MARÇO 2025")});
    ds.AppendRecord({202504, QStringLiteral("ABRIL 2025")});
    ds.AppendRecord({202505, QStringLiteral("MAIO 2025")});
    return ds.Data();
}

QImage editSelRegistro()
{
    // The edit reads through its own connection, whatever server a screen
    // drawn before it left as the process's.
    const QString tecnologia = std::exchange(TecnologiaGlobal, QString());
    // Puts the global back on every way out of the function. Being declared before the connection
    // and the widgets, it runs after they are destroyed, so they see the emptied value for their
    // whole life.
    const auto restaura = qScopeGuard([&] { TecnologiaGlobal = tecnologia; });
    // Declaration order matters from here on: locals die in reverse, so the widget goes first,
    // then the connection it reads through, then the driver whose address the connection holds.
    ConexaoDemonstracao driver(periodos());
    TSQLConnection conexao;
    conexao.DriverName = QStringLiteral("Demonstracao");
    conexao.DirectDriver = &driver;
    conexao.Open();

    QWidget tela;
    tela.setObjectName(QStringLiteral("frmDemonstracao"));
    auto* lay = new QFormLayout(&tela);
    auto* periodo = new TEditSelRegistro(&tela);
    periodo->setObjectName(QStringLiteral("edtPeriodo"));
    periodo->SetEditWidth(60);
    // Supplies the connection, the key field, the description field and the query, so it has to be
    // assigned before Open. It captures conexao by reference, which holds because conexao outlives
    // the edit.
    periodo->OnBeforeFind = [&conexao](TEditSelRegistro* e) {
        e->SetConnection(&conexao);
        e->SetFieldIndex(QStringLiteral("COD_PERIODO"));
        e->SetFieldLabel(QStringLiteral("DES_PERIODO"));
        e->SetCommandText(QStringLiteral("select COD_PERIODO, DES_PERIODO from MCC_PERIODO order by 1"));
    };
    periodo->Open();
    // 202504 is the key of the second demo row, so the description that belongs to it is ABRIL
    // 2025.
    periodo->edit()->setText(QStringLiteral("202504"));
    // This edit gets no handler, query or text and shows the control in its empty state.
    auto* regra = new TEditSelRegistro(&tela);
    regra->setObjectName(QStringLiteral("edtRegra"));
    lay->addRow(QStringLiteral("Período"), periodo);
    lay->addRow(QStringLiteral("Regra"), regra);
    tela.resize(400, 80);
    return ui::grabWidget(&tela);
}

// Builds either variant of the form from one flag: true gives the list of chosen records with
// "select all", false gives the detail rows. The caller owns the form and still has to run
// FormShow.
std::unique_ptr<TfrmBuscaUmRegistro> formClientes(bool escolha)
{
    auto frm = std::make_unique<TfrmBuscaUmRegistro>();
    frm->setWindowTitle(QStringLiteral("Selecione o cliente"));
    frm->EscolhaSelecao = escolha;
    frm->PermiteSelTodos = escolha;
    frm->TemDetalhes = !escolha;
    frm->CamposChave = QStringLiteral("CLIENTE");
    frm->CriaCampos(QStringLiteral("CLIENTE"), ftInteger, 0, QStringLiteral("CLIENTE"));
    frm->CriaCampos(QStringLiteral("NOME"), ftString, 60, QStringLiteral("NOME"));
    frm->CriaCamposDetalhe(QStringLiteral("CLIENTE"), ftInteger, 0, QStringLiteral("CLIENTE"));
    frm->CriaCamposDetalhe(QStringLiteral("VEICULO"), ftString, 40, QStringLiteral("VEICULO"));
    // The detail rows repeat the customer, so only the chosen records get the key index.
    if (escolha)
        frm->CriaIndice(QStringLiteral("CLIENTE"));
    else
        frm->CriaDataSet();
    const QStringList nomes = {QStringLiteral("O'BRIEN"), QStringLiteral("OLIVEIRA"), QStringLiteral("ORTIZ"),
                               QStringLiteral("OSORIO")};
    // Numbers the customers from 201 in list order: O'BRIEN is 201 and OSORIO is 204.
    for (int i = 0; i < nomes.size(); ++i)
        frm->cdsConsRegistro.AppendRecord({201 + i, nomes[i]});
    // Detail rows refer to their customer by code: two vehicles for 201, one for 202 and none for
    // 203 or 204.
    if (!escolha) {
        frm->cdsConsDetalhe.AppendRecord({201, QStringLiteral("HATCH 1.0")});
        frm->cdsConsDetalhe.AppendRecord({201, QStringLiteral("SUV 7 PREMIUM")});
        frm->cdsConsDetalhe.AppendRecord({202, QStringLiteral("SEDAN 2 1.0")});
    }
    return frm;
}

QImage buscaUmRegistro()
{
    auto frm = formClientes(false);
    frm->LinhaSELECT = QStringLiteral("select CLIENTE, NOME from FAT_CLIENTE");
    frm->CampoBUSCA = QStringLiteral("NOME");
    frm->edtSeleciona->setText(QStringLiteral("O"));
    frm->FormShow();
    // Moves to O'BRIEN, the customer with two detail rows.
    frm->cdsConsRegistro.First();
    return ui::grabWidget(frm.get());
}

QImage buscaUmRegistroEscolha()
{
    auto frm = formClientes(true);
    frm->FormShow();
    // Chooses the record under the cursor; after the move to the last record, the second call
    // chooses again.
    frm->btnSelecionarClick();
    frm->cdsConsRegistro.Last();
    frm->btnSelecionarClick();
    // Enabled by hand so that both buttons look active in the picture, whatever state the two
    // choices left them in.
    frm->btnSelecionar->setEnabled(true);
    frm->btnSelTodos->setEnabled(true);
    return ui::grabWidget(frm.get());
}

const screens::Registration registered[] = {
    {"edit-sel-registro", editSelRegistro},
    {"busca-um-registro", buscaUmRegistro},
    {"busca-um-registro-escolha", buscaUmRegistroEscolha},
};

}  // namespace
