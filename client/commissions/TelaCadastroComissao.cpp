#include "client/commissions/TelaCadastroComissao.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

#include "client/commissions/Consulta.h"
#include "client/components/EditSelRegistro.h"
#include "client/components/MntPadraoAvaCxGrid.h"
#include "client/components/TDBEditNumero.h"
#include "client/components/TSelRegistro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uModulos.h"
#include "client/session/udmConexao.h"
#include "client/utils/uFormularios.h"
#include "client/utils/uMensagem.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/ui/CharacterLimit.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"

namespace {

// Codes of rules and schemes: the screens show at most five digits.
const QString kMascaraCodigo = QStringLiteral("####0");
constexpr int kLarguraCodigo = 60;

}  // namespace

namespace commissions {

QPushButton* novoBotao(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

bool escolheRegistros(TSelRegistro& sel, const SeletorLista& s, QString& selecionados)
{
    sel.Connection = &session::conexaoDoModulo(nullptr).SQLConnection;
    if (!s.caption.isEmpty())
        sel.Caption = s.caption;
    sel.SetCampoChave(s.chaves);
    sel.SetCampoDescricao(s.descricao);
    sel.ChaveTipoString = s.aspas;
    sel.Columns().Clear();
    for (const auto& [titulo, largura] : s.colunas)
        sel.Columns().Add(titulo, largura);
    sel.CommandText = s.comando;
    sel.Indice = 0;
    sel.MultiplaEscolha = s.multipla;
    if (s.largura > 0)
        sel.Largura = s.largura;
    sel.Selecionados = selecionados;
    if (!sel.Execute())
        return false;
    selecionados = sel.Selecionados;
    return true;
}

void linhaFiltro(TfrmMntPadraoAvaCxGrid& tela, QFormLayout* campos, QLineEdit*& edit, QPushButton*& botao,
                 const QString& nomeEdit, const QString& nomeBotao, const QString& rotulo)
{
    auto* linha = new QHBoxLayout;
    edit = new QLineEdit(tela.tabFiltro);
    edit->setObjectName(nomeEdit);
    edit->setReadOnly(true);
    ui::showAsReadOnly(edit);
    botao = new QPushButton(QStringLiteral("..."), tela.tabFiltro);
    botao->setObjectName(nomeBotao);
    botao->setFixedWidth(26);
    linha->addWidget(edit, 1);
    linha->addWidget(botao);
    campos->addRow(rotulo, linha);
    QObject::connect(edit, &QLineEdit::textChanged, &tela, [t = &tela] { t->EdtConsultaChange(); });
}

TDBEdit* editMaiusculas(QWidget* pai, TDataSource* fonte, const QString& nome, const QString& campo, int tamanho)
{
    auto* edit = new TDBEdit(pai);
    edit->setObjectName(nome);
    edit->SetDataSource(fonte);
    edit->SetDataField(campo);
    ui::limitCharacters(edit, tamanho, true);
    ui::keepUpperCase(edit);
    return edit;
}

TDBEdit* editCodigo(QWidget* pai, TDataSource* fonte, const QString& campo)
{
    auto* edit = new TDBEditNumero(pai);
    edit->setObjectName(QStringLiteral("edtCodigo"));
    edit->SetMascaraEdicao(kMascaraCodigo);
    edit->SetDataSource(fonte);
    edit->SetDataField(campo);
    edit->setFixedWidth(kLarguraCodigo);
    return edit;
}

int registrosEncontrados(const TClientDataSet& ds)
{
    // The list's filter row filters the dataset; the search found every row
    // the dataset read.
    return ds.Filtered() ? ds.Data().RowCount() : ds.RecordCount();
}

QString textoNadaNaLista(const TClientDataSet& ds)
{
    // Rows found that the list's filter row hides are not "none found".
    return registrosEncontrados(ds) > 0 ? kFiltroEscondeEncontrados : kNenhumRegistro;
}

int pesquisaCadastro(TfrmMntPadraoAvaCxGrid& tela, TClientDataSet& ds, const QString& comando)
{
    // A record being edited would be closed by the search; when nothing would
    // be found the user is asked about it first, and the record stays.
    if (ds.State() == dsEdit || ds.State() == dsInsert) {
        if (session::conexaoDoModulo(nullptr).ExecutaSQLInteger(QStringLiteral("select count(*) from (") + comando +
                                                              QStringLiteral(")")) == 0) {
            MensagemDlg(kNenhumRegistro, mtWarning, {mbOK});
            if (MensagemDlg(kTransacaoNaoSalva, mtConfirmation, {mbYes, mbNo}) == mrYes)
                tela.navManutencao->BtnClick(nbPost);
            else
                tela.navManutencao->BtnClick(nbCancel);
            tela.barMsg->clearMessage();
            return 0;
        }
    }
    {
        ui::HourglassCursor ampulheta;
        ds.Close();
        ds.CommandText = comando;
        ds.Open();
    }
    if (ds.IsEmpty()) {
        MensagemDlg(textoNadaNaLista(ds), mtWarning, {mbOK});
        tela.barMsg->clearMessage();
        return 0;
    }
    tela.pgeConsulta->setCurrentWidget(tela.tabResultado);
    ds.First();
    tela.vwResultado->gridWidget()->setCurrentSourceRow(0);
    const int linhas = registrosEncontrados(ds);
    if (linhas == 1)
        tela.pgePrincipal->setCurrentWidget(tela.tabManutencao);
    else
        tela.vwResultado->gridWidget()->view()->setFocus();
    return linhas;
}

namespace {

// Whether a stored value differs from what a field of the screen's record
// holds: dates and numbers by value, the rest by text.
bool difere(const TField& naTela, const TField& gravado)
{
    if (naTela.IsNull() || gravado.IsNull())
        return naTela.IsNull() != gravado.IsNull();
    bool numeroTela = false, numeroGravado = false;
    const double tela = naTela.AsVariant().toDouble(&numeroTela);
    const double guardado = gravado.AsVariant().toDouble(&numeroGravado);
    if (numeroTela && numeroGravado && naTela.DataType() != ftString && gravado.DataType() != ftString)
        return tela != guardado;
    return naTela.AsString() != gravado.AsString();
}

// A value of a data packet as text that compares by value: numbers and
// dates whatever the type that holds them, text as it stands.
QString valorComparavel(const TFieldDef& def, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("\u0001");
    switch (v.typeId()) {
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0)).toString(Qt::ISODateWithMs);
    case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QTime: return v.toTime().toString(Qt::ISODateWithMs);
    default: break;
    }
    const bool texto = def.DataType == ftString || def.DataType == ftFixedChar || def.DataType == ftWideString ||
                       def.DataType == ftMemo || def.DataType == ftWideMemo;
    bool numero = false;
    const double d = texto ? 0 : v.toDouble(&numero);
    return numero ? QString::number(d, 'g', 15) : v.toString();
}

// The rows of a packet as read from the table (a changed row by its values
// before the change, a row never stored left out), each as the texts of the
// `campos` in order, sorted.
QStringList linhasLidas(const TDataPacket& pacote, const QStringList& campos)
{
    QStringList linhas;
    for (int r = 0; r < pacote.RowCount(); ++r) {
        if (pacote.Rows[size_t(r)].Status == usInserted)
            continue;
        QStringList valores;
        for (const QString& campo : campos) {
            const int f = pacote.FieldIndex(campo);
            valores << valorComparavel(pacote.Fields[f], pacote.OldValue(r, f));
        }
        linhas << valores.join(QChar(0x1f));
    }
    linhas.sort();
    return linhas;
}

// Whether the stored rows of a part differ from the rows its dataset read.
bool parteAlterada(TdmConexao& con, const PartePerguntada& parte)
{
    if (!parte.ds || !parte.ds->Active())
        return false;
    const std::unique_ptr<TClientDataSet> gravadas =
        consulta(con, QStringLiteral(" select * from ") + parte.tabela + parte.onde);
    const TDataPacket guardado = gravadas->Data();
    const TDataPacket lido = parte.ds->Data();
    QStringList campos;
    for (const TFieldDef& def : guardado.Fields.Items())
        if (lido.FieldIndex(def.Name) >= 0)
            campos << def.Name;
    return linhasLidas(guardado, campos) != linhasLidas(lido, campos);
}

// The stored row of `perguntado` when the screen's record differs from it;
// null when it is as the question showed it, or no longer stored.
std::unique_ptr<TClientDataSet> alteradoPorOutro(TdmConexao& con, const RegistroPerguntado& perguntado,
                                                 bool& substituido)
{
    if (!con.ExecutaDML(QStringLiteral(" update %1 set %2 = %2").arg(perguntado.tabela, perguntado.campoTrava) +
                        perguntado.onde))
        throw EDatabaseError(con.GetMensagemErro());
    std::unique_ptr<TClientDataSet> gravado =
        consulta(con, QStringLiteral(" select * from ") + perguntado.tabela + perguntado.onde);
    const auto ehOPerguntado = [&] {
        for (const QString& campo : perguntado.camposLidos)
            if (difere(perguntado.ds->FieldByName(campo), gravado->FieldByName(campo)))
                return false;
        return true;
    };
    for (gravado->First(); !gravado->Eof() && !ehOPerguntado();)
        gravado->Next();
    if (gravado->Eof()) {
        // Not stored by the days read: the record with its key's day changed
        // by another user is a change, not a record gone.
        if (perguntado.mudouChave)
            for (gravado->First(); !gravado->Eof(); gravado->Next())
                if (perguntado.mudouChave(*gravado))
                    return gravado;
        // Gone, and another record stored in its place.
        if (perguntado.tomouOLugar)
            for (gravado->First(); !gravado->Eof() && !substituido; gravado->Next())
                substituido = perguntado.tomouOLugar(*gravado);
        return nullptr;
    }
    for (int i = 0; i < gravado->FieldCount(); ++i) {
        const TField* naTela = perguntado.ds->FindField(gravado->Fields(i).FieldName);
        if (naTela && naTela->FieldKind == fkData && difere(*naTela, gravado->Fields(i)))
            return gravado;
    }
    for (const PartePerguntada& parte : perguntado.partes)
        if (parteAlterada(con, parte))
            return gravado;
    return nullptr;
}

// One command of a delete, its ":FIELD" parameters of `perguntado.camposLidos`
// bound from the record the question showed.
bool executaComando(TdmConexao& con, const QString& comando, const RegistroPerguntado& perguntado)
{
    TClientDataSet comParametros;
    comParametros.CommandText = comando;
    for (const QString& campo : perguntado.camposLidos)
        if (comando.contains(QLatin1Char(':') + campo))
            comParametros.Params.CreateParam(ftUnknown, campo).Value =
                perguntado.ds->FieldByName(campo).AsVariant();
    if (comParametros.Params.Count() == 0)
        return con.ExecutaDML(comando);
    return con.ExecutaDMLParam(comParametros);
}

// Puts the stored values of `gravado` into the current record of `ds`, as
// read from the server: nothing is left to apply.
void mostraGravado(TClientDataSet& ds, const TClientDataSet& gravado)
{
    const auto antes = ds.BeforePost;
    const auto depois = ds.AfterPost;
    ds.BeforePost = nullptr;
    ds.AfterPost = nullptr;
    const auto devolve = [&] {
        ds.BeforePost = antes;
        ds.AfterPost = depois;
    };
    try {
        ds.Edit();
        for (int i = 0; i < gravado.FieldCount(); ++i) {
            const TField& valor = gravado.Fields(i);
            TField* campo = ds.FindField(valor.FieldName);
            if (campo && campo->FieldKind == fkData && difere(*campo, valor))
                campo->SetAsVariant(valor.AsVariant());
        }
        ds.Post();
        ds.MergeChangeLog();
    } catch (...) {
        devolve();
        throw;
    }
    devolve();
}

}  // namespace

FimExclusao excluiEmTransacao(const QStringList& comandos, const std::function<QString()>& recusa,
                              const RegistroPerguntado& perguntado)
{
    TdmConexao& con = session::conexaoDoModulo(nullptr);
    QString recusada;
    std::unique_ptr<TClientDataSet> gravado;
    bool substituido = false;
    session::FimTransacao fim;
    {
        ui::HourglassCursor ampulheta;
        fim = session::emTransacao(con, [&] {
            // The record as the question showed it, checked under the lock
            // the delete holds: a colleague's change made after the question
            // is never deleted unseen.
            if (perguntado.ds && ((gravado = alteradoPorOutro(con, perguntado, substituido)) || substituido))
                return false;
            for (const QString& comando : comandos)
                if (!executaComando(con, comando, perguntado))
                    throw EDatabaseError(con.GetMensagemErro());
            if (recusa)
                recusada = recusa();
            return recusada.isEmpty();
        });
    }
    if (!fim.erro.isEmpty()) {
        MensagemDlg(fim.desconhecido ? data::deleteOutcomeUnknownMessage(fim.erro)
                                     : data::notDeletedMessage(session::textoParaUsuario(fim.erro)),
                    mtError, {mbOK});
        return FimExclusao::Falhou;
    }
    if (gravado) {
        mostraGravado(*perguntado.ds, *gravado);
        MensagemDlg(kAlteradoAposPergunta, mtWarning, {mbOK});
    } else if (substituido) {
        MensagemDlg(kExcluidoEOutroGravado, mtWarning, {mbOK});
    } else if (!recusada.isEmpty())
        MensagemDlg(recusada, mtWarning, {mbOK});
    // A record another user deleted is gone, whoever deleted it.
    return (fim.gravada || substituido) ? FimExclusao::Excluido : FimExclusao::Recusado;
}

void descartaLinhaExcluida(TClientDataSet& ds)
{
    const auto antes = ds.BeforeDelete;
    const auto depois = ds.AfterDelete;
    ds.BeforeDelete = nullptr;
    ds.AfterDelete = nullptr;
    const auto devolve = qScopeGuard([&] {
        ds.BeforeDelete = antes;
        ds.AfterDelete = depois;
    });
    ds.Delete();
    ds.MergeChangeLog();
}

bool registroNovo(const TClientDataSet& ds)
{
    return ds.State() == dsInsert || ((ds.State() == dsEdit || (ds.State() == dsBrowse && !ds.IsEmpty())) &&
                                      ds.UpdateStatus() == usInserted);
}

void habilitaChave(const TClientDataSet& ds, std::initializer_list<TDBEdit*> edits,
                   std::initializer_list<TEditSelRegistro*> seletores)
{
    const bool novo = registroNovo(ds);
    for (TDBEdit* edit : edits) {
        edit->SetReadOnly(!novo);
        if (novo) {
            edit->setPalette(QPalette());
            edit->unsetCursor();
        } else {
            ui::showAsReadOnly(edit);
        }
    }
    for (TEditSelRegistro* seletor : seletores)
        seletor->SetEnabled(novo);
}

}  // namespace commissions
