#pragma once
// A commission client published as the process's: the session, the
// connection module, the commission and general-functions modules, and the
// components in the application-server mode on that connection. Everything
// is unpublished when the object goes away (before the modules are freed).
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/functions/udmFuncoesGerais.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/utils/UVariaveis.h"

namespace comissao {

class ClienteProcesso {
public:
    ClienteProcesso(TAplicacao& apl, TdmConexao& conexao, TdmVazozidizIzovezodazor* dm, TdmFuncoesGerais* funcoes)
    {
        Aplicacao = &apl;
        dmConexao = &conexao;
        dmVazozidizIzovezodazor = dm;
        dmFuncoesGerais = funcoes;
        TecnologiaGlobal = QStringLiteral("DATASNAP");
        BancoDadosGlobal = apl.BancoDados();
        RemoteServerGlobal = &conexao.DSProviderdmConexao;
        ConexaoSCGlobal = conexao.xPbConexaoSC.get();
    }
    ~ClienteProcesso()
    {
        TecnologiaGlobal.clear();
        BancoDadosGlobal.clear();
        RemoteServerGlobal = nullptr;
        ConexaoSCGlobal = nullptr;
        dmFuncoesGerais = nullptr;
        dmVazozidizIzovezodazor = nullptr;
        dmConexao = nullptr;
        Aplicacao = nullptr;
    }
    ClienteProcesso(const ClienteProcesso&) = delete;
    ClienteProcesso& operator=(const ClienteProcesso&) = delete;
};

}  // namespace comissao
