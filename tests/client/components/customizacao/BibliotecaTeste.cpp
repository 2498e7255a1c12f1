// A customization library for the tests of the entry point. What it answers
// comes from files beside it, so one build serves every case:
//   lista.json    the answer of DLLListaCamposBotoes ("{}" when missing)
//   retorno.json  the answer of DLLCustomizado ({"CAMPORETORNO":[]} when missing)
// and each request it receives is appended to recebido.txt, one per line.
// Built with SEM_DLLCUSTOMIZADO it lacks its second export.
#include "client/components/CustomizacaoDLL.h"

#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string resposta;

std::string pastaPropria()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&pastaPropria), &info) || !info.dli_fname)
        return ".";
    const std::string arquivo = info.dli_fname;
    const auto barra = arquivo.rfind('/');
    return barra == std::string::npos ? "." : arquivo.substr(0, barra);
}

const char* respondeArquivo(const char* nome, const char* padrao)
{
    std::ifstream in(pastaPropria() + "/" + nome, std::ios::binary);
    if (!in) {
        resposta = padrao;
    } else {
        std::ostringstream s;
        s << in.rdbuf();
        resposta = s.str();
    }
    return resposta.c_str();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* DLLListaCamposBotoes(void)
{
    return respondeArquivo("lista.json", "{}");
}

#ifndef SEM_DLLCUSTOMIZADO
extern "C" __attribute__((visibility("default"))) const char* DLLCustomizado(const char* entrada)
{
    std::ofstream(pastaPropria() + "/recebido.txt", std::ios::app) << entrada << '\n';
    return respondeArquivo("retorno.json", "{\"CAMPORETORNO\":[]}");
}
#endif
