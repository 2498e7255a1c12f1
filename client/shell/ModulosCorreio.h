#pragma once
// The modules the mail screens work on; each left null is the process's own
// (dmGeralBD, dmGeral, Aplicacao, dmConexao).
#include <QRect>
#include <QString>

class QPushButton;
class QWidget;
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

// A button of the mail screens: named, captioned and placed.
QPushButton* botaoCorreio(QWidget* pai, const char* nome, const QString& legenda, const QRect& area);

}  // namespace shell
