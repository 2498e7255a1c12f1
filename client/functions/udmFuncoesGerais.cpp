#include "client/functions/udmFuncoesGerais.h"

#include "client/components/ServicosTelaBase.h"
#include "client/general/ServicosGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/uMensagemWeb.h"
#include "client/session/uModulos.h"
#include "client/session/udmConexao.h"
#include "client/utils/uMensagem.h"
#include "client/session/GravacaoServidor.h"
#include "proxy/TdmFuncoesGeraisServerClient.h"

TdmFuncoesGerais* dmFuncoesGerais = nullptr;

namespace functions {

// Names of the spreadsheet buffer's fields, in their order: the leading totals,
// then per group each measure over all the group's columns, then the
// collection, stock and information blocks with their numbered suffixes.
QList<QPair<QString, TFieldType>> camposPlanilhaExcel()
{
    QList<QPair<QString, TFieldType>> out;
    const auto add = [&](const QString& name, TFieldType type) { out.append({name, type}); };
    add(QStringLiteral("DIAS_UTEIS"), ftInteger);
    add(QStringLiteral("ITENS_CONTROLADOS"), ftInteger);
    for (const char* n : {"DESPESA_PESSOAL", "LUCRO_BRUTO", "DESPESAS_TOTAIS", "NRO_FUNCIONARIOS"})
        add(QString::fromLatin1(n), ftFloat);

    const std::pair<const char*, TFieldType> medidas[] = {{"VENDAS", ftFloat},   {"DESCONTOS", ftFloat}, {"CUSTOVR", ftFloat},
                                                          {"CUSTOVCM", ftFloat}, {"QTDIV", ftInteger},   {"QTDPV", ftInteger}};
    const std::pair<const char*, QList<int>> grupos[] = {
        {"PI", {11, 12, 13}}, {"PE", {15, 16, 17, 18, 19, 20, 21, 22}}, {"VA", {26, 27}}, {"VD", {29, 30}}};
    for (const auto& [prefixo, numeros] : grupos)
        for (const auto& [medida, tipo] : medidas)
            for (int n : numeros)
                add(QStringLiteral("%1_%2_%3").arg(QLatin1String(prefixo), QLatin1String(medida)).arg(n), tipo);

    const auto numerados = [&](std::initializer_list<std::pair<const char*, TFieldType>> campos, int ate) {
        for (const auto& [campo, tipo] : campos)
            for (int n = 1; n <= ate; ++n)
                add(QStringLiteral("%1_%2").arg(QLatin1String(campo)).arg(n, 2, 10, QLatin1Char('0')), tipo);
    };
    numerados({{"CO_MES", ftFloat},
               {"CO_ACUM", ftFloat},
               {"CO_MMCB_MES", ftFloat},
               {"CO_MMCB_ACUM", ftFloat},
               {"CO_TERC_MES", ftFloat},
               {"CO_TERC_ACUM", ftFloat}},
              5);
    numerados({{"ES_REPOSICAO", ftFloat},
               {"ES_GIROB", ftInteger},
               {"ES_GIROV", ftInteger},
               {"ES_CM", ftFloat},
               {"ES_GIROBCM", ftInteger},
               {"ES_GIROVCM", ftInteger}},
              3);
    numerados({{"INF_VLR", ftFloat}, {"INF_PEC", ftInteger}, {"INF_ITE", ftInteger}}, 9);
    return out;
}

}  // namespace functions

TdmFuncoesGerais::TdmFuncoesGerais(TdmConexao* conexao, TAplicacao* apl, QObject* parent) : QObject(parent), conexao_(conexao), apl_(apl)
{
    setObjectName(QStringLiteral("dmFuncoesGerais"));
    criaCampos();
    DtsCamposArquivo.setObjectName(QStringLiteral("DtsCamposArquivo"));
    DtsCamposArquivo.SetDataSet(&cdsCamposArquivo);

    // The base maintenance screens reach the module through their slots.
    components::ServicosTela& servicos = components::servicosTela();
    servicos.ajustaCampoIndeterminado = [this](QObject* form) { AjustaCampoIndeterminado(form); };
    servicos.padraoRelatorio = [this](TdxGridReportLink* link, const QString& titulo, const QString& usuario, const QString& empresa,
                                      const QString& revenda, const QString& f1, const QString& f2, const QString& f3, const QString& f4,
                                      const QString& f5) { PadraoRelatorio(link, titulo, usuario, empresa, revenda, f1, f2, f3, f4, f5); };

    DataModuleCreate(this);
}

TdmFuncoesGerais::~TdmFuncoesGerais()
{
    components::ServicosTela& servicos = components::servicosTela();
    servicos.ajustaCampoIndeterminado = nullptr;
    servicos.padraoRelatorio = nullptr;
    if (dmFuncoesGerais == this)
        dmFuncoesGerais = nullptr;
}

void TdmFuncoesGerais::criaCampos()
{
    for (const auto& [nome, tipo] : functions::camposPlanilhaExcel())
        cdsPlanilhaExcel.FieldDefs.Add(nome, tipo);
    cdsParametrosRel.FieldDefs.Add(QStringLiteral("NOME_CAMPO"), ftString, 50);
    cdsParametrosRel.FieldDefs.Add(QStringLiteral("VALOR_CAMPO"), ftString, 4000);
    cdsRelCheckListInspecao.FieldDefs.Add(QStringLiteral("ORDEM"), ftInteger);
    cdsRelCheckListInspecao.FieldDefs.Add(QStringLiteral("DES_CHECKLIST"), ftString, 400);
}

TdmConexao& TdmFuncoesGerais::conexao() const
{
    return session::conexaoDoModulo(conexao_);
}

TAplicacao& TdmFuncoesGerais::session() const
{
    return session::sessaoDoModulo(apl_);
}

TdmFuncoesGeraisServerClient& TdmFuncoesGerais::proxy()
{
    return session::proxyDoModulo(xPbFuncoesGeraisSC);
}

TDBXCallback* TdmFuncoesGerais::callbackMensagem() const
{
    return callbackMensagem_;
}

// ---------------------------------------------------------------------------
// Creation

void TdmFuncoesGerais::DataModuleCreate(QObject* Sender)
{
    Q_UNUSED(Sender);
    bPbMontaSQLMostraMarca = false;
    FApenasConfirmaMultiSelecaoRegistros = false;
    FTextoJanela.clear();
    SetaConexao(&session());
}

void TdmFuncoesGerais::SetaConexao(QObject* apl)
{
    Q_UNUSED(apl);
    TdmConexao& c = conexao();
    // Provider of each dataset bound to the server, in the module's order.
    const std::pair<TClientDataSet*, const char*> ligados[] = {
        {&cdsAux, "dspAux"},
        {&cdsRateio, "dspRateio"},
        {&cdsFordFacil, "dspFordFacil"},
        {&cdsAux2, "dspAux2"},
        {&cdsEnviaSMS, "dspEnviaSMS"},
        {&cdsEmailSMS, "dspEmailSMS"},
        {&sdsAux, "dspAux"},
        {&sdsAux2, "dspAux2"},
        {&sdsFordAux, "dspFordAux"},
        {&cdsFordSEIS, "dspFordSEIS"},
        {&cdsMovtoItemSubstituido, "dspMovtoItemSubstituido"},
        {&cdsMovtoCapaSubstituido, "dspMovtoItemSubstituido"},
    };
    for (const auto& [ds, nome] : ligados) {
        const QString provedor = QString::fromLatin1(nome);
        auto& p = providers_[provedor];
        if (!p)
            p = std::make_unique<TRemoteProvider>(c.DSProviderdmFuncoesGerais, provedor);
        ds->Provider = p.get();
        ds->ProviderName = provedor;
    }
    for (TSQLDataSetZelt* sds : {&sdsAux, &sdsAux2, &sdsFordAux}) {
        sds->SetSQLConnection(&c.SQLConnection);
        sds->SetTecnologia(tDataSnap);
    }

    for (TClientDataSet* ds : {&cdsAux, &cdsRateio, &cdsFordFacil, &cdsEnviaSMS, &cdsEmailSMS, &cdsFordSEIS}) {
        ds->AfterPost = [this](TClientDataSet& d) { cdsPadraoAfterPost(d); };
        ds->AfterCancel = [this](TClientDataSet& d) { cdsPadraoAfterCancel(d); };
        ds->AfterDelete = [this](TClientDataSet& d) { cdsPadraoAfterDelete(d); };
        ds->OnReconcileError = [this](TClientDataSet& d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
            cdsPadraoReconcileError(d, e, k, a);
        };
    }
    for (TClientDataSet* ds : {&cdsFordFacil, &cdsFordSEIS})
        for (const char* n : {"Empresa", "Revenda", "Contato", "Providencia"})
            ds->Params.CreateParam(ftInteger, QString::fromLatin1(n));
    for (TClientDataSet* ds : {&cdsEnviaSMS, &cdsEmailSMS})
        for (const char* n : {"Empresa", "Revenda"})
            ds->Params.CreateParam(ftInteger, QString::fromLatin1(n));

    CriaProxy();
    QString versaoDll;
    if (!xPbFuncoesGeraisSC->CriadmServer(versaoDll))
        general::versaoIncompativel(QStringLiteral("VUZaredadEdadir01.dll"), versaoDll, session().VersaoBD());
    EmpresaA = -1;
    RevendaA = QStringLiteral("-1");
}

void TdmFuncoesGerais::CriaProxy()
{
    xPbFuncoesGeraisSC = std::make_unique<TdmFuncoesGeraisServerClient>(conexao().SQLConnection.DBXConnection());
}

// ---------------------------------------------------------------------------
// Shared handlers

void TdmFuncoesGerais::cdsPadraoAfterPost(TClientDataSet& DataSet)
{
    conexao().cdsPadraoAfterPost(DataSet);
}

void TdmFuncoesGerais::cdsPadraoAfterCancel(TClientDataSet& DataSet)
{
    conexao().cdsPadraoAfterCancel(DataSet);
}

void TdmFuncoesGerais::cdsPadraoAfterDelete(TClientDataSet& DataSet)
{
    session::aplicaExclusao(DataSet);
}

void TdmFuncoesGerais::cdsPadraoReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                               TReconcileAction& Action)
{
    conexao().cdsPadraoReconcileError(DataSet, E, UpdateKind, Action);
}

int TdmFuncoesGerais::ShowModalZelt()
{
    return PerguntaWeb(session(), *this);
}
