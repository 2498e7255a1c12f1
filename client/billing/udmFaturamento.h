#pragma once
// TdmFaturamento: the client face of the application server's TdmFaturamentoServer
// module. Creating it binds its client datasets to the server, creates its
// proxy and asks the server for its server-side module.
#include <QObject>

class TAplicacao;
class TdmConexao;
class TSQLConnection;

class TdmFaturamento : public QObject {
    Q_OBJECT
public:
    // Works on `conexao` (the global connection module when null).
    explicit TdmFaturamento(TdmConexao* conexao = nullptr, QObject* parent = nullptr);
    ~TdmFaturamento() override;

    // Binds the datasets, creates the proxy and the server-side module.
    void SetaConexao(QObject* apl);
};

extern TdmFaturamento* dmFaturamento;
