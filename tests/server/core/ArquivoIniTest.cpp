// The configuration file read as the operator writes it, key by key: every
// key the server knows, each written in every shape an operator writes
// (quotes of either kind, a comment after the value, signs inside it), reads
// as one value or is refused naming its key and line, never the value.
#include "server/core/ArquivoIni.h"

#include <gtest/gtest.h>

namespace {

using server::ArquivoIni;
using server::TipoDeValor;

// A value of each kind, blanks inside the text.
QString Exemplo(TipoDeValor tipo)
{
    switch (tipo) {
    case TipoDeValor::Texto:
        return QStringLiteral("Senha Forte");
    case TipoDeValor::Numero:
        return QStringLiteral("30");
    case TipoDeValor::SimNao:
        return QStringLiteral("true");
    case TipoDeValor::Lista:
        return QStringLiteral("AUXILIAR:127.0.0.1:2111");
    }
    return {};
}

const char* const kAbertas = "o valor abre aspas e não as fecha (escreva-o inteiro entre aspas, ou sem elas).";
const char* const kDepoisDasAspas =
    "há texto depois das aspas que fecham o valor (escreva o valor inteiro entre as aspas; um comentário depois delas "
    "começa com ; ou #).";
const char* const kDuasLeituras =
    "o valor entre aspas tanto pode terminar nas aspas antes do \"%1\", sendo o resto um comentário, como em aspas "
    "iguais depois dele (escreva o comentário numa linha só dele, ou o valor entre aspas do outro tipo).";
const char* const kComentarioNoTexto =
    "o valor, escrito sem aspas, tem um \"%1\" depois de um espaço ou tabulação, que tanto pode ser parte dele como o "
    "começo de um comentário (escreva o valor entre aspas, ou o comentário numa linha só dele).";

TEST(ArquivoIni, EveryKeyReadsEachShapeAsWrittenOrIsRefusedByLine)
{
    struct Forma {
        const char* nome;
        const char* escrito;    // after "Chave=", "%1" standing for the value
        const char* lidoTexto;  // what a text reads; nullptr: refused with `recusa`
        const char* lidoForma;  // what a number, a switch or the server list reads; nullptr: refused
        const char* recusa = nullptr;
        const char* sinal = "";  // the sign named by the refusal of a comment in a text
    };
    const Forma formas[] = {
        {"as it is", "%1", "%1", "%1"},
        {"blanks around it", " \t%1  ", "%1", "%1"},
        {"double quotes", "\"%1\"", "%1", "%1"},
        {"single quotes", "'%1'", "%1", "%1"},
        {"single quotes, blanks around", "  '%1' ", "%1", "%1"},
        {"double quotes, a ; comment after", "\"%1\" ; trocada em 2025", "%1", "%1"},
        {"single quotes, a # comment after a tab", "'%1'\t# antiga", "%1", "%1"},
        {"double quotes, a comment right after", "\"%1\";antiga", "%1", "%1"},
        {"a ; comment after a blank", "%1 ; trocada em 2025", nullptr, "%1", kComentarioNoTexto, ";"},
        {"a # comment after a tab", "%1\t# antiga", nullptr, "%1", kComentarioNoTexto, "#"},
        {"\" #\" inside", "%1 #1/zelt.db", nullptr, "%1", kComentarioNoTexto, "#"},
        {"\" #\" and \" ;\" inside double quotes", "\"%1 #1 ;2\"", "%1 #1 ;2", "%1 #1 ;2"},
        {"\" #\" inside single quotes", "'%1 #redo'", "%1 #redo", "%1 #redo"},
        {"signs without a blank before them", "%1;x#y,z=w\\v", "%1;x#y,z=w\\v", "%1;x#y,z=w\\v"},
        {"a double quote inside double quotes", "\"%1\"dentro\"", "%1\"dentro", "%1\"dentro"},
        {"a single quote inside single quotes", "'%1'dentro'", "%1'dentro", "%1'dentro"},
        {"the other quote inside", "'%1\"'", "%1\"", "%1\""},
        {"a quote inside, not at the start", "x'%1'", "x'%1'", "x'%1'"},
        {"empty double quotes", "\"\"", "", ""},
        {"empty single quotes", "''", "", ""},
        {"a double quote left open", "\"%1", nullptr, nullptr, kAbertas},
        {"a single quote left open", "'%1", nullptr, nullptr, kAbertas},
        {"closed by the other quote", "\"%1'", nullptr, nullptr, kAbertas},
        {"text after double quotes", "\"%1\" antiga", nullptr, nullptr, kDepoisDasAspas},
        {"text after single quotes", "'%1' antiga", nullptr, nullptr, kDepoisDasAspas},
        {"a # comment ending in the same quote", "'%1' #redo'", nullptr, nullptr, kDuasLeituras, "#"},
        {"a ; comment ending in the same quote", "\"%1\" ;redo\"", nullptr, nullptr, kDuasLeituras, ";"},
        {"a comment quoting with the same quote", "\"%1\" ; o \"novo\" ; de 2025", nullptr, nullptr, kDuasLeituras, ";"},
        {"a comment quoting with the other quote", "\"%1\" ; a 'nova'", "%1", "%1"},
        {"a comment with the same quote inside its text", "'%1' # a senha 'antiga' foi trocada", "%1", "%1"},
    };
    QStringList chaves;
    for (const QString& grupo : server::gruposConhecidos())
        for (const QString& nome : server::chavesConhecidas().value(grupo))
            chaves << grupo + u'/' + nome;
    chaves << QStringLiteral("NFe/DiretorioTxtContigencia");
    ASSERT_EQ(chaves.size(), 28);
    const QString path = QStringLiteral("zelt.ini");
    for (const QString& chave : chaves) {
        const std::optional<TipoDeValor> tipo = server::tipoDaChave(chave);
        ASSERT_TRUE(tipo) << chave.toStdString();
        const QString exemplo = Exemplo(*tipo);
        const QString grupo = chave.section(u'/', 0, 0), nome = chave.section(u'/', 1);
        for (const Forma& f : formas) {
            const QString escrito = QString::fromUtf8(f.escrito).replace(QLatin1String("%1"), exemplo);
            // A comment before the group, and one after its name.
            const QString texto = QStringLiteral("; zelt.ini\n[%1] ; o grupo\n%2=%3\n").arg(grupo, nome, escrito);
            const ArquivoIni ini = ArquivoIni::le(texto.toUtf8(), path);
            const char* lido = *tipo == TipoDeValor::Texto ? f.lidoTexto : f.lidoForma;
            const std::string caso = chave.toStdString() + ", " + f.nome + ": " + escrito.toStdString();
            if (lido) {
                EXPECT_EQ(ini.erro.toStdString(), "") << caso;
                ASSERT_EQ(ini.entradas.size(), 1) << caso;
                EXPECT_EQ(ini.entradas[0].chave, chave) << caso;
                EXPECT_EQ(ini.entradas[0].valor, QString::fromUtf8(lido).replace(QLatin1String("%1"), exemplo)) << caso;
                EXPECT_EQ(ini.linhaDe(chave), 3) << caso;
                continue;
            }
            const QString recusa = QStringLiteral("%1 na linha 3 do arquivo de configuração zelt.ini: ").arg(chave) +
                                   QString::fromUtf8(f.recusa).replace(QLatin1String("%1"), QString::fromUtf8(f.sinal));
            EXPECT_EQ(ini.erro, recusa) << caso;
            EXPECT_TRUE(ini.entradas.isEmpty()) << caso;
            EXPECT_FALSE(ini.erro.contains(exemplo)) << caso;
        }
    }
}

// A group's line may carry a comment after its name; any other text after it
// leaves a line that is neither a group nor a setting, refused by its number
// without showing it.
TEST(ArquivoIni, AGroupLineMayEndInAComment)
{
    struct Caso {
        const char* linha;
        const char* grupo;  // nullptr: refused
    };
    const Caso casos[] = {
        {"[Server]", "Server"},
        {"[Server] ; servidor", "Server"},
        {"[Server]\t# o servidor", "Server"},
        {"[Server]; servidor", "Server"},
        {"[ Server ]  ", "Server"},
        {"[Server] servidor", nullptr},
        {"[Server", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha);
        const ArquivoIni ini = ArquivoIni::le(QByteArray("# zelt\n") + c.linha + "\nMaxSessions=5 ; poucas\n", QStringLiteral("zelt.ini"));
        if (!c.grupo) {
            EXPECT_EQ(ini.erro, QStringLiteral("linha 2 do arquivo de configuração zelt.ini não é Chave=valor nem [Grupo]."));
            continue;
        }
        EXPECT_EQ(ini.erro, QString());
        ASSERT_EQ(ini.entradas.size(), 1);
        EXPECT_EQ(ini.entradas[0].chave, QString::fromUtf8(c.grupo) + QStringLiteral("/MaxSessions"));
        EXPECT_EQ(ini.entradas[0].valor, QStringLiteral("5"));
    }
}

}  // namespace
