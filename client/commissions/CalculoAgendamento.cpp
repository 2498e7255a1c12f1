// The scheduling calculator: the rule's filters, the two source statements,
// one document row per credited person and the commission of each rule row.
#include "client/commissions/CalculoAgendamento.h"

#include <cmath>

#include "client/commissions/PecasOficina.h"
#include "client/utils/FiltrosSQL.h"

namespace commissions {

// Helpers of this file (a named namespace: the folder builds as unity batches).
namespace agendamento {

// The attendance statuses in the order of the rule's STATUS check states.
struct Status {
    const char* codigo;
    const char* texto;
};
const Status kStatus[] = {
    {"AE", "Agendamento Efetivo"},  {"AN", "Agendamento Não Efetivo"}, {"P", "Passante"},
    {"NC", "Não Compareceu"},       {"SO", "Serviço Sem O.S."},        {"SN", "Serviço Não Executado"},
    {"ON", "Orçamento Não Autorizado"},
};

const QString kFase = QStringLiteral("Agendamento ...");

const QString kUsuarioAtendimento = QStringLiteral(
    "  inner join GER_USUARIO USU on USU.USUARIO = CC.USUARIO_ABRIU  inner join OFI_ATENDIMENTO ATE on ATE.EMPRESA = "
    "CC.EMPRESA and ATE.REVENDA = CC.REVENDA and ATE.CONTATO = CC.CONTATO ");

// Columns after the contact type, up to the work order's category.
const QString kColunasContato = QStringLiteral(
    ",        OS.NRO_OS,        CC.ATIVO_PASSIVO,        CC.CLIENTE,        (select max(NOME)           from "
    "FAT_CLIENTE          where CLIENTE = CC.CLIENTE) NOME_CLIENTE,        (select max(NOME)           from "
    "GER_DEPARTAMENTO          where EMPRESA = ATE.EMPRESA            and REVENDA = ATE.REVENDA            and "
    "DEPARTAMENTO = ATE.DEPARTAMENTO) NOME_DEPARTAMENTO,        (select max(DES_CATEGORIA)           from "
    "OFI_CATEGORIA_OS          where EMPRESA = OS.EMPRESA            and REVENDA = OS.REVENDA            and "
    "CATEGORIA_OS = OS.CATEGORIA_OS) DES_CATEGORIA_OS, ");

// The end date of the work order's first service type found.
const QString kDataTipoServico = QStringLiteral(
    "coalesce(OS.DTA_FIM_EXTERNO, OS.DTA_FIM_REVISAO, OS.DTA_FIM_GARANTIA, OS.DTA_FIM_INTERNO, OS.DTA_FIM_EXTERNO, "
    "OS.DTA_FIM_REVISAO, OS.DTA_FIM_GARANTIA, OS.DTA_FIM_INTERNO)");

// Only live part and service lines count (a cancelled line has SITUACAO
// "C"), as in the workshop statements.
const QString kLinhaViva = QStringLiteral(" where SITUACAO = 'N'");

// The value of the part line `linha`: the units it kept (those returned to
// stock are no sale) at its unit value.
QString valorPeca(const QString& linha)
{
    return linha + QStringLiteral(".VAL_UNITARIO * ") + unidadesFicaram(linha);
}

// The value of a work order's live lines of `tabela` (`valor`, an expression
// over the line LIN), joined as `alias` on the work order OS.
QString somaLinhas(const QString& tabela, const QString& valor, const QString& alias)
{
    return QStringLiteral("  left outer join (select EMPRESA, REVENDA, NRO_OS, sum(%2) VALOR_VENDA "
                          "                     from %1 LIN")
               .arg(tabela, valor) +
           kLinhaViva +
           QStringLiteral("                     group by EMPRESA, REVENDA, NRO_OS) %1 on %1.EMPRESA = OS.EMPRESA and "
                          "%1.REVENDA = OS.REVENDA and %1.NRO_OS = OS.NRO_OS ")
               .arg(alias);
}

// The service type (TIPO_SERVICO_OS) of a part or service line of alias `linha`.
QString tipoServico(const QString& linha)
{
    return QStringLiteral("  inner join OFI_TIPO_SERVICO TS on TS.EMPRESA = %1.EMPRESA and TS.REVENDA = %1.REVENDA and "
                          "TS.TIPO_SERVICO = %1.TIPO_SERVICO ")
        .arg(linha);
}

// The contact, its type (or revision type), the user who opened it and the
// attendance.
QString juncoesContato(bool revisao)
{
    return QStringLiteral("   from CAC_CONTATO CC ") +
           (revisao ? QStringLiteral("  inner join OFI_REVISAO_SERVICO ORS on ORS.TIPO_REVISAO_SERVICO = "
                                     "CC.TIPO_REVISAO_SERVICO ")
                    : QStringLiteral("  inner join CAC_TIPO_CONTATO CTC on CTC.EMPRESA = CC.EMPRESA and "
                                     "CTC.TIPO_CONTATO = CC.TIPO_CONTATO ")) +
           kUsuarioAtendimento;
}

double numero(const TClientDataSet& cds, const char* campo)
{
    return cds.FieldByName(QString::fromLatin1(campo)).AsFloat();
}

QString texto(const TClientDataSet& cds, const char* campo)
{
    return cds.FieldByName(QString::fromLatin1(campo)).AsString().trimmed();
}

}  // namespace agendamento

using namespace agendamento;

QString textoStatusAgendamento(const QString& status)
{
    for (const Status& s : kStatus)
        if (status == QLatin1String(s.codigo))
            return QString::fromUtf8(s.texto);
    return {};
}

QString textoIniciativaAgendamento(const QString& ativoPassivo)
{
    if (ativoPassivo == QLatin1String("A"))
        return QStringLiteral("Ativo ");
    if (ativoPassivo == QLatin1String("P"))
        return QStringLiteral("Passivo ");
    return {};
}

CalculoAgendamento::CalculoAgendamento(CalculationEngine& engine) : e_(engine) {}

// --- Rule ------------------------------------------------------------------------------

void CalculoAgendamento::CarregaRegra(int codRegra)
{
    TClientDataSet& r = e_.AbreRegraAux(
        QStringLiteral(" select MRV.*, '' IMPOSTOS_SERVICOS, '' IMPOSTOS_PECAS from MCC_REGRA MRE,       "
                       "MCC_REGRA_AGENDAMENTO MRV  where MRE.COD_REGRA = ") +
        QString::number(codRegra) + QStringLiteral("   and MRE.COD_REGRA = MRV.COD_REGRA "));
    if (r.IsEmpty())
        return;
    r.First();
    LeRegra(r);
}

void CalculoAgendamento::LeRegra(const TClientDataSet& r)
{
    CalculationContext& c = e_.ctx;

    c.sPvRevendaCalculo = texto(r, "EMPRESA_REVENDA");
    c.sPvFiltro_Departamento = e_.FiltroChaveComposta(
        texto(r, "DEPARTAMENTO"), QStringLiteral("ATE.EMPRESA;ATE.REVENDA;ATE.DEPARTAMENTO"), QStringLiteral("N;N;N"));

    const QString categorias = texto(r, "CATEGORIA_OS");
    if (!categorias.isEmpty()) {
        c.po.sPvCategoriaOS = QStringLiteral(" OS.CATEGORIA_OS,  ");
        c.sPvFiltro_CatOS =
            QStringLiteral(" and exists (select 1             from OFI_CATEGORIA_OS             where EMPRESA = "
                           "OS.EMPRESA               and REVENDA = OS.REVENDA               and CATEGORIA_OS = "
                           "OS.CATEGORIA_OS                and  ") +
            MontaFiltroChaveComposta(categorias, QStringLiteral("EMPRESA;REVENDA;CATEGORIA_OS"), QStringLiteral("."),
                                     QStringLiteral(","), QStringLiteral("N;N")) +
            u')';
    }
    if (CalculationViews* v = e_.views())
        v->setColumnVisible(QStringLiteral("vwAnaliticoAgendamento"), QStringLiteral("DES_CATEGORIA_OS"),
                            !categorias.isEmpty());

    c.sPvFiltro_vendedores = e_.FiltroVendedores(texto(r, "INCIDENCIA"), texto(r, "EQUIPE_VENDEDORES"));

    // One condition per checked status, in the order of the check list.
    const QString status = texto(r, "STATUS");
    QString condicoes;
    for (qsizetype i = 0; i < status.size() && i < qsizetype(std::size(kStatus)); ++i) {
        if (status[i] != u'1')
            continue;
        condicoes += (condicoes.isEmpty() ? QStringLiteral(" (ATE.STATUS = '") : QStringLiteral(" or (ATE.STATUS = '")) +
                     QLatin1String(kStatus[i].codigo) + QStringLiteral("')");
    }
    if (!condicoes.isEmpty())
        c.sPvFiltro_StatusAge = QStringLiteral(" and ( ") + condicoes + QStringLiteral(" ) ");

    sPvTipoRevisao = texto(r, "TIPO_REVISAO_SERVICO");
    if (!sPvTipoRevisao.isEmpty())
        c.sPvFiltro_SerPeriodo =
            QStringLiteral(" and exists (select 1                from OFI_REVISAO_SERVICO              where ") +
            MontaFiltroIn(QStringLiteral("TIPO_REVISAO_SERVICO"), sPvTipoRevisao, 1000, false) +
            QStringLiteral("               and TIPO_REVISAO_SERVICO = ORS.TIPO_REVISAO_SERVICO ) ");

    // Appointment: the run's period; contact and closing: the screen's
    // pickers. Every instant of their days, from 00:00:00 of the first day to
    // the end of the last.
    sPvTipoDataSelecao = texto(r, "TIPO_DATA_SELECAO");
    sPvCampo_TipoDataAge.clear();
    sPvJuncao_EncerramentoOS.clear();
    const CalculationInputs& tela = e_.inputs;
    if (sPvTipoDataSelecao == QLatin1String("A")) {
        sPvCampo_TipoDataAge = QStringLiteral("   ATE.DTA_AGENDAMENTO ");
        c.sPvFiltro_TipoDataAge = QStringLiteral("   and ") + e_.PeriodoSql(QStringLiteral("ATE.DTA_AGENDAMENTO"));
    } else if (sPvTipoDataSelecao == QLatin1String("C")) {
        sPvCampo_TipoDataAge = QStringLiteral("   CC.DTA_CONTATO ");
        c.sPvFiltro_TipoDataAge =
            QStringLiteral("   and ") + e_.DiasSql(QStringLiteral("CC.DTA_CONTATO"), tela.dataIni, tela.dataFim);
    } else if (sPvTipoDataSelecao == QLatin1String("O")) {
        sPvCampo_TipoDataAge = QStringLiteral("   OS.DTA_ENCERRAMENTO ");
        // The filter chooses the contact by any of its orders; the join then
        // keeps only the orders closed in the window, so an order closed in
        // another period is never paid here too.
        sPvJuncao_EncerramentoOS =
            QStringLiteral(" and ") + e_.DiasSql(QStringLiteral("OS.DTA_ENCERRAMENTO"), tela.dataIni, tela.dataFim);
        c.sPvFiltro_TipoDataAge =
            QStringLiteral("   and exists (select 1                 from OFI_ORDEM_SERVICO OOS                 where "
                           "CC.EMPRESA = OOS.EMPRESA                  and CC.REVENDA = OOS.REVENDA                  "
                           "and CC.CONTATO = OOS.CONTATO                  and OOS.SITUACAO_OS <> 7                  "
                           "and ") +
            e_.DiasSql(QStringLiteral("OOS.DTA_ENCERRAMENTO"), tela.dataIni, tela.dataFim) + u')';
    } else if (sPvTipoDataSelecao != QLatin1String("T")) {
        // Without a date choice the statement would have no date column.
        throw Exception(QStringLiteral("Regra %1: data de seleção inválida ('%2'). Escolha Agendamento, Contato, "
                                       "Encerramento O.S. ou Encerramento do Tipo de O.S.")
                            .arg(c.iPvCodRegra)
                            .arg(sPvTipoDataSelecao));
    }

    const QString iniciativa = texto(r, "INICIATIVA");
    if (iniciativa == QLatin1String("A"))
        c.sPvFiltro_IniciativaAge = QStringLiteral("   and CC.ATIVO_PASSIVO = 'A' ");
    else if (iniciativa == QLatin1String("P"))
        c.sPvFiltro_IniciativaAge = QStringLiteral("   and CC.ATIVO_PASSIVO = 'P' ");
}

// --- Statements ------------------------------------------------------------------------

QString CalculoAgendamento::cabeca(bool comData) const
{
    const bool revisao = !sPvTipoRevisao.isEmpty();
    QString s = QStringLiteral(" select USU.USUARIO VENDEDOR,        USU.NOME NOME_VENDEDOR,        ATE.EMPRESA,        "
                               "ATE.REVENDA,        ATE.CONTATO,        ATE.STATUS, ");
    if (comData) {
        s += sPvCampo_TipoDataAge + QStringLiteral(" DATA, ");
        if (!revisao)
            s += QStringLiteral("        CC.DTA_CONTATO, ");
    } else {
        s += QStringLiteral("        ") + kDataTipoServico + QStringLiteral(" DATA, ");
    }
    s += revisao ? QStringLiteral("        ORS.DES_REVISAO_SERVICO DES_TIPO_CONTATO")
                 : QStringLiteral("        CTC.DES_TIPO_CONTATO");
    return s + kColunasContato;
}

QString CalculoAgendamento::origens() const
{
    const QString revendas =
        e_.FiltroEmpresaRevenda(e_.ctx.sPvRevendaCalculo, QStringLiteral("CC.EMPRESA"), QStringLiteral("CC.REVENDA"));
    return QStringLiteral(" where CC.ORIGEM in ('O','R')") + (revendas.isEmpty() ? QString() : QStringLiteral("   ") + revendas);
}

QString CalculoAgendamento::agrupamento(const QString& data, bool dataContato) const
{
    const bool revisao = !sPvTipoRevisao.isEmpty();
    return QStringLiteral(" group by USU.USUARIO, USU.NOME, ATE.EMPRESA, ATE.REVENDA, ATE.CONTATO, ATE.STATUS, ") + data +
           (revisao       ? QStringLiteral(", ORS.DES_REVISAO_SERVICO")
            : dataContato ? QStringLiteral(", CC.DTA_CONTATO, CTC.DES_TIPO_CONTATO")
                          : QStringLiteral(", CTC.DES_TIPO_CONTATO")) +
           QStringLiteral(", OS.NRO_OS, CC.ATIVO_PASSIVO, CC.CLIENTE");
}

QString CalculoAgendamento::contatoNoPrimeiroFim() const
{
    // A work order read in the period has a type that ended in it; its first
    // type ended here unless one ended before the period's first day.
    const QString inicio = e_.DataSql(std::floor(e_.ctx.tPvDataIni));
    QStringList antes;
    for (const char* tipo : {"EXTERNO", "INTERNO", "GARANTIA", "REVISAO"})
        antes << QStringLiteral("OS.DTA_FIM_%1 < %2").arg(QString::fromLatin1(tipo), inicio);
    return QStringLiteral("max(case when ") + antes.join(QStringLiteral(" or ")) +
           QStringLiteral(" then 0 else 1 end) CONTATOS ");
}

void CalculoAgendamento::MontaSQLAgendamento()
{
    const CalculationContext& c = e_.ctx;
    const bool revisao = !sPvTipoRevisao.isEmpty();
    const QString filtros = c.sPvFiltro_vendedores + c.sPvFiltro_CatOS + c.sPvFiltro_Departamento +
                            c.sPvFiltro_StatusAge + (revisao ? c.sPvFiltro_SerPeriodo : QString()) +
                            c.sPvFiltro_IniciativaAge;

    // By appointment or contact date: every work order of the contact with
    // the value of all its live parts and services; by closing date only the
    // orders closed in the window. A cancelled order is no order: its
    // contact counts as one without it; a cancelled line adds nothing.
    sql.sPvSql_Agendamento =
        cabeca(true) +
        QStringLiteral("        coalesce(sum(PECA.VALOR_VENDA),0) + coalesce(sum(SER.VALOR_VENDA),0) VALOR_VENDA ") +
        juncoesContato(revisao) +
        QStringLiteral("  left outer join OFI_ORDEM_SERVICO OS on OS.EMPRESA = ATE.EMPRESA and OS.REVENDA = ATE.REVENDA "
                       "and OS.CONTATO = ATE.CONTATO and OS.SITUACAO_OS <> 7") +
        sPvJuncao_EncerramentoOS +
        somaLinhas(QStringLiteral("OFI_PECA_OS"), valorPeca(QStringLiteral("LIN")), QStringLiteral("PECA")) +
        somaLinhas(QStringLiteral("OFI_SERVICO_OS"), QStringLiteral("LIN.VAL_SERVICO * LIN.QUANTIDADE"),
                   QStringLiteral("SER")) +
        origens() + c.sPvFiltro_TipoDataAge + filtros + agrupamento(sPvCampo_TipoDataAge, true);

    // By the end date of each service type: a work order once per contact,
    // with the values of the service types that ended in the period; the
    // contact itself counts in the period its first type ended (CONTATOS). Parts
    // and services meet through the list of the order's service types, so
    // neither is counted once per line group of the other.
    // An end on any of the period's days, whatever its time of day.
    auto fim = [&](const char* campo) { return e_.PeriodoSql(QString::fromLatin1(campo)); };
    auto valorTerminado = [&](const QString& grupo) {
        return QStringLiteral("coalesce(sum(case when (%1.TIPO_SERVICO_OS = 'G' and %2) or "
                              "(%1.TIPO_SERVICO_OS = 'E' and %3) or (%1.TIPO_SERVICO_OS = 'I' and "
                              "%4) or (%1.TIPO_SERVICO_OS = 'R' and %5) then "
                              "cast(%1.VALOR_VENDA as numeric(12, 2)) else 0 end), 0)")
            .arg(grupo, fim("OS.DTA_FIM_GARANTIA"), fim("OS.DTA_FIM_EXTERNO"), fim("OS.DTA_FIM_INTERNO"),
                 fim("OS.DTA_FIM_REVISAO"));
    };
    auto grupoPorTipo = [](const QString& tabela, const QString& linha, const QString& valor, const QString& alias) {
        return QStringLiteral("  left outer join (select %2.EMPRESA, %2.REVENDA, %2.NRO_OS, TS.TIPO_SERVICO_OS, sum(%3) "
                              "VALOR_VENDA                      from %1 %2 ")
                   .arg(tabela, linha, valor) +
               tipoServico(linha) + QStringLiteral(" where %1.SITUACAO = 'N'").arg(linha) +
               QStringLiteral("                     group by %1.EMPRESA, %1.REVENDA, %1.NRO_OS, TS.TIPO_SERVICO_OS) %2 "
                              "on %2.EMPRESA = OS.EMPRESA and %2.REVENDA = OS.REVENDA and %2.NRO_OS = OS.NRO_OS and "
                              "%2.TIPO_SERVICO_OS = TOS.TIPO_SERVICO_OS ")
                   .arg(linha, alias);
    };
    sql.sPvSql_Agendamento_TipoServico =
        cabeca(false) + QStringLiteral("        ") + valorTerminado(QStringLiteral("PECA")) + QStringLiteral(" + ") +
        valorTerminado(QStringLiteral("SERV")) + QStringLiteral(" VALOR_VENDA, ") + contatoNoPrimeiroFim() +
        juncoesContato(revisao) +
        QStringLiteral("  inner join OFI_ORDEM_SERVICO OS on OS.EMPRESA = ATE.EMPRESA and OS.REVENDA = ATE.REVENDA and "
                       "OS.CONTATO = ATE.CONTATO  left outer join (select POS.EMPRESA, POS.REVENDA, POS.NRO_OS, "
                       "TS.TIPO_SERVICO_OS                      from OFI_PECA_OS POS ") +
        tipoServico(QStringLiteral("POS")) + QStringLiteral(" where POS.SITUACAO = 'N'") +
        QStringLiteral("                    union                    select SOS.EMPRESA, SOS.REVENDA, SOS.NRO_OS, "
                       "TS.TIPO_SERVICO_OS                      from OFI_SERVICO_OS SOS ") +
        tipoServico(QStringLiteral("SOS")) + QStringLiteral(" where SOS.SITUACAO = 'N'") +
        QStringLiteral(") TOS on TOS.EMPRESA = OS.EMPRESA and TOS.REVENDA = OS.REVENDA and TOS.NRO_OS = OS.NRO_OS ") +
        grupoPorTipo(QStringLiteral("OFI_PECA_OS"), QStringLiteral("POS"),
                     valorPeca(QStringLiteral("POS")), QStringLiteral("PECA")) +
        grupoPorTipo(QStringLiteral("OFI_SERVICO_OS"), QStringLiteral("SOS"),
                     QStringLiteral("SOS.VAL_SERVICO * SOS.QUANTIDADE"), QStringLiteral("SERV")) +
        origens() + QStringLiteral("   and (") + fim("OS.DTA_FIM_EXTERNO") + QStringLiteral(" OR ") +
        fim("OS.DTA_FIM_INTERNO") + QStringLiteral(" OR ") + fim("OS.DTA_FIM_GARANTIA") + QStringLiteral(" OR ") +
        fim("OS.DTA_FIM_REVISAO") + QStringLiteral(")   and OS.SITUACAO_OS <> 7") + filtros + agrupamento(kDataTipoServico, false);
}

// --- Documents ------------------------------------------------------------------------

void CalculoAgendamento::GravaAnaliticoAgendamento(int vendedor, const TClientDataSet& fonte)
{
    TClientDataSet& cds = e_.IniciaAnalitico(QStringLiteral("A"), vendedor, fonte.FieldByName(QStringLiteral("VENDEDOR")).AsInteger(),
                                             fonte.FieldByName(QStringLiteral("NOME_VENDEDOR")).AsString(),
                                             QStringLiteral("AD"), QStringLiteral("AGENDAMENTO"));
    try {
        auto copia = [&](const char* destino, const char* origem) {
            const TField& o = fonte.FieldByName(QString::fromLatin1(origem));
            if (!o.IsNull())
                cds.FieldByName(QString::fromLatin1(destino)).SetAsString(o.AsString());
        };
        copia("DES_TIPO_CONTATO", "DES_TIPO_CONTATO");
        copia("CLIENTE", "NOME_CLIENTE");
        copia("CONTATO", "CONTATO");
        copia("NRO_OS", "NRO_OS");
        copia("NOME_DEPARTAMENTO", "NOME_DEPARTAMENTO");
        copia("DES_CATEGORIA_OS", "DES_CATEGORIA_OS");
        cds.FieldByName(QStringLiteral("EMPRESA_CONTATO")).SetAsInteger(fonte.FieldByName(QStringLiteral("EMPRESA")).AsInteger());
        cds.FieldByName(QStringLiteral("REVENDA_CONTATO")).SetAsInteger(fonte.FieldByName(QStringLiteral("REVENDA")).AsInteger());
        const TField& data = fonte.FieldByName(QStringLiteral("DATA"));
        if (!data.IsNull())
            cds.FieldByName(QStringLiteral("DTA_VENDA")).SetAsDateTime(data.AsDateTime());
        cds.FieldByName(QStringLiteral("STATUS")).SetAsString(textoStatusAgendamento(texto(fonte, "STATUS")));
        cds.FieldByName(QStringLiteral("INICIATIVA")).SetAsString(textoIniciativaAgendamento(texto(fonte, "ATIVO_PASSIVO")));
        cds.FieldByName(QStringLiteral("VAL_VENDA")).SetAsFloat(numero(fonte, "VALOR_VENDA"));
        cds.Post();
    } catch (...) {
        cds.Cancel();
        throw;
    }
}

// --- Commission -------------------------------------------------------------------------

void CalculoAgendamento::BuscaFaixaAgendamento(double& percentual, double& valorContato, double valor)
{
    const std::vector<double> faixa =
        buscaFaixa(*e_.ctx.cdsRegraAux, valor, {QStringLiteral("PER_FAIXA"), QStringLiteral("VALOR_FAIXA")});
    percentual = faixa[0];
    valorContato = faixa[1];
}

void CalculoAgendamento::comissao(TClientDataSet& r)
{
    const TClientDataSet& regra = *e_.ctx.cdsRegraAux;
    const double vendas = numero(r, "TOTAL_VENDAS");
    const double contatos = numero(r, "TOTAL_QTDE_CONTATOS");
    double p = 0, v = 0;
    if (numero(regra, "PER_COMISSAO") != 0)
        p = numero(regra, "PER_COMISSAO");
    else if (numero(regra, "VAL_POR_CONTATO") != 0)
        v = numero(regra, "VAL_POR_CONTATO");
    else if (numero(regra, "FAIXA1_FIM") != 0)
        BuscaFaixaAgendamento(p, v, texto(regra, "TIPO_FAIXA") == QLatin1String("V") ? vendas : contatos);

    const double c = p != 0 ? percentCents(vendas, p) : roundCents(contatos * v);
    e_.AcumulaResumo(r.FieldByName(QStringLiteral("VENDEDOR")).AsInteger(), QStringLiteral("TOTAL_AGENDAMENTO"), c,
                     QStringLiteral("N"));
    r.FieldByName(QStringLiteral("TOTAL_COMISSAO")).SetAsFloat(numero(r, "TOTAL_COMISSAO") + c);
    r.FieldByName(QStringLiteral("VAL_POR_CONTATO")).SetAsFloat(v);
    r.FieldByName(QStringLiteral("PER_COMISSAO")).SetAsFloat(p);
}

// --- The rule -----------------------------------------------------------------------------

void CalculoAgendamento::CalculaComissaoAgendamento(int codRegra)
{
    CarregaRegra(codRegra);
    if (e_.ctx.cdsRegraAux->IsEmpty())
        return;  // a rule without its scheduling row computes nothing
    e_.ctx.iPvIdx = 0;
    e_.iniciaProgresso(kFase, 0);
    MontaSQLAgendamento();
    TClientDataSet& busca = e_.AbreBusca(sPvTipoDataSelecao == QLatin1String("T") ? sql.sPvSql_Agendamento_TipoServico
                                                                                  : sql.sPvSql_Agendamento);
    busca.SetIndexFieldNames(QStringLiteral("VENDEDOR;CONTATO"));
    e_.iniciaProgresso(kFase, busca.RecordCount());
    const QString incidencia = texto(*e_.ctx.cdsRegraAux, "INCIDENCIA");
    // By service type a contact read in several periods counts in one of
    // them; in every other selection each row is a contact.
    const TField* contatos = busca.FindField(QStringLiteral("CONTATOS"));
    for (busca.First(); !busca.Eof(); busca.Next()) {
        const double valor = numero(busca, "VALOR_VENDA");
        const int quantidade = contatos ? contatos->AsInteger() : 1;
        for (int v : e_.creditados(incidencia, busca.FieldByName(QStringLiteral("VENDEDOR")).AsInteger())) {
            GravaAnaliticoAgendamento(v, busca);
            e_.GravaRegraComissao(QStringLiteral("AG"), v, valor, 0, 0, 0, quantidade, 0, 0, 0, 0);
        }
        e_.passoProgresso();
    }
    e_.FechaRegra([this](TClientDataSet& r) { comissao(r); });
}

void registraCalculoAgendamento(CalculatorRegistry& registry)
{
    registry.add(QStringLiteral("A"), [](CalculationEngine& engine, int codRegra) {
        CalculoAgendamento(engine).CalculaComissaoAgendamento(codRegra);
    });
}

}  // namespace commissions
