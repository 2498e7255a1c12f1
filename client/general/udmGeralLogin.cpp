// The general data module's login support: the server's clock, the login
// variables of the server-side session, the password history, the
// wrong-password counter, the production-database mark and the server's
// password and validity-date services.
#include "client/general/udmGeral.h"

#include <cmath>

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/Formats.h"
#include "proxy/TdmGeralServerClient.h"

// Callers get a dataset they own and never a null one: a refused query or a missing dataset
// becomes an EDatabaseError with the connection's own message.
std::unique_ptr<TClientDataSet> TdmGeral::consulta(const QString& sql, const QString& tabela, const QString& chave)
{
    TdmConexao& con = conexao();
    TClientDataSet* ds = nullptr;
    const bool ok = con.RetornaDataset(ds, sql, tabela, chave);
    // Ownership is taken before the check, so a dataset handed back along with a failure is freed
    // when the throw leaves the method.
    std::unique_ptr<TClientDataSet> dono(ds);
    if (!ok || !dono)
        throw EDatabaseError(con.GetMensagemErro());
    return dono;
}

TDateTime TdmGeral::DataBD()
{
    // A TDateTime counts days, with the time as the fraction, so floor leaves the date at
    // midnight: 45000.75 becomes 45000.
    return std::floor(double(StrToDateTime(proxy().DataBD())));
}

TDateTime TdmGeral::DataHoraBD(bool DataBanco, bool FusoHorario)
{
    return StrToDateTime(proxy().DataHoraBD(DataBanco, FusoHorario));
}

void TdmGeral::AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString& pIP, QString& pRamalUsuario,
                                QString& pModalidade, QString& pTipoMarca, int& pVendedorUsuario, int& pDepartamentoUsuario,
                                int& pMecanicoUsuario)
{
    proxy().AtualizaVarLogin(pUsuario, pEmpresa, pRevenda, pIP, pRamalUsuario, pModalidade, pTipoMarca, pVendedorUsuario,
                             pDepartamentoUsuario, pMecanicoUsuario);
    // Runs after the server call has returned; an exception from that call skips it.
    VerificaSkin();
}

// Answers true when none of the newest pfNroSenhas stored passwords equals the new one. The
// comparison is exact, so pfNovaSenha must come in the same form that GravaHistoricoSenha was
// given. A count of zero or less compares nothing and gives true.
bool TdmGeral::VerificaUltimasSenhas(int pfUsuario, int pfNroSenhas, const QString& pfNovaSenha)
{
    const std::unique_ptr<TClientDataSet> ds = consulta(
        QStringLiteral("select SENHA from GER_USUARIO_HISTORICO  where USUARIO = %1 order by DTA_SENHA desc ").arg(pfUsuario));
    int lidas = 0;
    // The query sorts the newest first, so the row count alone limits the check: with 3, the
    // fourth newest password is not looked at.
    for (ds->First(); !ds->Eof() && lidas < pfNroSenhas; ds->Next(), ++lidas)
        if (ds->FieldByName(QStringLiteral("SENHA")).AsString() == pfNovaSenha)
            return false;
    return true;
}

void TdmGeral::GravaHistoricoSenha(int pfUsuario, const QString& pfSenha)
{
    // The server's own date and time, which nobody sets back, orders the
    // history; the password goes as a parameter, so no trace or error log
    // ever holds it.
    const TDateTime agora = DataHoraBD(true, true);
    TClientDataSet sds;
    // Only %1 and %2 are filled by arg; :SENHA stays in the text as the name of the parameter
    // created below.
    sds.CommandText = QStringLiteral("insert into GER_USUARIO_HISTORICO (USUARIO, DTA_SENHA, SENHA) values (%1,%2,:SENHA)")
                          .arg(pfUsuario)
                          .arg(DataHoraPSql(session().BancoDados(), agora));
    sds.Params.CreateParam(ftString, QStringLiteral("SENHA")).SetAsString(pfSenha);
    if (!conexao().ExecutaDMLParam(sds))
        throw EDatabaseError(conexao().GetMensagemErro());
}

// Returns true while the user may try again and false on the attempt that reaches the limit. With
// a limit of 3, the first two errors of a day leave 2 and 1 attempts, and the third blocks the
// user.
bool TdmGeral::GravaSenhaErrada(int pfUsuario, int pfLimiteSenhas, const QString& pfUsaControleSenhas)
{
    const QString invalida = QStringLiteral("Usuário ou senha inválida.");
    // With the control off or no usable limit, the user only sees the message; no count is read or
    // written.
    if (pfUsaControleSenhas != u"S" || pfLimiteSenhas < 1) {
        MensagemDlg(invalida, mtWarning, {mbOK});
        return true;
    }
    // The count runs per day of the server's calendar, which the user cannot
    // change the way the processing date can be.
    const TDateTime hoje = DataBD();
    // InicializaContagemSenha uses the same cdsAux, so it is closed before it gets a new command
    // and again when the work is done.
    cdsAux.Close();
    cdsAux.CommandText = QStringLiteral("select * from GER_USUARIO where USUARIO = %1").arg(pfUsuario);
    cdsAux.Open();
    cdsAux.Edit();
    TField& data = cdsAux.FieldByName(QStringLiteral("DTA_DIGITACAO_SENHA_ERRADA"));
    TField& numero = cdsAux.FieldByName(QStringLiteral("NRO_DIGITACAO_SENHA_ERRADA"));
    // A count from another day does not carry over: four errors yesterday and one today give 1.
    // The null test comes first, so an empty date is never compared.
    if (data.IsNull() || std::floor(double(data.AsDateTime())) != hoje) {
        data.Clear();
        numero.Clear();
    }
    data.SetAsDateTime(hoje);
    const int contagem = (numero.IsNull() ? 0 : numero.AsInteger()) + 1;
    numero.SetAsInteger(contagem);
    const bool liberado = contagem < pfLimiteSenhas;
    // The block goes into the same edit as the count, so a single Post covers both.
    if (!liberado) {
        cdsAux.FieldByName(QStringLiteral("BLOQUEADO")).SetAsString(QStringLiteral("S"));
        cdsAux.FieldByName(QStringLiteral("IP_BLOQUEIO")).SetAsString(session().IP());
    }
    // The record is posted and closed before the message, so it does not stay in edit while the
    // user reads.
    cdsAux.Post();
    cdsAux.Close();
    if (liberado)
        MensagemDlg(invalida + QStringLiteral("\r\n") +
                        QStringLiteral("Usuário ainda possui [%1] tentativas antes do bloqueio do sistema.").arg(pfLimiteSenhas - contagem),
                    mtWarning, {mbOK});
    else
        MensagemDlg(invalida + QStringLiteral("\r\n") +
                        QStringLiteral("Usuário ultrapassou o limite diário de [%1] senhas erradas e será bloqueado. \r\n"
                                       "Favor entrar em contato com o Administrador do Sistema para desbloqueio.")
                            .arg(pfLimiteSenhas),
                    mtWarning, {mbOK});
    return liberado;
}

// With the date empty, GravaSenhaErrada starts again at 1 on the next error. BLOQUEADO and
// IP_BLOQUEIO are left as they are, so this does not lift a block.
void TdmGeral::InicializaContagemSenha(int pfUsuario)
{
    cdsAux.Close();
    cdsAux.CommandText = QStringLiteral("select * from GER_USUARIO where USUARIO = %1").arg(pfUsuario);
    cdsAux.Open();
    cdsAux.Edit();
    cdsAux.FieldByName(QStringLiteral("DTA_DIGITACAO_SENHA_ERRADA")).Clear();
    cdsAux.FieldByName(QStringLiteral("NRO_DIGITACAO_SENHA_ERRADA")).Clear();
    cdsAux.Post();
    cdsAux.Close();
}

// Compares the mark stored in company 1 with one made from the current database and user. If none
// is stored yet, the current one is written and the answer is true, so asking the question can
// change the table.
bool TdmGeral::EhBaseDeProducao()
{
    TAplicacao& apl = session();
    // Upper case comes before Cript, so names that differ only in case give the same mark: "base"
    // and "dono" go in as "BASE-DONO".
    const QString marca = Cript((apl.DataBase() + QLatin1Char('-') + apl.UsuarioOracle()).toUpper());
    const std::unique_ptr<TClientDataSet> ds = consulta(QStringLiteral("select * from GER_EMPRESA where EMPRESA = 1"),
                                                        QStringLiteral("GER_EMPRESA"), QStringLiteral("EMPRESA"));
    TField& campo = ds->FieldByName(QStringLiteral("BASE_PRODUCAO"));
    if (!campo.AsString().isEmpty())
        return campo.AsString() == marca;
    ds->Edit();
    campo.SetAsString(marca);
    ds->Post();
    // Post only changes the dataset in memory; this call passes the change on to the database, and
    // a refusal is thrown rather than answered with true.
    if (!conexao().ApplyUpdatesMem(*ds, QStringLiteral("GER_EMPRESA"), 0, QStringLiteral("EMPRESA")))
        throw EDatabaseError(conexao().GetMensagemErro());
    return true;
}

bool TdmGeral::ValidaSenhaUsuario(int PUsuario, const QString& PSenha)
{
    return proxy().ValidaSenhaUsuario(PUsuario, PSenha);
}

TDateTime TdmGeral::CalculaDataValidade(int Empresa, int Revenda, int NroDias, TDateTime DataBase)
{
    // Dates cross to the server and back as text, so both sides must agree on the format that
    // DateTimeToStr and StrToDateTime use here.
    return StrToDateTime(proxy().CalculaDataValidade(Empresa, Revenda, NroDias, DateTimeToStr(DataBase)));
}
