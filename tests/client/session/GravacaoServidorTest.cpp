// The write-through's answer to a call that failed as a whole: whether the
// save's outcome is unknown is decided by the kind of the connection's
// failure, never by its text.
#include "client/session/GravacaoServidor.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/data/ClientDataSet.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Provider.h"
#include "platform/net/DBXConnection.h"

namespace {

// A table whose every apply fails as a whole with the exception `falha` raises.
class ProvedorQueFalha : public TLocalProvider {
public:
    using TLocalProvider::TLocalProvider;
    std::function<void()> falha;
    std::vector<TUpdateError> ApplyUpdates(const TDataPacket&, int) override
    {
        falha();
        return {};
    }
};

class GravacaoServidor : public ::testing::Test {
protected:
    void SetUp() override
    {
        tabela.FieldDefs.Add(QStringLiteral("CODIGO"), ftInteger);
        tabela.FieldDefs.Add(QStringLiteral("NOME"), ftString, 20);
        tabela.CreateDataSet();
        tabela.Append();
        tabela.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(1);
        tabela.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("ANTES"));
        tabela.Post();
        ds.Provider = &provedor;
        ds.Open();
    }
    // The text the save or the delete raised, with the record as the user left it.
    QString falhaDe(bool exclusao)
    {
        try {
            if (exclusao) {
                ds.Delete();
                session::aplicaExclusao(ds);
            } else {
                ds.Edit();
                ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("DEPOIS"));
                ds.Post();
                session::aplicaPost(ds);
            }
        } catch (const Exception& e) {
            return e.Message;
        }
        return QStringLiteral("<nada>");
    }

    TClientDataSet tabela, ds;
    ProvedorQueFalha provedor{tabela, QStringLiteral("CODIGO")};
};

// The kind decides: a call lost after it left, whatever its text, leaves the
// outcome unknown; one that never left, or the server's own refusal, says
// nothing was stored even when its text is the unknown outcome's sentence.
TEST_F(GravacaoServidor, AnUnknownOutcomeIsDecidedByTheFailuresKind)
{
    using data::ServerCallFailure;
    const QString aguardada = data::serverCallMessage(ServerCallFailure::LostAwaitingAnswer);
    const QString semResposta = data::serverCallMessage(ServerCallFailure::NoAnswer);
    const QString qualquer = QStringLiteral("a rede caiu");
    // The reason on a line of its own beneath the instructions.
    const QString gravacaoIncerta = data::saveOutcomeUnknownMessage(QString()) + u'\n';
    const QString exclusaoIncerta = data::deleteOutcomeUnknownMessage(QString()) + u'\n';
    const QString nadaGravado = data::notSavedMessage(QString());
    const QString naoExcluido = data::notDeletedMessage(QString());
    struct Caso {
        const char* nome;
        bool exclusao;
        std::function<void()> falha;
        QString inicio, motivo;
    };
    const Caso casos[] = {
        {"post lost after it left", false, [&] { throw ECommunicationError(ServerCallFailure::LostAwaitingAnswer, qualquer); },
         gravacaoIncerta, qualquer},
        {"post without an answer", false, [&] { throw ECommunicationError(ServerCallFailure::NoAnswer, qualquer); },
         gravacaoIncerta, qualquer},
        {"post lost before it left", false, [&] { throw ECommunicationError(ServerCallFailure::Lost, aguardada); },
         nadaGravado, aguardada},
        {"post on a closed connection", false, [&] { throw ECommunicationError(ServerCallFailure::NotOpen, semResposta); },
         nadaGravado, semResposta},
        {"post refused by the server", false, [&] { throw EServerMethodError(aguardada); }, nadaGravado, aguardada},
        {"delete lost after it left", true, [&] { throw ECommunicationError(ServerCallFailure::LostAwaitingAnswer, qualquer); },
         exclusaoIncerta, qualquer},
        {"delete lost before it left", true, [&] { throw ECommunicationError(ServerCallFailure::Lost, aguardada); },
         naoExcluido, aguardada},
        {"delete refused by the server", true, [&] { throw EServerMethodError(aguardada); }, naoExcluido, aguardada},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        provedor.falha = c.falha;
        const QString texto = falhaDe(c.exclusao);
        EXPECT_EQ(texto, c.inicio + c.motivo);
        // The record as the user had it: the post's change in editing, the
        // deleted row back.
        if (c.exclusao) {
            EXPECT_EQ(ds.RecordCount(), 1);
        } else {
            EXPECT_EQ(ds.State(), dsEdit);
            EXPECT_EQ(ds.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("DEPOIS"));
        }
        ds.Cancel();
        ds.CancelUpdates();
    }
}

}  // namespace
