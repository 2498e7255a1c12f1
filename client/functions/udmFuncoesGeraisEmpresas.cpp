// The SQL of the pick lists of companies, dealerships and brands a user may
// choose on a screen (menu entry). User 0 and the users of group 0 see every
// dealership of GER_REVENDA; any other user only the company and dealership
// pairs granted to him for the menu entry in GER_USUARIO_MENU. The operations
// only build the text; the caller runs it.
#include "client/functions/udmFuncoesGerais.h"

#include "client/session/uAplicacao.h"
#include "client/utils/FiltrosSQL.h"
#include "platform/data/Formats.h"

namespace {

// The dealerships granted to the user for the menu entry, before the order clause.
QString RevendasConcedidas(const QString& colunas, int PMenu, int PUsuario)
{
    return QStringLiteral("select ") + colunas +
           QStringLiteral(" from GER_USUARIO_MENU GMU"
                          " inner join GER_REVENDA GR on (GR.EMPRESA = GMU.EMPRESA and GR.REVENDA = GMU.REVENDA)"
                          " where GMU.USUARIO = ") +
           QString::number(PUsuario) + QStringLiteral(" and GMU.MENU = ") + QString::number(PMenu);
}

// Brand lists are cut into IN groups of this many codes.
constexpr int kMarcasPorGrupo = 995;

}  // namespace

bool TdmFuncoesGerais::usuarioRestrito(int PUsuario)
{
    return PUsuario != 0 && BuscaGrupo(PUsuario) != 0;
}

QString TdmFuncoesGerais::BuscaEmpresaRevendaUsuario(int PMenu, int PUsuario)
{
    if (!usuarioRestrito(PUsuario))
        return QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA order by EMPRESA, REVENDA");
    return RevendasConcedidas(QStringLiteral("GR.EMPRESA, GR.REVENDA, GR.NOME_FANTASIA"), PMenu, PUsuario) +
           QStringLiteral(" order by GR.EMPRESA, GR.REVENDA");
}

QString TdmFuncoesGerais::BuscaEmpresaRevendaUsuarioVendedorPadrao(int PMenu, int PUsuario)
{
    if (!usuarioRestrito(PUsuario))
        return QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA order by EMPRESA, REVENDA");
    return RevendasConcedidas(QStringLiteral("GR.EMPRESA, GR.REVENDA, GR.NOME_FANTASIA"), PMenu, PUsuario) +
           QStringLiteral(" and exists (Select REVENDA from GER_USUARIO_REVENDA where EMPRESA = GR.EMPRESA and REVENDA = GR.REVENDA"
                          " and USUARIO = ") +
           QString::number(PUsuario) + QStringLiteral(" and VISUALIZAR_VENDEDORES = 'S') order by GR.EMPRESA, GR.REVENDA");
}

QString TdmFuncoesGerais::BuscaRevendaUsuario(int PMenu, int PUsuario)
{
    const QString empresa = QString::number(session().Empresa());
    if (!usuarioRestrito(PUsuario))
        return QStringLiteral("select REVENDA, NOME_FANTASIA from GER_REVENDA where EMPRESA = ") + empresa +
               QStringLiteral(" order by EMPRESA, REVENDA");
    return RevendasConcedidas(QStringLiteral("GR.REVENDA, GR.NOME_FANTASIA"), PMenu, PUsuario) + QStringLiteral(" and GR.EMPRESA = ") +
           empresa + QStringLiteral(" order by GR.EMPRESA, GR.REVENDA");
}

QString TdmFuncoesGerais::BuscaEmpresaUsuario(int PMenu, int PUsuario)
{
    if (!usuarioRestrito(PUsuario))
        return QStringLiteral("select distinct EMPRESA, RAZAO_SOCIAL from GER_REVENDA order by EMPRESA");
    return RevendasConcedidas(QStringLiteral("distinct GR.EMPRESA, RAZAO_SOCIAL"), PMenu, PUsuario) + QStringLiteral(" order by GR.EMPRESA");
}

QString TdmFuncoesGerais::BuscaMarcaUsuario(int PMenu, int PUsuario)
{
    if (!usuarioRestrito(PUsuario))
        return QStringLiteral("SELECT distinct GR.MARCA, M.NOME_MARCA FROM GER_REVENDA GR inner join GER_MARCA M on (M.MARCA = GR.MARCA)"
                              " order by GR.MARCA");
    return QStringLiteral("SELECT distinct GR.MARCA, M.NOME_MARCA FROM GER_USUARIO_MENU GUM"
                          " inner join GER_REVENDA GR on (GR.EMPRESA = GUM.EMPRESA and GR.REVENDA = GUM.REVENDA)"
                          " inner join GER_MARCA M on (M.MARCA = GR.MARCA)"
                          " where GUM.USUARIO = ") +
           QString::number(PUsuario) + QStringLiteral(" and GUM.MENU = ") + QString::number(PMenu) + QStringLiteral(" order by GR.MARCA");
}

QString TdmFuncoesGerais::BuscaRevendaMarcaUsuario(int PMenu, int PUsuario, const QString& PMarca, const QString& PSelecao)
{
    if (PSelecao == u"N")
        return QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA where ") +
               MontaFiltroLista(QStringLiteral("MARCA"), PMarca, QStringLiteral("in"), kMarcasPorGrupo, true) +
               QStringLiteral(" order by EMPRESA, REVENDA");
    // The brand comes from the screen: quoted, never pasted bare.
    if (usuarioRestrito(PUsuario))
        return QStringLiteral("select GR.EMPRESA, GR.REVENDA, GR.NOME_FANTASIA from GER_USUARIO_MENU GMU"
                              " inner join GER_REVENDA GR on (GR.EMPRESA = GMU.EMPRESA and GR.REVENDA = GMU.REVENDA and GR.MARCA = ") +
               QuotedStr(PMarca) + QStringLiteral(") where GMU.USUARIO = ") + QString::number(PUsuario) +
               QStringLiteral(" and GMU.MENU = ") + QString::number(PMenu) + QStringLiteral(" order by GR.EMPRESA, GR.REVENDA");
    return QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA where MARCA = ") + QuotedStr(PMarca) +
           QStringLiteral(" order by EMPRESA, REVENDA");
}
