/*
 * Fills the session object from the database once the user is known, and checks the processing
 * date on the way. `BuscaRevendaPadraoUsuarioWeb` settles `Empresa` and `Revenda`, the keys by
 * which `BuscaDadosRevendaWeb` then finds the dealership's row, so they run in that order. The
 * variants without "Web" call these with the web output turned off. Short queries share the
 * module's `cdsAux` through `Aux`, while `Consulta` returns datasets of their own that can stay
 * open beside it. Checks owned by other units are reached through the function table of
 * `verificacoesSessao`.
 */
#include "client/session/uBuscasSessao.h"

#include <memory>

#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/uLogProcessos.h"
#include "client/utils/uQVUtils.h"
#include "platform/data/Formats.h"
#include "platform/os/Clock.h"
#include "proxy/TAplicacaoServerClient.h"

namespace {

// Shared by the whole process and 0 until the first date check. It keeps the server's own time,
// without the dealership's hour shift.
TDateTime gDataDB = 0;

// Reports a look-up message: to "logeis.txt" for the hidden session, to the
// caller's text for the web front end, else in a box.
void Reporta(TAplicacao& apl, const QString& texto, bool bLcExibeMsg, bool pZeltDMS, QString& pMensagem,
             TMsgDlgType tipo = mtError)
{
    // With messages off nothing is written at all, so `pMensagem` keeps what the caller put in it.
    // Otherwise the hidden session takes precedence over the web front end.
    if (!bLcExibeMsg)
        return;
    if (apl.OcultoEIS())
        GravaLog(QStringLiteral("logeis.txt"), DateTimeToStr(Now()) + QStringLiteral(" - ") + texto);
    else if (pZeltDMS)
        pMensagem = texto;
    else
        ui::messageDialog(texto, tipo, {mbOK});
}

// Opens a query on the module's auxiliary dataset; closed again by the guard.
struct Aux {
    // A reference to the one `cdsAux` of the module: a second `Aux` on the same module closes the
    // first one's result, so their lifetimes must not overlap.
    TClientDataSet& ds;
    Aux(TdmConexao& dm, const QString& sql) : ds(dm.cdsAux)
    {
        ds.Close();
        ds.CommandText = sql;
        ds.Open();
    }
    ~Aux() { ds.Close(); }
};

int AnoMes(TDateTime t)
{
    // Makes months comparable across years: December 2023 is 202312 and January 2024 is 202401.
    // The numbers serve for comparison only, as their difference is not a count of months.
    return YearOf(t) * 100 + MonthOf(t);
}

std::unique_ptr<TClientDataSet> Consulta(TdmConexao& dm, const QString& sql)
{
    TClientDataSet* ds = nullptr;
    const bool ok = dm.RetornaDataset(ds, sql);
    // Takes ownership before the result is tested, so a dataset handed over by a failed call is
    // freed when the exception leaves.
    std::unique_ptr<TClientDataSet> dono(ds);
    if (!ok)
        throw EDatabaseError(dm.GetMensagemErro());
    return dono;
}

// True when the processing date is outside its window; `dataServidor` gets the
// database server's date shifted by the dealership's hours.
bool PeriodoProcessamentoInvalido(TAplicacao& apl, TdmConexao& dm, int horas, TDateTime& dataServidor)
{
    // P is the processing month, E the closing month, S the server's month and N the month after
    // closing. P may be N if the server has reached it, or E while the server is still in that
    // month. With closing in 202403 and the server in 202405, P = 202404 passes, while 202403 and
    // 202405 are refused.
    const int P = AnoMes(apl.DataProcessamento());
    const int E = AnoMes(apl.DataEncerramento());
    {
        // Both statements return the time as day/month/year text with hours, minutes and seconds,
        // so one `StrToDateTime` call serves both databases. The inner block closes `cdsAux` as
        // soon as the value is read.
        Aux aux(dm, apl.BancoDados() == QStringLiteral("ORACLE")
                        ? QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') from DUAL")
                        : QStringLiteral("SELECT convert(varchar, CURRENT_TIMESTAMP, 103) + ' ' + convert(varchar, "
                                         "CURRENT_TIMESTAMP, 108) Campo1 from GER_DBVERSAO where VERSAO is not null"));
        gDataDB = StrToDateTime(aux.ds.Fields(0).AsString());
    }
    // Dates count in days, hence the division; 24.0 keeps the fraction that integer division would
    // lose. With -2 hours, 01:00 on the 15th becomes 23:00 on the 14th, and `DateOf` leaves the
    // 14th.
    dataServidor = DateOf(gDataDB + horas / 24.0);
    const int S = AnoMes(dataServidor);
    const int N = AnoMes(IncMonth(apl.DataEncerramento(), 1));
    const QString sistema = apl.Sistema();
    // These systems are exempt from the month rule. The exit comes after `dataServidor` is set,
    // because the caller compares that date for them too.
    if (sistema == QStringLiteral("AFX") || sistema == QStringLiteral("PDM") || sistema == QStringLiteral("NFE") ||
        sistema == QStringLiteral("GMA"))
        return false;
    return P < E || S < P || N < P || (P == E && S > P);
}

}  // namespace

session::TVerificacoesSessao& session::verificacoesSessao()
{
    // Created at the first call, so other units can fill their entries whatever the order in which
    // units are initialised.
    static session::TVerificacoesSessao v;
    return v;
}

TDateTime FDataDB()
{
    return gDataDB;
}

bool VersaoOk()
{
    return true;
}

bool VersaoBDValida()
{
    // The effect of this call lies in the hook; the result does not depend on it, though an
    // exception from it reaches the caller.
    if (session::verificacoesSessao().BuscaParametrosAutenticacaoFederada)
        session::verificacoesSessao().BuscaParametrosAutenticacaoFederada();
    return true;
}

QString BuscaCnpjBase(const QString& PCNPJ)
{
    const QString t = PCNPJ.trimmed();
    // "12345678000199" has 14 characters, so the first 8 remain: "12345678". The lower bound of 0
    // makes ids shorter than 6 characters give an empty text, since `left` with a negative count
    // returns the whole string. Punctuation would count as characters, so the id must be plain
    // digits.
    return t.left(qMax<qsizetype>(0, t.size() - 6));
}

void VerificaCallBack(TAplicacao& apl)
{
    int voltas = 0;
    do {
        // Sleeps before testing, so even an answer already there costs one second. The end of the
        // wait does not tell an answer from a timeout; the caller has to look at
        // `RetornoCallback`.
        os::sleep(1000);
        ++voltas;
    } while (!apl.RetornoCallback().isEmpty() && voltas < 30);
}

bool BuscaRevendaPadraoUsuario(TAplicacao& apl, TdmConexao& dm, const QString& EmpresaAutomatico,
                               const QString& RevendaAutomatico, bool bLcExibeMsg)
{
    // Only a placeholder: with `pZeltDMS` false, messages go to the log or to a box, never into
    // this text.
    QString descartada;
    return BuscaRevendaPadraoUsuarioWeb(apl, dm, EmpresaAutomatico, RevendaAutomatico, bLcExibeMsg, false, descartada);
}

bool BuscaRevendaPadraoUsuarioWeb(TAplicacao& apl, TdmConexao& dm, const QString& EmpresaAutomatico,
                                  const QString& RevendaAutomatico, bool bLcExibeMsg, bool pZeltDMS, QString& pMensagem)
{
    Aux aux(dm, QStringLiteral("select EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO  from GER_USUARIO_REVENDA  where USUARIO = ") +
                    IntToStr(apl.Usuario()));
    TClientDataSet& ds = aux.ds;
    if (ds.IsEmpty()) {
        Reporta(apl,
                QStringLiteral("[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador do sistema."),
                bLcExibeMsg, pZeltDMS, pMensagem);
        return false;
    }
    // Copies whichever row the cursor is on, so the dataset must be positioned before each call.
    auto Toma = [&] {
        apl.SetEmpresa(ds.FieldByName(QStringLiteral("EMPRESA")).AsInteger());
        apl.SetRevenda(ds.FieldByName(QStringLiteral("REVENDA")).AsInteger());
        apl.SetCaixaUsuarioRevenda(ds.FieldByName(QStringLiteral("CAIXA")).AsInteger());
        apl.SetImpressoraUsuarioRomaneio(ds.FieldByName(QStringLiteral("IMPRESSORA")).AsInteger());
    };
    // Needs both values; with only one given, the user's own rows decide. The pair is stored even
    // when no row matches it, and then cash desk and printer keep their earlier session values.
    // `StrToInt` raises for text that is not a number.
    if (!EmpresaAutomatico.isEmpty() && !RevendaAutomatico.isEmpty()) {
        apl.SetEmpresa(StrToInt(EmpresaAutomatico));
        apl.SetRevenda(StrToInt(RevendaAutomatico));
        if (ds.Locate(QStringLiteral("EMPRESA;REVENDA"), QVariantList{apl.Empresa(), apl.Revenda()}, loCaseInsensitive)) {
            apl.SetCaixaUsuarioRevenda(ds.FieldByName(QStringLiteral("CAIXA")).AsInteger());
            apl.SetImpressoraUsuarioRomaneio(ds.FieldByName(QStringLiteral("IMPRESSORA")).AsInteger());
        }
    } else {
        // The first row is the fallback and a row marked "S" replaces it. With rows 1/1 "N" and
        // 1/2 "S" the result is 1/2; with no "S" it stays 1/1.
        ds.First();
        Toma();
        if (ds.Locate(QStringLiteral("PADRAO"), QStringLiteral("S"), loCaseInsensitive))
            Toma();
    }
    // Has to follow the choice above, because these calls pass on the values the session holds
    // now.
    apl.LancaAtualizacao(QStringLiteral("Empresa"), QStringLiteral("F"), apl.Empresa());
    apl.LancaAtualizacao(QStringLiteral("Revenda"), QStringLiteral("F"), apl.Revenda());
    apl.LancaAtualizacao(QStringLiteral("CaixaUsuarioRevenda"), QStringLiteral("F"), apl.CaixaUsuarioRevenda());
    apl.LancaAtualizacao(QStringLiteral("ImpressoraUsuarioRomaneio"), QStringLiteral("F"), apl.ImpressoraUsuarioRomaneio());
    try {
        if (apl.xPbAplicacaoSC)
            apl.xPbAplicacaoSC->AtualizaVariaveis(apl.cdsPbAtualiza.Data().ToBytes());
    } catch (...) {
        // Emptied on failure as well, so that these changes are not sent again with the next
        // update; the error still goes to the caller.
        apl.cdsPbAtualiza.EmptyDataSet();
        throw;
    }
    apl.cdsPbAtualiza.EmptyDataSet();
    return true;
}

bool BuscaUsuarioAutenticacaoFederada(TAplicacao& apl, TdmConexao& dm, const QString& email)
{
    // Cleared first, so a search without a match leaves user -1 rather than the person found
    // before.
    apl.SetUsuarioAutenticacaoFederada(TUsuarioAutenticacaoFederada{-1, QString(), QString()});
    // Both sides are put in upper case, so the address matches however it was typed. If several
    // users share it, the first row returned is used.
    Aux aux(dm, QStringLiteral("select USUARIO, LOGIN, SENHA  from GER_USUARIO  where upper(EMAIL) = ") +
                    QuotedStr(QLocale().toUpper(email)));
    if (aux.ds.IsEmpty())
        return false;
    TUsuarioAutenticacaoFederada u;
    u.Usuario = aux.ds.FieldByName(QStringLiteral("USUARIO")).AsInteger();
    u.Login = aux.ds.FieldByName(QStringLiteral("LOGIN")).AsString();
    u.Passwd = DeCript(aux.ds.FieldByName(QStringLiteral("SENHA")).AsString());
    apl.SetUsuarioAutenticacaoFederada(u);
    return true;
}

bool BuscaDadosRevenda(TAplicacao& apl, TdmConexao& dm, bool bLcExibeMsg)
{
    QString descartada;
    return BuscaDadosRevendaWeb(apl, dm, bLcExibeMsg, false, descartada);
}

bool BuscaDadosRevendaWeb(TAplicacao& apl, TdmConexao& dm, bool bLcExibeMsg, bool pZeltDMS, QString& pMensagem)
{
    // Cleared before any check, so an early exit does not leave the names or hour shift of the
    // previous dealership. The other fields keep their old values until all checks have passed.
    apl.SetsPbMsgTarvekWeb(QString());
    apl.SetRazaoSocial(QString());
    apl.SetNomeFantasia(QString());
    apl.SetRevendaRodape(QString());
    apl.SetQtdHorasDifServidor(0);
    // Returns false so that a failed check can report and leave in one statement. The text is kept
    // in the session even when `bLcExibeMsg` suppresses the display.
    auto Mensagem = [&](const QString& texto, TMsgDlgType tipo = mtError) {
        apl.SetsPbMsgTarvekWeb(texto);
        Reporta(apl, texto, bLcExibeMsg, pZeltDMS, pMensagem, tipo);
        return false;
    };

    const auto empresas = Consulta(dm, QStringLiteral("select EMPRESA from GER_EMPRESA order by EMPRESA"));
    // Runs before `DataEncerramento` is read by the period check below, so a value set by this
    // hook counts.
    if (session::verificacoesSessao().VerificaDataEncerramento)
        session::verificacoesSessao().VerificaDataEncerramento();
    if (empresas->IsEmpty())
        return Mensagem(QStringLiteral("[Erro 2005] Nenhuma empresa cadastrada."));
    if (!empresas->Locate(QStringLiteral("EMPRESA"), apl.Empresa()))
        return Mensagem(QStringLiteral("[Erro 2006] Empresa não encontrada. Código [%1]").arg(apl.Empresa()));

    // Held in its own dataset because the date check further down reuses `cdsAux`, while this row
    // is still needed until the end.
    const auto revendas = Consulta(
        dm, QStringLiteral("select REVENDA, RAZAO_SOCIAL, CNPJ, CLIENTE,        REVENDA_MONTADORA, NOME_FANTASIA,        "
                           "USA_NOME_FANTASIA_RODAPE, QDT_HORAS_DIF_SERVIDOR,        MARCA, TIPO_MARCA, DIR_ARQUIVOS, "
                           "DIR_ARQUIVOS_WEB,        DIR_ARQUIVOS_EXPORTACAO, EXTENSAO_RELATORIO,        UF, ESTPECAS_ST, "
                           "IPI_VENDA, USA_PAF_ECF,        HOMOLOGACAO, ID_NO_ICARROS, USA_NFCE,        NFCE_ENDERECO, "
                           "SISTEMA_SAT, URL_ZELT_DMS,        DOWNLOAD_DOC_CNPJ_REVENDA  from GER_REVENDA  where EMPRESA = ") +
                IntToStr(apl.Empresa()) + QStringLiteral(" order by REVENDA"));
    TClientDataSet& r = *revendas;
    if (r.IsEmpty())
        return Mensagem(QStringLiteral("[Erro 2007] Nenhuma revenda cadastrada."));
    // The company's name is the registered name of its dealership 1, whichever one is selected,
    // and is empty if there is no such row. This search moves the cursor, so it must precede the
    // one for the selected dealership.
    apl.SetNomeEmpresa(r.Locate(QStringLiteral("REVENDA"), 1) ? r.FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString()
                                                              : QString());
    if (!r.Locate(QStringLiteral("REVENDA"), apl.Revenda()))
        return Mensagem(QStringLiteral("[Erro 2008] Revenda não encontrada. Código [%1]").arg(apl.Revenda()));
    // Reads from the current row, which is the selected dealership from here on; a further
    // `Locate` on `r` would change what every later field returns.
    auto T = [&r](const char* campo) { return r.FieldByName(QString::fromLatin1(campo)).AsString(); };
    const int horas = r.FieldByName(QStringLiteral("QDT_HORAS_DIF_SERVIDOR")).AsInteger();

    // User 0 passes without a query; others need a row for function 247.
    const bool permitido =
        apl.Usuario() == 0 ||
        !dm.ExecutaSQLString(QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = ") +
                             IntToStr(apl.Usuario()) + QStringLiteral(" and    FUNCAO =  ") + IntToStr(247))
             .isEmpty();
    TDateTime dataServidor = 0;
    // Called only for the server date, its result being ignored here, so that a missing permission
    // is reported before a wrong period. Without function 247 the processing date must equal the
    // shifted server date.
    PeriodoProcessamentoInvalido(apl, dm, horas, dataServidor);
    if (!permitido && DateOf(apl.DataProcessamento()) != dataServidor)
        return Mensagem(QStringLiteral("[Erro 2454] Usuário não possui permissão para alterar a Data de Processamento.(Função 247)"));
    // The suggested month is the one after closing: closing in March 2024 asks for a login in
    // April 2024. It is shown as a warning but still ends the look-up with false.
    if (PeriodoProcessamentoInvalido(apl, dm, horas, dataServidor))
        return Mensagem(QStringLiteral("Mês/Ano da Data de processamento não pode ser superior a dois meses que a data de "
                                       "encerramento. \r\n\r\nAltere o login para Mês/Ano [%1] e execute a classificação em: "
                                       "[Peças - Gerenciamento do Estoque - Planejamento - Classificação por frequência e valor] "
                                       "selecione as empresas e clique em [Executar].")
                            .arg(FormatDateTime(QStringLiteral("mm/yyyy"), IncMonth(apl.DataEncerramento(), 1))),
                        mtWarning);

    apl.SetCNPJ(T("CNPJ"));
    apl.SetClienteRevenda(r.FieldByName(QStringLiteral("CLIENTE")).AsInteger());
    apl.SetRevendaMontadora(T("REVENDA_MONTADORA"));
    apl.SetRazaoSocial(T("RAZAO_SOCIAL"));
    apl.SetNomeFantasia(T("NOME_FANTASIA"));
    apl.SetRevendaRodape(T("USA_NOME_FANTASIA_RODAPE") == QStringLiteral("S") ? T("NOME_FANTASIA") : T("RAZAO_SOCIAL"));
    apl.SetQtdHorasDifServidor(horas);
    // "LX" is replaced before `marca` is read back, so the comparisons below work on the stored
    // brand, not on the raw column.
    apl.SetMarca(T("MARCA") == QStringLiteral("LX") ? QStringLiteral("TOYO") : T("MARCA"));
    const QString marca = apl.Marca();
    apl.SetMostrarAGCO(marca == QStringLiteral("MASS") || marca == QStringLiteral("FEND") || marca == QStringLiteral("VALT"));
    apl.SetTipoMarca(T("TIPO_MARCA"));
    apl.SetDirArquivos(T("DIR_ARQUIVOS"));
    apl.SetDirArquivosWeb(T("DIR_ARQUIVOS_WEB"));
    apl.SetDirArquivosExportacao(T("DIR_ARQUIVOS_EXPORTACAO"));
    apl.SetExtensao_agendaProc(r.FieldByName(QStringLiteral("EXTENSAO_RELATORIO")).AsInteger() != 0 ? QStringLiteral(".pdf")
                                                                                                    : QStringLiteral(".rpf"));
    apl.SetUFRevenda(T("UF"));
    apl.SetRegime_Pecas_ST(T("ESTPECAS_ST") == QStringLiteral("S"));
    apl.SetTributa_IPI_Pecas(T("IPI_VENDA") == QStringLiteral("S"));
    apl.SetUsaPAFECF(T("USA_PAF_ECF") == QStringLiteral("S"));
    apl.SetHomologacao(T("HOMOLOGACAO") == QStringLiteral("S"));
    apl.SetIntegraICarros(!r.FieldByName(QStringLiteral("ID_NO_ICARROS")).IsNull());
    // An address set from the connection file takes precedence over the dealership's column.
    apl.SetURLZeltDMS(!apl.URLAzure().trimmed().isEmpty() ? apl.URLAzure() : T("URL_ZELT_DMS"));
    // `replace` changes the string it is called on, so it works on a copy and `URLZeltDMS` stays
    // as it is. An address ending in "/ZeltDMSPrincipal" gives one ending in "/ZeltDMS".
    apl.SetAPIZeltDMS(QString(apl.URLZeltDMS()).replace(QStringLiteral("ZeltDMSPrincipal"), QStringLiteral("ZeltDMS")));
    apl.SetDownloadDocCnpjRevenda(T("DOWNLOAD_DOC_CNPJ_REVENDA") == QStringLiteral("S"));
    // These hooks come after the fields above, so they see the new dealership. Each is tested
    // first because calling an empty `std::function` raises.
    const session::TVerificacoesSessao& v = session::verificacoesSessao();
    if (v.VerificaPolitica)
        v.VerificaPolitica();
    if (v.VerificaParametrosVeiculos)
        v.VerificaParametrosVeiculos();
    if (v.VerificaUsaPPSoJSON)
        v.VerificaUsaPPSoJSON();
    // "VW" counts only with brand type "A", "AUDI" with any type; `TipoMarca` must therefore be
    // set earlier.
    apl.SetTarvekVW((marca == QStringLiteral("VW") && apl.TipoMarca() == QStringLiteral("A")) || marca == QStringLiteral("AUDI"));
    apl.SetUsaNFCe(T("USA_NFCE") == QStringLiteral("S"));
    apl.SetUrlPlenkoClient(T("NFCE_ENDERECO"));
    apl.SetSistemaSAT(r.FieldByName(QStringLiteral("SISTEMA_SAT")).AsInteger());
    // Set only for "FORD" with the hook present; in other cases the flag keeps its earlier value.
    if (marca == QStringLiteral("FORD") && v.VerificaFordSEIS)
        apl.SetUsa_FordSEIS(v.VerificaFordSEIS());
    return true;
}

TModalResult MostraMensagemDlg(const QString& mensagem, TMsgDlgType tipo, TMsgDlgButtons botoes)
{
    // Titles and captions are the dialog service's Portuguese ones.
    const TModalResult r = ui::messageDialog(mensagem, tipo, botoes);
    // The dialog also works before a session object exists; the text is then not kept. It is
    // stored after the user has answered, not while the box is open.
    if (Aplicacao)
        Aplicacao->SetMensagemWebService(mensagem);
    return r;
}
