#pragma once
// The client of the payroll system's movement import, reached through the
// dealership system's web API ("/Humanus/ImportarMovimento" and
// "/Humanus/ExcluirMovimento" under the session's web address, followed by
// "/<company>/<dealership>"). A client is made by
// TdmFuncoesGerais::CriaHumanusAPI, given its default values, used for one
// import and released: the error lines, the error file name and the CPF of
// each sent movement belong to the last call.
//
// Requests block the main thread (see uRequisicaoWeb). Nothing here shows a
// dialog: failures become lines of Erros(), which the caller shows.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "client/utils/uObjetoJson.h"

#include <nlohmann/json.hpp>

class QIODevice;
class TAplicacao;
class TClientDataSet;
class TdmConexao;

// How the payroll answered the last call: it took the import or deletion
// whole; it took the import but the movements of the CPFs it named
// (CpfsRecusados); it refused it, or the call failed before the payroll could
// take it (nothing changed there); or the request went out and its answer was
// lost (the connection cut, the wait for the answer ran out), or the payroll
// took part of it without naming which: what it holds is not known.
enum class TDesfechoHumanus { Aceito, AceitoSalvoCpfs, Recusado, Desconhecido };

class IHumanusAPI {
public:
    virtual ~IHumanusAPI() = default;
    // Stores the value a movement takes when its record lacks the field `nome`
    // (or holds null there): a date as its short date text, a number as a JSON
    // number, anything else as its text. Returns the same client, for chaining.
    virtual IHumanusAPI& AddValorDefault(const QString& nome, const QVariant& valor) = 0;
    // Sends every record of `registroMov` as one import under the
    // identification. True when the call went through and no error line came
    // back. No dataset is an error line; an empty one sends nothing and
    // answers false without a line.
    virtual bool ImportarMovimento(const QString& identificacaoProcesso, TClientDataSet* registroMov) = 0;
    // Asks the payroll system to drop an import; true when no error line came.
    // The payroll's own answer that it holds no such import (404 with exactly
    // {"error": "Processo <identificação> não encontrado."}) is an error line,
    // but Desfecho() says Aceito: the payroll holds nothing of it, as asked.
    // Any other 404 is a refusal whose line names the address asked.
    virtual bool ExcluirMovimento(const QString& identificacaoProcesso) = 0;
    // The error lines of the last call (owned by the client).
    virtual QStringList& Erros() = 0;
    // identificacaoProcesso + ".txt" after an import, else empty.
    virtual QString NomeArq() const = 0;
    // How the payroll answered the last call.
    virtual TDesfechoHumanus Desfecho() const = 0;
    // The CPFs whose movements the payroll named as not taken in its answer
    // to the last import.
    virtual QStringList CpfsRecusados() const = 0;
};

class THumanusAPI : public IHumanusAPI {
public:
    // The authenticated web request (ExecutaRequisicaoAutenticada's signature);
    // tests put a transport failure in its place.
    using TRequisicaoAutenticada =
        std::function<void(const QString& base, const QString& rota, const QString& metodo, const QString& corpo,
                           const QString& usuario, const QString& senha, int codUsuario, QIODevice* streamResposta,
                           QString& resposta)>;

    // Works on the connection module and the session given (the process's when
    // null): the CPF look-up runs on the first, the address, login and
    // company/dealership of the requests come from the second.
    explicit THumanusAPI(TdmConexao* conexao = nullptr, TAplicacao* apl = nullptr);
    ~THumanusAPI() override;

    IHumanusAPI& AddValorDefault(const QString& nome, const QVariant& valor) override;
    bool ImportarMovimento(const QString& identificacaoProcesso, TClientDataSet* registroMov) override;
    bool ExcluirMovimento(const QString& identificacaoProcesso) override;
    QStringList& Erros() override { return lstErros; }
    QString NomeArq() const override { return nmArq; }
    TDesfechoHumanus Desfecho() const override { return desfecho_; }
    QStringList CpfsRecusados() const override { return cpfsRecusados_; }

    void defineRequisicao(TRequisicaoAutenticada requisicao) { requisicao_ = std::move(requisicao); }

    // How long a call waits for the payroll's answer once sent: 60 s unless
    // configured (a setting of the process; tests make it short). 0 or less
    // puts the default back.
    static void DefineEsperaResposta(int ms);
    static int EsperaResposta();

    // The CPF a movement of the current record is sent with: the record's CPF
    // when it holds anything but zeros and blanks, else the salesperson's, else
    // the user's (0 when the user has none), found by USUARIO; empty without
    // either field.
    QString BuscaCPF(const TClientDataSet& registro);
    // The payroll's documented answer to the deletion of an identification
    // it does not hold (404): {"error": textoSemImportacao(identificação)},
    // nothing else.
    static QString textoSemImportacao(const QString& identificacaoProcesso);
    static bool semImportacao(const QString& identificacaoProcesso, const QString& corpo);
    // Adds the lines a response body gives (see the .cpp for its shapes).
    void LeResposta(const QString& resposta);

    TJson jsValorDefault = TJson::object();
    QStringList lstErros;
    QString nmArq;
    // "itensMovimento[<index>]" of a sent movement -> "CPF: <its CPF>".
    QHash<QString, QString> dicCpChave;

private:
    // Sends the body to the route (company and dealership appended) and gives
    // the response text; a status outside 2xx raises "Erro <status>" for an
    // empty body, else the body.
    QString EnviaRequisicao(const QString& rota, const QString& metodo, const TJson& corpo);
    TJson Movimento(const TClientDataSet& registro, const QString& cpf) const;
    void LeLinhasResposta(const QString& resposta);

    TdmConexao* conexao_;
    TAplicacao* apl_;
    TRequisicaoAutenticada requisicao_;
    TDesfechoHumanus desfecho_ = TDesfechoHumanus::Recusado;
    int statusRecusa_ = 0;    // the status of the last call refused with one, else 0
    QString corpoRecusa_;     // its answer
    QString enderecoRecusa_;  // and the address that gave it
    QStringList cpfsRecusados_;  // named by the last answer, one line each
    int linhasSemCpf_ = 0;       // lines of the last answer tied to no sent CPF
};
