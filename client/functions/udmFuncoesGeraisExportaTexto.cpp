// The delimited text export of a report's rows: the choice of the fields, the
// file's name and lines; and the tax amounts of a parts movement as the text
// fields of a detail line, prorated to the quantity taken.
#include "client/functions/udmFuncoesGerais.h"

#include <QFile>
#include <QGuiApplication>

#include "client/components/BuscaUmRegistro.h"
#include "client/general/TfrmBuscaDiretorioExportacao.h"
#include "client/session/uAplicacao.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uMensagem.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include "platform/os/Paths.h"
#include "platform/ui/CharacterLimit.h"

namespace {

// "##0.00" with a decimal point whatever the locale.
QString textoValor(double valor)
{
    // The pattern has no thousands grouping, so the only comma the text can hold is the decimal
    // separator.
    return FormatFloat(QStringLiteral("##0.00"), valor).replace(QLatin1Char(','), QLatin1Char('.'));
}

}  // namespace

// Amounts are given for the whole movement and come out for the quantity taken; the two rates pass
// through as they are. The quantity is checked before any output is set, so a refused call leaves
// the caller's texts untouched.
void TdmFuncoesGerais::GeraCamposParaTabelaDetalhe(
    double pQuantidadeMovto, double pQtdPecPecaDuasTributacoes, double pValorICMS_Outros, double pAliqICMS_Outros,
    double pBaseICMS_Outros, double pOutros, double pIsento, double pValorICMS, double pAliqICMS, double pBaseICMS,
    double pValorICMSRet, double pBaseICMSRet, double pBasePis, double pValorPis, double pBaseCofins, double pValorCofins,
    double pCustoComICMSret, double pCustoSemICMSret, QString& pValorICMS_Outros_str, QString& pAliqICMS_Outros_str,
    QString& pBaseICMS_Outros_str, QString& pOutros_str, QString& pIsento_str, QString& pValorICMS_str, QString& pAliqICMS_str,
    QString& pBaseICMS_str, QString& pValorICMSRet_str, QString& pBaseICMSRet_str, QString& pBasePis_Str, QString& pValorPis_str,
    QString& pBaseCofins_str, QString& pValorCofins_str, QString& pCustoComICMSret_str, QString& pCustoSemICMSret_str)
{
    // A movement without quantity has nothing to prorate: the line would be
    // written with infinite amounts.
    if (pQuantidadeMovto == 0)
        throw Exception(QStringLiteral("Quantidade do movimento não informada: não é possível ratear os impostos da peça."));
    const auto rateia = [&](double valor) {
        // An amount that is zero or negative is written as zero, not prorated.
        if (valor <= 0)
            return textoValor(0);
        // The amount per piece is multiplied by the quantity taken, and only the result is
        // rounded: 100 on a movement of 8, with 3 taken, gives 100 / 8 * 3 = 37.50.
        return textoValor(Arredonda(-2, std::fabs(valor) / pQuantidadeMovto * pQtdPecPecaDuasTributacoes));
    };
    pValorICMS_Outros_str = rateia(pValorICMS_Outros);
    // A rate does not depend on the quantity, so it is only formatted; dividing it would no longer
    // match the prorated base and amount.
    pAliqICMS_Outros_str = textoValor(pAliqICMS_Outros);
    pBaseICMS_Outros_str = rateia(pBaseICMS_Outros);
    pOutros_str = rateia(pOutros);
    pIsento_str = rateia(pIsento);
    pValorICMS_str = rateia(pValorICMS);
    pAliqICMS_str = textoValor(pAliqICMS);
    pBaseICMS_str = rateia(pBaseICMS);
    pValorICMSRet_str = rateia(pValorICMSRet);
    pBaseICMSRet_str = rateia(pBaseICMSRet);
    pBasePis_Str = rateia(pBasePis);
    pValorPis_str = rateia(pValorPis);
    pBaseCofins_str = rateia(pBaseCofins);
    pValorCofins_str = rateia(pValorCofins);
    pCustoComICMSret_str = rateia(pCustoComICMSret);
    pCustoSemICMSret_str = rateia(pCustoSemICMSret);
}

// ---------------------------------------------------------------------------
// Delimited text export of a report's rows

namespace {

// Whether the field is named in a quoted, comma-separated choice ('A','B').
bool escolhido(const QString& escolha, const QString& campo)
{
    // The quotes are part of the search, so a field VALOR is not found in a choice that holds only
    // 'VALOR_TOTAL'. The match is case-sensitive.
    return escolha.contains(QLatin1Char('\'') + campo + QLatin1Char('\''));
}

// A field the report marks to stay out of its file ("NAO MOSTRA"), or a break
// column of the stock queries: never offered for the file.
bool foraDoArquivo(const TField& f)
{
    // This is applied when the choice is offered, not when lines are written: linhaTexto goes by
    // the choice alone.
    return f.ConstraintErrorMessage == u"NAO MOSTRA" || f.FieldName.startsWith(u"QUEBRA");
}

// A value as its cell: ";" would start another column and a line break
// another record, so ";" is removed and each line break becomes a blank.
QString celulaTexto(QString valor)
{
    return ui::oneLine(valor.remove(QLatin1Char(';')));
}

// One line: the chosen fields' cells, each followed by ";".
QString linhaTexto(TClientDataSet& ds, const QString& escolha, bool cabecalho)
{
    QString linha;
    // Columns follow the dataset's field order, not the order of the names in the choice. Header
    // and rows therefore line up as long as both are built from the same choice: with fields A and
    // B, the choice 'B','A' still gives "A;B;".
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TField& f = ds.Fields(i);
        if (!escolhido(escolha, f.FieldName))
            continue;
        linha += (cabecalho ? f.FieldName : celulaTexto(f.AsString())) + QLatin1Char(';');
    }
    return linha;
}

}  // namespace

// Leaves an open, empty field list. It must run before each SelecionaCamposArquivo, which appends
// positions from 0 without clearing the list, and the unique index does not admit a position
// twice.
void TdmFuncoesGerais::CriaDatasetCamposArquivo()
{
    if (cdsCamposArquivo.Active())
        cdsCamposArquivo.Close();
    // Without clearing the definitions, a second call would add the same fields and index again.
    cdsCamposArquivo.FieldDefs.Clear();
    cdsCamposArquivo.IndexDefs.Clear();
    cdsCamposArquivo.FieldDefs.Add(QStringLiteral("ORDEM"), ftInteger);
    cdsCamposArquivo.FieldDefs.Add(QStringLiteral("CAMPO"), ftString, 40);
    cdsCamposArquivo.IndexDefs.Add(QStringLiteral("ORDEM"), QStringLiteral("ORDEM"), ixPrimary | ixUnique);
    cdsCamposArquivo.CreateDataSet();
    cdsCamposArquivo.SetIndexFieldNames(QStringLiteral("ORDEM"));
}

// Fills the field list from the dataset, copies it to the selection form with the previous choice
// ticked, and stores the new choice as quoted names in the master or detail member that linhaTexto
// later reads.
void TdmFuncoesGerais::SelecionaCamposArquivo(TClientDataSet& dtsTabela, bool TabelaMaster, const QString& NomeTabela)
{
    auto frm = std::make_unique<TfrmBuscaUmRegistro>();
    frm->setWindowTitle(QStringLiteral("Selecione os Campos") + NomeTabela);
    frm->SelecaoMultipla = true;
    frm->CriaCampos(QStringLiteral("Ordem"), ftInteger, 0, QString());
    frm->CriaCampos(QStringLiteral("Campo"), ftString, 70, QString());
    frm->CriaIndice(QStringLiteral("Ordem"));
    const QString anterior = TabelaMaster ? CamposTabelaMaster : CamposTabelaDetalhe;

    for (int i = 0; i < dtsTabela.FieldCount(); ++i) {
        const TField& f = dtsTabela.Fields(i);
        if (foraDoArquivo(f))
            continue;
        cdsCamposArquivo.Append();
        // The order is the field's position in the dataset, so fields left out leave gaps: with
        // field 1 skipped, the list holds 0 and 2.
        cdsCamposArquivo.FieldByName(QStringLiteral("ORDEM")).SetAsInteger(i);
        cdsCamposArquivo.FieldByName(QStringLiteral("CAMPO")).SetAsString(f.FieldName);
        cdsCamposArquivo.Post();
    }
    TClientDataSet& linhas = frm->cdsConsRegistro;
    for (cdsCamposArquivo.First(); !cdsCamposArquivo.Eof(); cdsCamposArquivo.Next()) {
        const QString campo = cdsCamposArquivo.FieldByName(QStringLiteral("CAMPO")).AsString();
        linhas.Append();
        linhas.FieldByName(QStringLiteral("Ordem")).SetAsInteger(cdsCamposArquivo.FieldByName(QStringLiteral("ORDEM")).AsInteger());
        linhas.FieldByName(QStringLiteral("Campo")).SetAsString(campo);
        linhas.FieldByName(QStringLiteral("Sel")).SetAsBoolean(escolhido(anterior, campo));
        linhas.Post();
    }
    linhas.First();

    QString escolha;
    if (frm->ShowModal() == mrOk) {
        for (linhas.First(); !linhas.Eof(); linhas.Next())
            if (linhas.FieldByName(QStringLiteral("Sel")).AsBoolean())
                escolha += QStringLiteral(",'") + linhas.FieldByName(QStringLiteral("Campo")).AsString() + QLatin1Char('\'');
        // Each name was added with a comma in front, so the first character goes: ",'A','B'"
        // becomes "'A','B'". With nothing ticked the text stays empty.
        escolha = escolha.mid(1);
    } else {
        // This text has no quotes, so escolhido finds no field in it, and a caller can tell it
        // from an empty choice. The previous choice is lost on cancelling.
        escolha = QStringLiteral("Cancelou");
    }
    frm->FinalizaSelecao();
    (TabelaMaster ? CamposTabelaMaster : CamposTabelaDetalhe) = escolha;
}

// Tries the informed path, then a name built in the export folder, then asks the user. The callers
// take an empty result as nothing to export.
QString TdmFuncoesGerais::nomeArquivoTexto(bool usaCaminhoInformado, bool pedeNome)
{
    if (usaCaminhoInformado && !CaminhoeNomeArquivo.trimmed().isEmpty())
        return CaminhoeNomeArquivo;
    const QString pasta = session().DirArquivosExportacao();
    // Folder and name are joined without a separator, so the folder must already end in one. The
    // name depends only on processing date and user, so a repeated export replaces the earlier
    // file.
    if (!pasta.isEmpty() && !pedeNome)
        return pasta + DateToStr(session().DataProcessamento()).remove(QLatin1Char('/')) + QString::number(session().Usuario()) +
               QStringLiteral(".txt");
    return general::pedeArquivoExportacao(nullptr);
}

// Writes the header lines, then each master row followed by its detail rows. The datasets' own
// cursors are moved, and the master is left at its end.
void TdmFuncoesGerais::escreveTexto(const QString& arquivo, TClientDataSet& master, TClientDataSet* detalhe,
                                    const GetFuncaoCarregaTabelaDetalhe& carrega, bool erroPermissao)
{
    QFile f(os::mapPath(arquivo));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (erroPermissao) {
            // Also when the file is there but cannot be rewritten: nothing is
            // written and the user is told why.
            MensagemDlg(QStringLiteral("[Erro 2633] Erro na verificação de Permissão de Leitura e Escrita. O usuário logado não tem "
                                       "permissão para efetuar gravações em : [%1]. \r\n Verifique a permissão e tente novamente.")
                            .arg(arquivo),
                        mtError, {mbOK});
            // The user has already seen the message, so the abort only stops the export.
            throw EAbort();
        }
        throw Exception(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(arquivo, data::fileFailureReason(f.errorString())));
    }
    const auto escreve = [&](const QString& linha) {
        if (f.write(ToWin1252(linha + QStringLiteral("\r\n"))) < 0)
            throw Exception(QStringLiteral("Erro ao gravar o arquivo %1: %2").arg(arquivo, data::fileFailureReason(f.errorString())));
    };
    escreve(linhaTexto(master, CamposTabelaMaster, true));
    if (detalhe) {
        vGetFuncaoCarregaTabelaDetalhe = carrega;
        // Runs once before the detail header, which is built from the fields the detail dataset
        // has at that moment.
        if (carrega)
            carrega();
        escreve(linhaTexto(*detalhe, CamposTabelaDetalhe, true));
    }
    for (master.First(); !master.Eof(); master.Next()) {
        escreve(linhaTexto(master, CamposTabelaMaster, false));
        if (detalhe) {
            if (carrega)
                carrega();
            // Reading starts at the detail's current row, so the loader must leave it on the first
            // one.
            for (; !detalhe->Eof(); detalhe->Next())
                escreve(linhaTexto(*detalhe, CamposTabelaDetalhe, false));
        }
    }
    f.close();
    // Restored before the message so that it does not appear under a wait cursor. Qt ignores the
    // call when no override is set, as with the overloads that set none.
    QGuiApplication::restoreOverrideCursor();
    MensagemDlg(QStringLiteral("Arquivo Texto [%1] gerado.").arg(arquivo), mtInformation, {mbOK});
}

void TdmFuncoesGerais::GeraTextoRelatorios(TClientDataSet& dtsTabelaMaster, bool TabelaDetalhe, TClientDataSet& dtsTabelaDetalhe,
                                           const GetFuncaoCarregaTabelaDetalhe& FuncaoCarregaTabelaDetalhe)
{
    const QString arquivo = nomeArquivoTexto(false, false);
    if (arquivo.isEmpty())
        return;
    // A null detail makes escreveTexto write master rows only.
    escreveTexto(arquivo, dtsTabelaMaster, TabelaDetalhe ? &dtsTabelaDetalhe : nullptr, FuncaoCarregaTabelaDetalhe, false);
}

void TdmFuncoesGerais::GeraTextoRelatorios(TClientDataSet& dtsTabelaMaster, bool TabelaDetalhe)
{
    Q_UNUSED(TabelaDetalhe);
    const QString arquivo = nomeArquivoTexto(true, false);
    if (arquivo.isEmpty())
        return;
    // This overload honours the informed path and reports a failed open with the permission
    // message and an abort.
    escreveTexto(arquivo, dtsTabelaMaster, nullptr, {}, true);
}

void TdmFuncoesGerais::GeraTextoRelatorios(TClientDataSet& dtsTabelaMaster, bool TabelaDetalhe, bool PedeNomeArquivo)
{
    Q_UNUSED(TabelaDetalhe);
    const QString arquivo = nomeArquivoTexto(false, PedeNomeArquivo);
    if (arquivo.isEmpty())
        return;
    // Set only after the name is settled, so a file dialog keeps the normal cursor.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        escreveTexto(arquivo, dtsTabelaMaster, nullptr, {}, false);
    } catch (...) {
        // On success escreveTexto has already restored the cursor; this covers a failure before
        // that point.
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
}
