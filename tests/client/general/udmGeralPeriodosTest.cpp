// Export periods against the stand-in on the demo database: the four save
// kinds and what each leaves in the period, movement and file tables (a path
// that names no file, or a folder, stores none), the status and file
// look-ups, one save's rows held in one transaction whose refusal is shown
// only after it let go of the database, and the downloaded file kept inside
// the folder the caller names.
#include "tests/client/general/GeralFixture.h"

#include "client/general/TelaAguarde.h"
#include "platform/data/DateTime.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

namespace geral {
namespace {

constexpr int kMenu = 60777;  // a screen with no history in the demo

class Periodos : public Geral {
protected:
    const TDateTime inicio = EncodeDate(2026, 2, 1);
    const TDateTime fim = EncodeDate(2026, 2, 28);

    QString Arquivo(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = dir.file(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
    void Salva(const QString& status, const QString& arquivo = {})
    {
        dm.SalvaPeriodo(1, 1, kMenu, inicio, fim, status, nullptr, arquivo, true);
    }
    // Rows of the test screen's history: periods, movements, files.
    int ContaPeriodos() { return Conta(QStringLiteral("select count(*) from GER_PERIODO where MENU = %1").arg(kMenu)); }
    int ContaMovimentos()
    {
        return Conta(QStringLiteral("select count(*) from GER_PERIODO_MOVIMENTACAO M, GER_PERIODO P "
                                    "where M.ID_PERIODO = P.ID and P.MENU = %1")
                         .arg(kMenu));
    }
    int ContaArquivos()
    {
        return Conta(QStringLiteral("select count(*) from GER_PERIODO_MOV_ARQ A, GER_PERIODO_MOVIMENTACAO M, GER_PERIODO P "
                                    "where A.ID_PERIODO_MOVIMENTACAO = M.ID and M.ID_PERIODO = P.ID and P.MENU = %1")
                         .arg(kMenu));
    }
    QString Texto(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QStringLiteral("<sem arquivo>");
    }
};

TEST_F(Periodos, EachSaveKindLeavesItsRowsAndTheLookUpsFollow)
{
    const QString primeiro = Arquivo(QStringLiteral("EXPORT_1.TXT"), "primeira exportacao\r\n");
    const QString segundo = Arquivo(QStringLiteral("EXPORT_2.TXT"), "segunda exportacao\r\n");
    const QString pastaComNomeDeArquivo = dir.file(QStringLiteral("EXPORT_3.TXT"));
    QDir().mkpath(pastaComNomeDeArquivo);
    struct Passo {
        const char* status;
        QString arquivo;
        int periodos, movimentos, arquivos;
        const char* situacao;
        const char* baixado;  // name of the downloaded file; null: nothing to download
    } passos[] = {
        {"A", {}, 0, 0, 0, "", nullptr},                         // nothing to update
        {"C", {}, 0, 0, 0, "", nullptr},
        {"F", primeiro, 1, 1, 1, "F", "EXPORT_1.TXT"},           // new period, movement and file
        {"F", segundo, 1, 2, 2, "F", "EXPORT_2.TXT"},            // the newer file wins
        {"G", {}, 1, 3, 2, "A", nullptr},                        // a configuration save stores "A"
        {"F", dir.file(QStringLiteral("NAO_EXISTE.TXT")), 1, 4, 2, "F", nullptr},  // missing file: no row
        {"F", pastaComNomeDeArquivo, 1, 5, 2, "F", nullptr},     // a folder is no file: no row
        {"C", {}, 1, 6, 2, "C", nullptr},                        // cancelled: look-ups ignore it
        {"A", {}, 1, 6, 2, "C", nullptr},                        // nothing left to update
        {"X", {}, 1, 6, 2, "C", nullptr},                        // not a status: nothing
        {"G", {}, 2, 7, 2, "A", nullptr},                        // a new period after the cancelled one
    };
    const QString pasta = dir.file(QStringLiteral("baixados"));
    QDir().mkpath(pasta);
    for (const Passo& p : passos) {
        SCOPED_TRACE(std::string(p.status) + " " + p.arquivo.toStdString());
        Salva(QString::fromLatin1(p.status), p.arquivo);
        EXPECT_EQ(general::TelaAguarde::abertas(), 0);
        EXPECT_EQ(ContaPeriodos(), p.periodos);
        EXPECT_EQ(ContaMovimentos(), p.movimentos);
        EXPECT_EQ(ContaArquivos(), p.arquivos);
        EXPECT_EQ(dm.BuscaSituacaoPeriodo(1, 1, kMenu, inicio, fim), QString::fromLatin1(p.situacao));
        const QString baixado = dm.BaixaArquivoPeriodo(1, 1, kMenu, inicio, fim, pasta);
        if (p.baixado) {
            EXPECT_EQ(baixado, pasta + u'\\' + QString::fromLatin1(p.baixado));
            EXPECT_EQ(Texto(os::mapPath(baixado)), Texto(p.status == QByteArray("F") && p.arquivo == primeiro ? primeiro : segundo));
        } else {
            EXPECT_EQ(baixado, QString());
        }
    }
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_PERIODO_MOVIMENTACAO where STATUS = 'G' and USUARIO = 1 and "
                                   "ID_PERIODO in (select ID from GER_PERIODO where MENU = %1)")
                        .arg(kMenu)),
              2);
}

TEST_F(Periodos, AConfigurationSaveHandsItsMovementOverWhileTheWaitWindowShows)
{
    double movimento = 0;
    int janelas = 0;
    dm.GravaConfiguracaoPeriodo = [&](QObject*, double id) {
        movimento = id;
        janelas = general::TelaAguarde::abertas();
    };
    Salva(QStringLiteral("G"));
    EXPECT_EQ(janelas, 1);
    EXPECT_EQ(movimento, Conta(QStringLiteral("select max(ID) from GER_PERIODO_MOVIMENTACAO")));
    EXPECT_EQ(general::TelaAguarde::abertas(), 0);
}

TEST_F(Periodos, ARefusedRowLeavesNothingOfTheSaveAndClosesTheWaitWindow)
{
    ExecutaNoBanco(banco, "create trigger RECUSA_ARQUIVO before insert on GER_PERIODO_MOV_ARQ "
           "begin select raise(abort, 'arquivo recusado'); end");
    dialogos.expectMessage(QStringLiteral("arquivo recusado"), mrOk);
    const QString movimentos = QStringLiteral("select count(*) from GER_PERIODO_MOVIMENTACAO");
    const int antes = Conta(movimentos);
    EXPECT_THROW(Salva(QStringLiteral("F"), Arquivo(QStringLiteral("EXPORT.TXT"), "x")), EAbort);
    EXPECT_EQ(general::TelaAguarde::abertas(), 0);
    EXPECT_EQ(ContaPeriodos(), 0);  // the period and its movement went back with the file
    EXPECT_EQ(Conta(movimentos), antes);
    EXPECT_FALSE(conexao.EmTransacao());
}

// The refusal's message is open while a colleague saves another screen's
// period: the refused save has already rolled back, so the colleague's save
// goes through at once instead of waiting for the database and failing.
TEST_F(Periodos, AColleagueSavesWhileTheRefusalIsShown)
{
    ExecutaNoBanco(banco, "create trigger RECUSA_ARQUIVO before insert on GER_PERIODO_MOV_ARQ "
           "begin select raise(abort, 'arquivo recusado'); end");
    Cliente colega(servidor->port());
    struct MensagemComColega : testsupport::DialogScript {
        std::function<void()> enquantoAberta;
        TModalResult messageDlg(const ui::MessageRequest& pedido) override
        {
            if (const auto acao = std::exchange(enquantoAberta, nullptr))
                acao();
            return DialogScript::messageDlg(pedido);
        }
    } mensagens;
    mensagens.expectMessage(QStringLiteral("arquivo recusado"), mrOk);
    int janelasAbertas = -1, periodosDoColega = -1;
    mensagens.enquantoAberta = [&] {
        janelasAbertas = general::TelaAguarde::abertas();
        colega.dm->SalvaPeriodo(1, 1, kMenu + 1, inicio, fim, QStringLiteral("G"), nullptr, QString(), false);
        periodosDoColega = colega.Conta(QStringLiteral("select count(*) from GER_PERIODO where MENU = %1").arg(kMenu + 1));
    };
    EXPECT_THROW(Salva(QStringLiteral("F"), Arquivo(QStringLiteral("EXPORT.TXT"), "x")), EAbort);
    EXPECT_EQ(mensagens.pending(), 0);
    EXPECT_EQ(janelasAbertas, 0);  // the wait window went before the message
    EXPECT_EQ(periodosDoColega, 1);
    EXPECT_EQ(ContaPeriodos(), 0);
    EXPECT_FALSE(conexao.EmTransacao());
}

TEST_F(Periodos, ADownloadWritesOnlyTheStoredNamesOwnPartIntoTheFolder)
{
    const QString pasta = dir.file(QStringLiteral("saida"));
    QDir().mkpath(pasta);
    struct Caso {
        const char* nomeGuardado;
        const char* nomeEscrito;  // null: nothing written
    } casos[] = {
        {"FOLHA.TXT", "FOLHA.TXT"},
        {"..\\..\\FORA.TXT", "FORA.TXT"},
        {"C:\\Temp\\sub\\DENTRO.TXT", "DENTRO.TXT"},
        {"../ACIMA.TXT", "ACIMA.TXT"},
        {"..", nullptr},
        {"  ", nullptr},
    };
    int id = 900;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nomeGuardado);
        ++id;
        conexao.ExecutaDML(QStringLiteral("insert into GER_PERIODO_MOV_ARQ (ID, ID_PERIODO_MOVIMENTACAO, NOME_ARQUIVO, ARQUIVO) "
                                          "values (%1, %1, '%2', 'conteudo')")
                               .arg(id)
                               .arg(QString::fromLatin1(c.nomeGuardado)));
        // The folder given without its trailing separator gets one.
        const QString resposta = dm.BaixaArquivoPeriodo(id, pasta);
        if (!c.nomeEscrito) {
            EXPECT_EQ(resposta, QString());
            continue;
        }
        EXPECT_EQ(resposta, pasta + u'\\' + QString::fromLatin1(c.nomeEscrito));
        EXPECT_EQ(Texto(pasta + u'/' + QString::fromLatin1(c.nomeEscrito)), QStringLiteral("conteudo"));
    }
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("FORA.TXT"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("ACIMA.TXT"))));
    EXPECT_EQ(dm.BaixaArquivoPeriodo(901, QStringLiteral("   ")), QString());  // no folder: nothing
}

TEST_F(Periodos, TheDemoScreenHasItsFileAndItsConfigurationPeriod)
{
    const QString pasta = dir.file(QStringLiteral("demo"));
    QDir().mkpath(pasta);
    const TDateTime novembro = EncodeDate(2025, 11, 1), fimNovembro = EncodeDate(2025, 11, 30);
    EXPECT_EQ(dm.BuscaSituacaoPeriodo(1, 1, 60500, novembro, fimNovembro), QStringLiteral("F"));
    EXPECT_EQ(dm.BuscaSituacaoPeriodo(1, 1, 60500, EncodeDate(2025, 12, 1), EncodeDate(2025, 12, 31)), QStringLiteral("A"));
    const QString baixado = dm.BaixaArquivoPeriodo(1, 1, 60500, novembro, fimNovembro, pasta + u'\\');
    EXPECT_EQ(baixado, pasta + QStringLiteral("\\FOLHA_202511.TXT"));
    EXPECT_TRUE(Texto(os::mapPath(baixado)).contains(QStringLiteral("1020,50")));  // the newer of the two saves
}

}  // namespace
}  // namespace geral
