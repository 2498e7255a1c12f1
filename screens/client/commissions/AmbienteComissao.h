#pragma once
// The stand-in of the commission screens' pictures and one logged-in client
// (company 1, dealership 1, user 1), made once for every screen of the run on
// a small demo database, published as the process's session, connection,
// commission and general-functions modules, with the components reading
// through the server.
#include <memory>

#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/functions/udmFuncoesGerais.h"
#include "client/utils/UVariaveis.h"
#include "screens/ServidorDemo.h"

namespace screens::comissao {

struct Ambiente : ServidorDemo {
    std::unique_ptr<TdmVazozidizIzovezodazor> dm;
    std::unique_ptr<TdmFuncoesGerais> funcoes;

    Ambiente() : ServidorDemo(300, 7)
    {
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetUsuario(1);
        apl.SetNomeEmpresa(QStringLiteral("ZELT MOTORS"));
        apl.SetRazaoSocial(QStringLiteral("ZELT MOTORS CENTRO LTDA"));
        apl.SetNomeUsuario(QStringLiteral("ADMINISTRADOR"));
        dm = std::make_unique<TdmVazozidizIzovezodazor>(conexao.get(), &apl);
        funcoes = std::make_unique<TdmFuncoesGerais>(conexao.get(), &apl);
        publica();
    }

    // Makes this client the process's session again: a picture of the login
    // or the main window runs a session of its own, which leaves the
    // process's modules when it ends.
    void publica()
    {
        Aplicacao = &apl;
        dmConexao = conexao.get();
        dmVazozidizIzovezodazor = dm.get();
        dmFuncoesGerais = funcoes.get();
        TecnologiaGlobal = QStringLiteral("DATASNAP");
        BancoDadosGlobal = apl.BancoDados();
        RemoteServerGlobal = &conexao->DSProviderdmConexao;
        ConexaoSCGlobal = conexao->xPbConexaoSC.get();
    }
};

inline Ambiente& ambiente()
{
    static Ambiente a;
    a.publica();
    return a;
}

}  // namespace screens::comissao
