// Export periods of the general data module: the history of an export screen's
// periods (period, one movement per save, the file of a file save) and the
// look-ups of its file and status.
#include "client/general/udmGeral.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <utility>

#include "client/general/GravacaoPeriodo.h"
#include "client/general/TelaAguarde.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

namespace {

// A save with this status may carry a file. BaixaArquivoPeriodo looks for the same letter as a
// literal in its SQL, so a change here has to be made there too.
const QString kStatusArquivo = QStringLiteral("F");
// This letter goes to the movement row as it is, while the period row gets "A" in its place.
const QString kStatusConfiguracao = QStringLiteral("G");

// The last component of a stored or given file name, whichever separator it
// uses; "." and ".." name no file.
QString parteNomeArquivo(const QString& caminho)
{
    // lastIndexOf gives -1 for a separator that is absent, so the largest index marks the last one
    // present. For "C:\exp/a.txt" the indexes are 2, 6 and 1, the cut is 6 and the name is
    // "a.txt"; with no separator the cut is -1 and the whole text is kept.
    const qsizetype corte = std::max({caminho.lastIndexOf(u'\\'), caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u':')});
    const QString nome = caminho.mid(corte + 1);
    return nome == u"." || nome == u".." ? QString() : nome;
}

// The folder text of a download: the trimmed path ending with "\".
QString pastaDownload(const QString& caminho)
{
    const QString pasta = caminho.trimmed();
    return pasta.endsWith(u'\\') ? caminho : pasta + u'\\';
}

}  // namespace

namespace general {

namespace {

const QString kNaoGravado = QStringLiteral("Não foi possível gravar o registro.\n");
const QString kNaoExcluido = QStringLiteral("Não foi possível excluir o registro.\n");

// The rows of one save, written inside one transaction of the session (the
// caller's when one is open): a refused row rolls back what the save wrote.
class TransacaoPeriodo {
public:
    // externa_ is read before the "I" call, so it tells whether a transaction was already open
    // when this object was made. The same answer goes with the later "C" or "R" call.
    explicit TransacaoPeriodo(TdmConexao& con) : con_(con), externa_(con.EmTransacao())
    {
        con_.TratarTransacao(QStringLiteral("I"), externa_);
    }
    // Leaving the scope without conclui() ends in a rollback here; after conclui() or an earlier
    // desfaz() this does nothing.
    ~TransacaoPeriodo() { desfaz(); }
    bool externa() const { return externa_; }
    void conclui()
    {
        con_.TratarTransacao(QStringLiteral("C"), externa_);
        // Set after the commit call: if that call throws, the flag is still false and the
        // destructor rolls back.
        concluida_ = true;
    }
    void desfaz()
    {
        // The flag is raised before the rollback is tried, so a second call, such as the
        // destructor's after an explicit desfaz(), returns at once.
        if (std::exchange(concluida_, true))
            return;
        try {
            con_.TratarTransacao(QStringLiteral("R"), externa_);
        } catch (const Exception&) {
            // the connection itself failed; the server rolls back when the session ends
        }
    }

private:
    TdmConexao& con_;
    bool externa_;
    // Means that nothing is left to undo, so it is true after a rollback as well as after a
    // commit.
    bool concluida_ = false;
};

}  // namespace

void gravaLinhaPeriodo(TdmConexao& conexao, TClientDataSet& ds, const QString& tabela)
{
    // The dataset's own after-post would apply the row and show a refusal at once.
    ds.AfterPost = nullptr;
    // The dataset must already be in edit or insert state. Post closes the edit locally and
    // ApplyUpdatesMem then sends the row; a false result becomes a RecusaPeriodo, which
    // SalvaPeriodo turns into a rollback.
    ds.Post();
    if (!conexao.ApplyUpdatesMem(ds, tabela, 0, QString()))
        throw RecusaPeriodo(kNaoGravado + session::textoParaUsuario(conexao.GetMensagemErro(), &ds));
}

// Removes the dataset's current row, so the caller must stand on the right one. AfterDelete is
// dropped for the same reason as AfterPost above, and a refused delete raises RecusaPeriodo too.
void excluiLinhaPeriodo(TdmConexao& conexao, TClientDataSet& ds, const QString& tabela)
{
    ds.AfterDelete = nullptr;
    ds.Delete();
    if (!conexao.ApplyUpdatesMem(ds, tabela, 0, QString()))
        throw RecusaPeriodo(kNaoExcluido + session::textoParaUsuario(conexao.GetMensagemErro(), &ds));
}

}  // namespace general

// An unknown status returns silently, before a transaction is opened. A refused row inside a
// caller's transaction is thrown on as an Exception; otherwise the save is rolled back, its text
// is kept in recusa and the message comes after the block has closed the waiting window.
// Exceptions of other kinds pass straight through, and the destructor of transacao rolls back on
// the way.
void TdmGeral::SalvaPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio, TDateTime pdDataFim,
                            const QString& psStatus, QObject* PForm, const QString& pArquivo, bool pExibeTela)
{
    QString recusa;
    {
        // The window goes on every way out, a failed save included.
        general::TelaAguarde aguarde(pExibeTela, QStringLiteral("Aguarde, salvando os dados para exportação..."),
                                     QRect(50, 80, 400, 100), 14);
        if (psStatus != u"F" && psStatus != u"A" && psStatus != u"C" && psStatus != u"G")
            return;
        general::TransacaoPeriodo transacao(conexao());
        try {
            gravaPeriodo(piEmpresa, piRevenda, piMenu, pdDataInicio, pdDataFim, psStatus, PForm, pArquivo);
            transacao.conclui();
        } catch (const general::RecusaPeriodo& e) {
            // The rows belong to the caller's transaction, so the caller has to learn of the
            // failure and decide; no message box opens here.
            if (transacao.externa())
                throw Exception(e.Message);
            // Rolled back before the message: no other save waits while it is open.
            transacao.desfaz();
            recusa = e.Message;
        }
    }
    if (recusa.isEmpty())
        return;
    ui::messageDialog(recusa, mtError, {mbOK});
    Abort();
}

// Writes the period, then the movement, then the file or configuration, because each later row
// carries the id of an earlier one. It relies on SalvaPeriodo's transaction: a throw at a late
// step undoes the rows already sent.
void TdmGeral::gravaPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio, TDateTime pdDataFim,
                            const QString& psStatus, QObject* PForm, const QString& pArquivo)
{
    const QString banco = session().BancoDados();
    const QString status = psStatus == kStatusConfiguracao ? QStringLiteral("A") : psStatus;
    TdmConexao& con = conexao();
    const QString tabelaPeriodo = QStringLiteral("GER_PERIODO");
    // Rows with status "C" are passed over, so a period once set to "C" is not reopened: the next
    // "F" or "G" save for the same dates adds a new row with its own id.
    const auto periodo = consulta(
        QStringLiteral("select * from GER_PERIODO  where EMPRESA = ") + QString::number(piEmpresa) + QStringLiteral(" and ") +
            QStringLiteral("       REVENDA = ") + QString::number(piRevenda) + QStringLiteral(" and ") +
            QStringLiteral("       MENU =    ") + QString::number(piMenu) + QStringLiteral(" and ") +
            QStringLiteral("       DATA_INICIO = ") + DataPSql(banco, pdDataInicio) + QStringLiteral(" and ") +
            QStringLiteral("       DATA_FIM =    ") + DataPSql(banco, pdDataFim) + QStringLiteral(" and ") +
            QStringLiteral("       STATUS <> 'C' "),
        tabelaPeriodo);
    if (!periodo->IsEmpty()) {
        periodo->Edit();
        periodo->FieldByName(QStringLiteral("STATUS")).SetAsString(status);
        general::gravaLinhaPeriodo(con, *periodo, tabelaPeriodo);
    } else if (psStatus == u"A" || psStatus == u"C") {
        // This return comes before the movement is written, so "A" or "C" for an unknown period
        // adds no history either.
        return;  // nothing to update
    } else {
        periodo->Append();
        periodo->FieldByName(QStringLiteral("ID")).SetAsFloat(proximoIdTabela(tabelaPeriodo));
        periodo->FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(piEmpresa);
        periodo->FieldByName(QStringLiteral("REVENDA")).SetAsInteger(piRevenda);
        periodo->FieldByName(QStringLiteral("MENU")).SetAsInteger(piMenu);
        periodo->FieldByName(QStringLiteral("DATA_INICIO")).SetAsDateTime(pdDataInicio);
        periodo->FieldByName(QStringLiteral("DATA_FIM")).SetAsDateTime(pdDataFim);
        periodo->FieldByName(QStringLiteral("STATUS")).SetAsString(status);
        periodo->FieldByName(QStringLiteral("DATA_INCLUSAO")).SetAsDateTime(Now());
        general::gravaLinhaPeriodo(con, *periodo, tabelaPeriodo);
    }

    const QString tabelaMovimento = QStringLiteral("GER_PERIODO_MOVIMENTACAO");
    // With positive ids this matches no row; it brings the table's columns to append to without
    // loading the history.
    const auto movimento = consulta(QStringLiteral("select * from GER_PERIODO_MOVIMENTACAO where ID < 0 "), tabelaMovimento);
    const double idMovimento = proximoIdTabela(tabelaMovimento);
    movimento->Append();
    movimento->FieldByName(QStringLiteral("ID")).SetAsFloat(idMovimento);
    // After the save the dataset still stands on the period row, whether new or edited, so its ID
    // is the right parent.
    movimento->FieldByName(QStringLiteral("ID_PERIODO")).SetAsFloat(periodo->FieldByName(QStringLiteral("ID")).AsFloat());
    movimento->FieldByName(QStringLiteral("STATUS")).SetAsString(psStatus);
    movimento->FieldByName(QStringLiteral("USUARIO")).SetAsInteger(session().Usuario());
    movimento->FieldByName(QStringLiteral("DATA_INCLUSAO")).SetAsDateTime(Now());
    general::gravaLinhaPeriodo(con, *movimento, tabelaMovimento);

    // Only a file is stored: a path that names nothing, or a folder, is skipped.
    if (psStatus == kStatusArquivo && !pArquivo.trimmed().isEmpty() && QFileInfo(os::mapPath(pArquivo)).isFile()) {
        QFile arquivo(os::mapPath(pArquivo));
        // The path is known to be a file by now, so a failed open is an error, and it undoes the
        // period and movement as well.
        if (!arquivo.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Não foi possível abrir o arquivo [%1].").arg(pArquivo));
        const QByteArray conteudo = arquivo.readAll();
        const QString tabelaArquivo = QStringLiteral("GER_PERIODO_MOV_ARQ");
        const auto linha = consulta(QStringLiteral("select * from GER_PERIODO_MOV_ARQ where ID < 0 "), tabelaArquivo);
        linha->Append();
        linha->FieldByName(QStringLiteral("ID")).SetAsFloat(proximoIdTabela(tabelaArquivo));
        linha->FieldByName(QStringLiteral("ID_PERIODO_MOVIMENTACAO")).SetAsFloat(idMovimento);
        linha->FieldByName(QStringLiteral("NOME_ARQUIVO")).SetAsString(parteNomeArquivo(pArquivo));
        linha->FieldByName(QStringLiteral("ARQUIVO")).SetAsBytes(conteudo);
        general::gravaLinhaPeriodo(con, *linha, tabelaArquivo);
    }
    if (psStatus == kStatusConfiguracao) {
        // A handler that has been set replaces the standard saving altogether. It gets the
        // movement id but not the period id, and it runs inside the same transaction.
        if (GravaConfiguracaoPeriodo)
            GravaConfiguracaoPeriodo(PForm, idMovimento);
        else
            gravaConfiguracaoTela(periodo->FieldByName(QStringLiteral("ID")).AsFloat(), idMovimento, PForm);
    }
}

// Finds the movement and leaves the writing to the overload below. Both the period and the
// movement must have status "F", so a period that has since moved to "A" or "C" yields an empty
// result. With several file saves the highest movement id comes first, and that one alone is used.
QString TdmGeral::BaixaArquivoPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio, TDateTime pdDataFim,
                                      const QString& pCaminhoArquivo)
{
    if (pCaminhoArquivo.trimmed().isEmpty())
        return {};
    const QString banco = session().BancoDados();
    const std::unique_ptr<TClientDataSet> movimentos = consulta(
        QStringLiteral("select GPV.ID from GER_PERIODO GP, GER_PERIODO_MOVIMENTACAO GPV  where GP.EMPRESA = ") +
        QString::number(piEmpresa) + QStringLiteral(" and ") + QStringLiteral("       GP.REVENDA = ") + QString::number(piRevenda) +
        QStringLiteral(" and ") + QStringLiteral("       GP.MENU =    ") + QString::number(piMenu) + QStringLiteral(" and ") +
        QStringLiteral("       GP.DATA_INICIO = ") + DataPSql(banco, pdDataInicio) + QStringLiteral(" and ") +
        QStringLiteral("       GP.DATA_FIM =    ") + DataPSql(banco, pdDataFim) + QStringLiteral(" and ") +
        QStringLiteral("       GP.STATUS = 'F' and ") + QStringLiteral("       GP.ID = GPV.ID_PERIODO and ") +
        QStringLiteral("       GPV.STATUS = 'F'  ") + QStringLiteral("       ORDER BY GPV.ID DESC "));
    if (movimentos->IsEmpty())
        return {};
    return BaixaArquivoPeriodo(movimentos->FieldByName(QStringLiteral("ID")).AsFloat(), pCaminhoArquivo);
}

QString TdmGeral::BaixaArquivoPeriodo(double pdID_PERIODO_MOVIMENTACAO, const QString& pCaminhoArquivo)
{
    if (pCaminhoArquivo.trimmed().isEmpty())
        return {};
    const QString pasta = pastaDownload(pCaminhoArquivo);
    const std::unique_ptr<TClientDataSet> arquivos =
        consulta(QStringLiteral("Select ARQUIVO, NOME_ARQUIVO   from GER_PERIODO_MOV_ARQ  where ID_PERIODO_MOVIMENTACAO = ") +
                 FloatToStr(pdID_PERIODO_MOVIMENTACAO));
    // A movement saved without a file has no row here, and the empty result tells the caller that
    // nothing was written.
    if (arquivos->IsEmpty())
        return {};
    // Only the stored name's own part: a name such as "..\x" stays in the folder.
    const QString nome = parteNomeArquivo(arquivos->FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString().trimmed());
    if (nome.isEmpty())
        return {};
    // The path returned to the caller keeps this form; mapPath serves just to open the file.
    // "C:\exp" and a stored "a.txt" give "C:\exp\a.txt", and an existing file of that name is
    // overwritten.
    const QString destino = pasta + nome;
    QFile arquivo(os::mapPath(destino));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Não foi possível criar o arquivo [%1].").arg(destino));
    arquivo.write(arquivos->FieldByName(QStringLiteral("ARQUIVO")).AsBytes());
    arquivo.close();
    return destino;
}

// Unlike the search in gravaPeriodo, this one does not leave out status "C": after a period was
// set to "C" and saved again, the row with the highest id decides. Empty means that no period with
// these dates was saved.
QString TdmGeral::BuscaSituacaoPeriodo(int piEmpresa, int piRevenda, int piMenu, TDateTime pdDataInicio, TDateTime pdDataFim)
{
    const QString banco = session().BancoDados();
    const std::unique_ptr<TClientDataSet> periodos = consulta(
        QStringLiteral("select GP.STATUS from GER_PERIODO GP  where GP.EMPRESA = ") + QString::number(piEmpresa) +
        QStringLiteral(" and ") + QStringLiteral("       GP.REVENDA = ") + QString::number(piRevenda) + QStringLiteral(" and ") +
        QStringLiteral("       GP.MENU =    ") + QString::number(piMenu) + QStringLiteral(" and ") +
        QStringLiteral("       GP.DATA_INICIO = ") + DataPSql(banco, pdDataInicio) + QStringLiteral(" and ") +
        QStringLiteral("       GP.DATA_FIM =    ") + DataPSql(banco, pdDataFim) + QStringLiteral("       ORDER BY GP.ID DESC "));
    if (periodos->IsEmpty())
        return {};
    return periodos->FieldByName(QStringLiteral("STATUS")).AsString();
}
