#pragma once
// The parts data module. Of it the client keeps one question to the server's
// parts module: whether the origin-percentage price policy applies to a parts
// origin, and its percentage. This client never creates the module, so
// callers ask through utilizaPoliticaOrigemPercentual, which answers false
// (percentage 0) while no module exists.
#include <QObject>
#include <QString>
#include <memory>

class TdmConexao;
class TdmPecaServerClient;

class TdmPeca : public QObject {
    Q_OBJECT
public:
    // Works on `conexao` (the global connection module when null); the proxy
    // is made on its connection.
    explicit TdmPeca(TdmConexao* conexao = nullptr, QObject* parent = nullptr);
    ~TdmPeca() override;

    bool UtilizaPoliticaOrigemPercentual(int Empresa, int Revenda, const QString& Origem, double& Percentual);

private:
    std::unique_ptr<TdmPecaServerClient> proxy_;
};

// The parts module of the process; null while none was created.
extern TdmPeca* dmPeca;

namespace functions {

// dmPeca's answer, or false and 0 without calling anything while there is no
// parts module.
bool utilizaPoliticaOrigemPercentual(int empresa, int revenda, const QString& origem, double& percentual);

}  // namespace functions
