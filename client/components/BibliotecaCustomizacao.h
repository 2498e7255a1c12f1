#pragma once
// The customization library of a maintenance screen (the C interface is in
// CustomizacaoDLL.h): where it lies, the checks before the loader sees it, the
// two calls and the checks of their answers. One object holds the library for
// one call; it is released when the object goes away.
//
// Only "customizacao_<n>.so" inside the folder "CustomizacaoDLL" beside the
// executable runs, loaded by its absolute path: the folder must be that very
// folder (not a link to another), the file a regular file whose real location
// is inside it. A library refused by these checks or by the loader, lacking an
// export, or answering something other than the JSON object described, counts
// as a library that did not load; motivo() says why.
#include "client/components/CustomizacaoDLL.h"
#include "client/utils/uObjetoJson.h"
#include "platform/os/SharedLibrary.h"

#include <QString>
#include <optional>

namespace components {

class BibliotecaCustomizacao {
public:
    // The folder beside the executable (its real path) and the file name of
    // the library of a menu entry.
    static QString pasta();
    static QString nomeArquivo(int menu);
    // The folder exists and lists a "*.so" whose name is exactly the expected
    // one, letter case included (the checks of carrega() come later).
    static bool existe(int menu);

    // Checks and loads the library of the menu entry; false with motivo().
    bool carrega(int menu);

    // The calls; nullopt (with motivo()) when the answer is not the object
    // the interface describes. The answer of DLLListaCamposBotoes always has
    // both arrays (empty when left out).
    std::optional<TJson> listaCamposBotoes();
    std::optional<TJson> customizado(const TJson& entrada);

    QString motivo() const { return motivo_; }

private:
    bool recusa(const QString& motivo);
    std::optional<TJson> respostaObjeto(const char* funcao, const char* resposta);

    os::SharedLibrary biblioteca_;
    DLLListaCamposBotoesFn lista_ = nullptr;
    DLLCustomizadoFn customizado_ = nullptr;
    QString arquivo_;
    QString motivo_;
};

// Shows why a library was refused, the first time only in a run of the
// program (a screen calls it on every show and every field left).
void avisaRecusaCustomizacao(const QString& motivo);
// The next refusal is shown again (tests of the notice).
void reiniciaAvisoCustomizacao();

}  // namespace components
