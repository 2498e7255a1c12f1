#pragma once
// TdmVeiculoCompartilhado: the client face of the application server's
// TdmVeiculoCompartilhadoServer
// module. Creating it binds its client datasets to the server, creates its
// proxy and asks the server for its server-side module.
#include <QObject>

class TAplicacao;
class TdmConexao;
class TSQLConnection;

class TdmVeiculoCompartilhado : public QObject {
    Q_OBJECT
public:
    // Works on `conexao` (the global connection module when null).
    explicit TdmVeiculoCompartilhado(TdmConexao* conexao = nullptr, QObject* parent = nullptr);
    ~TdmVeiculoCompartilhado() override;

    // Tells the server module about the connection (the server receives null).
    void AtribuiConexao(TSQLConnection* pfConexao);
};

extern TdmVeiculoCompartilhado* dmVeiculoCompartilhado;
