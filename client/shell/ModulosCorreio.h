#pragma once
// The modules the mail screens work on; each left null is the process's own
// (dmGeralBD, dmGeral, Aplicacao, dmConexao).
class TAplicacao;
class TdmConexao;
class TdmGeral;
class TdmGeralBD;

namespace shell {

struct ModulosCorreio {
    TdmGeralBD* bd = nullptr;
    TdmGeral* geral = nullptr;
    TAplicacao* apl = nullptr;
    TdmConexao* conexao = nullptr;

    TdmGeralBD& modulo() const;
    TdmGeral& dados() const;
    TAplicacao& sessao() const;
    TdmConexao& conexaoServidor() const;
};

}  // namespace shell
