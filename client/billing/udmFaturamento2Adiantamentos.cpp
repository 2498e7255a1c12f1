// Consortium advances and title selection: which receivables (FIN_TITULO) may
// be taken for an advance. A title is a consortium title when it has quota
// rows (FIN_TITULO_COTA) or its department belongs to the consortium sector
// (GER_DEPARTAMENTO.SETOR "C").
#include "client/billing/udmFaturamento2.h"

#include "client/session/udmConexao.h"
#include "platform/data/Formats.h"

namespace {

// The sector of the consortium departments.
const QString kSetorConsorcio = QStringLiteral("C");

}  // namespace

void TdmFaturamento2::ligaAdiantamentos()
{
    // Called from the constructor, so the limits on the selected value apply from the first post.
    cdsTituloAux.BeforePost = [this](TClientDataSet& d) { cdsTituloAuxBeforePost(d); };
}

bool TdmFaturamento2::UsaAdiantamentoConsorcio(int iPfEmpresa, int iPfRevenda)
{
    // The coalesce turns a null setting into "N". The comparison is exact: "S" gives true, while
    // "N" or a lower-case "s" gives false.
    return ligacao_.conexao().ExecutaSQLString(
               QStringLiteral("select coalesce(USA_ADIANTAMENTO, 'N') UsaAdiantamento   from COT_PARAMETRO where EMPRESA = ") +
               QString::number(iPfEmpresa) + QStringLiteral("  and REVENDA = ") + QString::number(iPfRevenda)) == u"S";
}

bool TdmFaturamento2::SetorDoTituloHeConsorcio(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfDepartamento)
{
    const QString empresa = QString::number(iPfEmpresa);
    const QString revenda = QString::number(iPfRevenda);
    cdsCAux.Close();
    // A department above 0 decides alone and the contact is ignored. With department 12 and
    // contact 500 the sector of department 12 is read; with department 0 the query goes through
    // CAC_CONTATO to find the department of contact 500.
    if (iPfDepartamento > 0)
        cdsCAux.CommandText = QStringLiteral("select SETOR   from GER_DEPARTAMENTO  where EMPRESA = ") + empresa +
                              QStringLiteral("   and REVENDA = ") + revenda + QStringLiteral("   and DEPARTAMENTO = ") +
                              QString::number(iPfDepartamento);
    else
        cdsCAux.CommandText =
            QStringLiteral("select gd.SETOR   from GER_DEPARTAMENTO gd        inner join CAC_CONTATO cc           on cc.EMPRESA = "
                           "gd.EMPRESA          and cc.REVENDA = gd.REVENDA          and cc.DEPARTAMENTO = gd.DEPARTAMENTO  "
                           "where gd.EMPRESA = ") +
            empresa + QStringLiteral("   and gd.REVENDA = ") + revenda + QStringLiteral("   and cc.CONTATO = ") +
            QString::number(iPfContato);
    cdsCAux.Open();
    // The text is taken out before Close, since the field's value belongs to the open dataset.
    // cdsCAux is shared with TituloValidoParaAdiantamentoConsorcio, so neither method may rely on
    // its content between calls.
    const QString setor = cdsCAux.FieldByName(QStringLiteral("SETOR")).AsString();
    cdsCAux.Close();
    return setor == kSetorConsorcio;
}

QString TdmFaturamento2::ComplementoSQLCotasDeConsorcio(const QString& sPfAliasTitulo, bool bPfSetorDoTituloHeConsorcio)
{
    // The three pieces change together. True gives "quota count > 0 or departments with SETOR =
    // 'C' > 0"; false gives "quota count = 0 and departments with SETOR <> 'C' > 0". The false
    // form thus needs an existing department with a non-null sector: a title with neither quotas
    // nor such a department matches neither form.
    const QString comparacao = bPfSetorDoTituloHeConsorcio ? QStringLiteral("> ") : QStringLiteral("= ");
    const QString ligacao = bPfSetorDoTituloHeConsorcio ? QStringLiteral("or") : QStringLiteral("and");
    const QString setor = bPfSetorDoTituloHeConsorcio ? QStringLiteral("= ") : QStringLiteral("<> ");
    QString sql = QStringLiteral(
                      " and (       (        (select count(*)           from FIN_TITULO_COTA ftc          where ftc.EMPRESA = "
                      "%ft%.EMPRESA            and ftc.REVENDA = %ft%.REVENDA            and ftc.TITULO = %ft%.TITULO     "
                      "       and ftc.DUPLICATA = %ft%.DUPLICATA            and ftc.CLIENTE = %ft%.CLIENTE        ) ") +
                  comparacao + QStringLiteral(" 0") + QStringLiteral("      ) ") + ligacao + QStringLiteral("       ( ") +
                  QStringLiteral("        (select count(*) ") + QStringLiteral("           from GER_DEPARTAMENTO gd ") +
                  QStringLiteral("          where gd.EMPRESA = %ft%.EMPRESA ") +
                  QStringLiteral("            and gd.revenda = %ft%.REVENDA ") +
                  QStringLiteral("            and gd.DEPARTAMENTO = %ft%.DEPARTAMENTO ") +
                  QStringLiteral("            and gd.SETOR ") + setor + QuotedStr(kSetorConsorcio) +
                  QStringLiteral("        ) > 0 ") + QStringLiteral("       ) ") + QStringLiteral("     ) ");
    // Replacing the marker at the end reaches each of its uses in both subqueries at once; with
    // alias "ft", "%ft%.EMPRESA" becomes "ft.EMPRESA".
    return sql.replace(QStringLiteral("%ft%"), sPfAliasTitulo);
}

bool TdmFaturamento2::TituloValidoParaAdiantamentoConsorcio(int iPfEmpresa, int iPfRevenda, int iPfTitulo,
                                                            const QString& sPfDuplicata, int iPfCliente, const QString& sPfTipo,
                                                            bool bPfSetorDoTituloHeConsorcio)
{
    cdsCAux.Close();
    // "ft" is both the alias of FIN_TITULO here and the one given to the complement; the two must
    // stay equal or the subqueries lose their link to the title.
    cdsCAux.CommandText = QStringLiteral("select count(*)   from FIN_TITULO ft  where ft.EMPRESA = ") + QString::number(iPfEmpresa) +
                          QStringLiteral("   and ft.REVENDA = ") + QString::number(iPfRevenda) +
                          QStringLiteral("   and ft.TITULO = ") + QString::number(iPfTitulo) +
                          QStringLiteral("   and ft.DUPLICATA = ") + QuotedStr(sPfDuplicata) +
                          QStringLiteral("   and ft.CLIENTE = ") + QString::number(iPfCliente) +
                          QStringLiteral("   and ft.TIPO = ") + QuotedStr(sPfTipo) +
                          ComplementoSQLCotasDeConsorcio(QStringLiteral("ft"), bPfSetorDoTituloHeConsorcio);
    cdsCAux.Open();
    // A count without grouping returns one row even when no title matches, so the first field can
    // be read without an empty check. It is read by position because the column has no alias.
    const int titulos = cdsCAux.Fields(0).AsInteger();
    cdsCAux.Close();
    return titulos > 0;
}

void TdmFaturamento2::cdsTituloAuxBeforePost(TClientDataSet& DataSet)
{
    TField& valor = DataSet.FieldByName(QStringLiteral("VALOR"));
    TField& selecionado = DataSet.FieldByName(QStringLiteral("VALOR_SELECIONADO"));
    // Together the two limits leave the smallest of the three values: with VALOR 100, a selection
    // of 150 and a ceiling of 80, the selection becomes 100 and then 80.
    if (valor.AsFloat() < selecionado.AsFloat())
        selecionado.SetAsFloat(valor.AsFloat());
    // With the initial ceiling of 0 a positive selection is cut to 0, so the caller must set
    // Vlr_Maximo_Adto before rows are posted. The ceiling applies to each row by itself, not to
    // the sum of the selected rows.
    if (selecionado.AsFloat() > Vlr_Maximo_Adto)
        selecionado.SetAsFloat(Vlr_Maximo_Adto);
}
