// NF-e events, cancellation, voiding, the service check and access-key
// validation against the stand-in's NF-e service on the demo database: what
// each operation adds (receiving body, time-zone offset), what reaches the
// server, and what comes back.
#include "client/components/MAEdit.h"
#include "platform/data/Formats.h"
#include "platform/data/Win1252.h"
#include "platform/os/Registry.h"
#include "tests/client/functions/FuncoesGeraisFixture.h"
#include "platform/os/Desktop.h"
#include "platform/os/Paths.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>

namespace {

// A model-55 key of the state with the check digit the key carries when right.
QString Chave(const char* uf, const char* modelo = "55")
{
    // The body is 43 digits: state 2, year and month 4, CNPJ 14, model 2, and 21 for series,
    // number, emission type and code. The state and model must be passed with two digits each, or
    // every later position moves.
    const QString corpo = QString::fromLatin1(uf) + QStringLiteral("2604") + QStringLiteral("11222333000181") + QString::fromLatin1(modelo) +
                          QStringLiteral("001000000015100000015");
    // The check digit becomes the 44th character, index 43, which is the one the access-key test
    // alters.
    return corpo + CalculaDigitoModulo11(corpo, 9, false);
}

// The session belongs to a dealership in RS, while most keys carry state 35. A body of 43 in a
// recorded call therefore shows that it came from the session's dealership and not from the key.
class NFe : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        FuncoesGerais::SetUp();
        // Points the registry at a file in a temporary folder, so the tests neither read nor
        // change the machine's own time zone. It has to come before the key is opened.
        os::setRegistryFile(registro.file(QStringLiteral("registry.json")));
        TRegistry reg;
        reg.setRootKey(RootKey::HKEY_LOCAL_MACHINE);
        reg.OpenKey(QStringLiteral("\\SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation"), true);
        // Windows keeps this bias in minutes to be added to local time to reach UTC, so 180 stands
        // for UTC-3. It is the fallback for dealerships that have no offset of their own.
        reg.WriteInteger(QStringLiteral("ActiveTimeBias"), 180);
        apl.SetUFRevenda(QStringLiteral("RS"));
    }
    void TearDown() override
    {
        // The registry setting is global, so it is put back before the temporary folder that holds
        // the file disappears with the fixture.
        os::setRegistryFile(QString());
        FuncoesGerais::TearDown();
    }
    // The arguments the stand-in recorded for its last call of the method.
    QJsonObject Chamada(const QString& metodo)
    {
        server::SqlConnection c;
        c.open(banco);
        // The highest ID is the latest call, so calling a method twice in one test shows the
        // second call's arguments.
        const auto r = c.query(QStringLiteral("select ARGUMENTOS from ZELT_NFE_CHAMADA where METODO = ? order by ID desc"), {metodo}, 1);
        // With no recorded call the object is empty and its numbers read as 0 and its texts as
        // empty. An expected 0 therefore proves something only when an earlier call has recorded
        // another value.
        return r.rows.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(r.rows[0][0].toString().toUtf8()).object();
    }
    int Chamadas(const QString& metodo)
    {
        server::SqlConnection c;
        c.open(banco);
        return c.query(QStringLiteral("select count(*) from ZELT_NFE_CHAMADA where METODO = ?"), {metodo}).rows[0][0].toInt();
    }
    void Responde(const char* metodo, const char* resultado, const char* status, const QString& motivo, const QString& xml = QString())
    {
        // Method, result and status are quoted by the text itself, so they must not contain
        // apostrophes; reason and XML go through QuotedStr, which adds the quotes. An empty XML is
        // stored as NULL. Tests that prepare no answer get the service's usual one, such as status
        // 135 for an event.
        Sql(QStringLiteral("INSERT INTO ZELT_NFE_RESPOSTA (METODO, RESULTADO, STATUS, MOTIVO, PROTOCOLO, XML) VALUES ('%1', '%2', '%3', %4, "
                           "'135260000000099', %5)")
                .arg(QLatin1String(metodo), QLatin1String(resultado), QLatin1String(status), QuotedStr(motivo),
                     xml.isEmpty() ? QStringLiteral("NULL") : QuotedStr(xml)));
    }
    bool Evento(int empresa, int revenda, const char* tipo, const QByteArray& motivo = ToWin1252(QStringLiteral("Correção do endereço")))
    {
        QString descricao, protocolo;
        int status = 0;
        // Both buffers belong to the fixture so that a test can look at them after the call;
        // clearing them keeps the XML of an earlier event from passing as the new one.
        xmlEvento.clear();
        xmlEnvio.clear();
        return modulo().EventoNFe(empresa, revenda, 1, QString::fromLatin1(tipo), Chave("35"), QStringLiteral("WS"), motivo, 77, descricao,
                                  protocolo, status, xmlEvento, xmlEnvio, QStringLiteral("11222333000181"));
    }

    testsupport::TempDir registro;
    QByteArray xmlEvento, xmlEnvio;
};

TEST_F(NFe, EventTakesTheDealershipsOffsetAndTheBodyOfItsKind)
{
    struct Caso {
        int empresa, revenda;
        const char* tipo;
        // Expected offset in minutes: 240 where the dealership has its own, otherwise the 180
        // written to the registry in SetUp.
        int fuso;
        const char* orgao;
    };
    const Caso casos[] = {
        {1, 1, "110110", 180, "43"},  // no offset of its own: the machine's bias; RS's event body
        {1, 1, "210210", 180, "91"},  // recipient's manifestation: RS sends it to the national body
        {1, 2, "210200", 240, "91"},  // the dealership's own offset
        {2, 1, "110110", 180, "43"},  // SC names no body: the state of the session's dealership
    };
    // The stored arguments are checked after each call and not at the end, because Chamada sees
    // only the newest one.
    for (const Caso& c : casos) {
        EXPECT_TRUE(Evento(c.empresa, c.revenda, c.tipo)) << c.tipo;
        const QJsonObject a = Chamada(QStringLiteral("EventoNFe"));
        EXPECT_EQ(a.value("pFusoLocal").toInt(), c.fuso) << c.empresa << c.revenda << c.tipo;
        EXPECT_EQ(a.value("POrgao").toString(), QString::fromLatin1(c.orgao)) << c.empresa << c.revenda << c.tipo;
        EXPECT_EQ(a.value("pTipoEvento").toString(), QString::fromLatin1(c.tipo));
        EXPECT_EQ(a.value("pCNPJ").toString(), QStringLiteral("11222333000181"));
    }
    // Without the registry's bias the offset stays 0.
    os::setRegistryFile(registro.file(QStringLiteral("vazio.json")));
    // The result is of no interest here, only what was sent. The calls before this one recorded
    // 180 or 240, so the 0 read next has to come from this event.
    Evento(1, 1, "110110");
    EXPECT_EQ(Chamada(QStringLiteral("EventoNFe")).value("pFusoLocal").toInt(), 0);
}

TEST_F(NFe, TextsTravelAsUnicodeAndComeBackInTheWindowsCodePage)
{
    Responde("EventoNFe", "S", "135", QStringLiteral("Evento registrado"), QStringLiteral("<retEvento><xMotivo>Correção aceita</xMotivo></retEvento>"));
    EXPECT_TRUE(Evento(1, 1, "110110"));
    // The reason was handed over as Windows-1252 bytes, yet the server must receive proper
    // accented text. Leaving out the conversion would damage every accented letter.
    EXPECT_EQ(Chamada(QStringLiteral("EventoNFe")).value("MotivoEvento").toString(), QStringLiteral("Correção do endereço"));
    // Compared as bytes: the answer was stored as Unicode and must come back in the code page the
    // callers work with.
    EXPECT_EQ(xmlEvento, ToWin1252(QStringLiteral("<retEvento><xMotivo>Correção aceita</xMotivo></retEvento>")));
    EXPECT_TRUE(FromWin1252(xmlEnvio).contains(QStringLiteral("<xJust>Correção do endereço</xJust>")));
}

TEST_F(NFe, RefusedEventAnswersFalseWithTheAuthoritysStatus)
{
    Responde("EventoNFe", "N", "573", QStringLiteral("Rejeição: Duplicidade de evento"));
    QString descricao, protocolo;
    int status = 0;
    EXPECT_FALSE(modulo().EventoNFe(1, 1, 1, QStringLiteral("110110"), Chave("35"), QString(), QByteArray("x"), 1, descricao, protocolo, status,
                                    xmlEvento, xmlEnvio, QString()));
    // A refusal still fills the output values. The caller has only the false result to tell it
    // from success, and needs status and description to explain it to the user.
    EXPECT_EQ(status, 573);
    EXPECT_EQ(descricao, QStringLiteral("Rejeição: Duplicidade de evento"));
}

TEST_F(NFe, InterestedActorUsesTheManifestationBodyAndTheDealershipsOffset)
{
    QString descricao, protocolo;
    int status = 0;
    EXPECT_TRUE(modulo().EventoAtorInteressado(1, 2, 1, QStringLiteral("110150"), Chave("35"), QString(), QStringLiteral("Transportador"), 1,
                                               descricao, protocolo, status, xmlEvento, xmlEnvio, 999, QStringLiteral("XX"),
                                               QStringLiteral("11222333000181"), QStringLiteral("99888777000166"), QStringLiteral("0")));
    const QJsonObject a = Chamada(QStringLiteral("EventoAtorInteressado"));
    // 240 is the offset of dealership 1/2, passed as the first two arguments, and not the
    // machine's 180.
    EXPECT_EQ(a.value("pFusoLocal").toInt(), 240);
    EXPECT_EQ(a.value("POrgao").toString(), QStringLiteral("91"));
    // The authorised party's CNPJ differs from the issuer's in this call, so swapping the two
    // arguments would show up here.
    EXPECT_EQ(a.value("pCNPJAutorizado").toString(), QStringLiteral("99888777000166"));
    EXPECT_EQ(status, 135);
}

TEST_F(NFe, CorrectionLetterAndOtherEventsTakeTheSessionsOffsetAndTheirBody)
{
    // One row serves both halves of this test: the homologation column for events gets 0 and the
    // production column for the correction letter gets 90. The number that turns up later shows
    // which column was read.
    Sql(QStringLiteral("UPDATE GER_NFE_WEBSERVICE SET PRO_ORGAO_CCORRECAO = '90', HOM_ORGAO_EVENTO = '0' WHERE WS_UF = 'RS'"));
    QString descricao, protocolo;
    int status = 0;
    // Homologation, no correction-letter service: the event column holds "0",
    // so the body of the dealership's state.
    EXPECT_TRUE(modulo().CartaCorrecaoNFe(1, 1, 1, Chave("35"), ToWin1252(QStringLiteral("Endereço")), 5, descricao, protocolo, status, xmlEvento,
                                          xmlEnvio));
    // A column holding 0 counts as empty, so the code falls back to the state of the session's
    // dealership instead of sending 0.
    EXPECT_EQ(Chamada(QStringLiteral("CartaCorrecaoNFe")).value("POrgao").toString(), QStringLiteral("43"));
    EXPECT_EQ(Chamada(QStringLiteral("CartaCorrecaoNFe")).value("pFusoLocal").toInt(), 180);
    EXPECT_EQ(Chamada(QStringLiteral("CartaCorrecaoNFe")).value("MotivoEvento").toString(), QStringLiteral("Endereço"));
    // Production with a correction-letter service: its column.
    apl.SetNfeAmbiente(1);
    // Having an address here is what makes the correction-letter column count. Environment and
    // address stay set for the rest of the test, so the order of the calls below matters.
    apl.SetWsNfeCartaCorrecao(QStringLiteral("https://nfe.rs.exemplo/carta"));
    EXPECT_TRUE(modulo().EventoProrrogSuspICMS(1, 1, 1, QStringLiteral("111500"), Chave("35"), QString(), QStringLiteral("Prazo"),
                                               QStringLiteral("135000"), 1, descricao, protocolo, status, xmlEvento, xmlEnvio, QString()));
    EXPECT_EQ(Chamada(QStringLiteral("EventoProrrogSuspICMS")).value("POrgao").toString(), QStringLiteral("90"));
    // The virtual authoriser without a body: the national environment.
    apl.SetEmpresa(2);
    // The session was moved to company 2 just before, so the settings of RS no longer apply. This
    // state has no body of its own, and 91 is expected in place of a state code.
    EXPECT_TRUE(modulo().EventoECONF(2, 1, 1, QStringLiteral("110750"), Chave("33"), QString(), QStringLiteral("Pagamento"), 1, descricao, protocolo,
                                     status, xmlEvento, xmlEnvio, QString(), QStringLiteral("03"), QStringLiteral("0"), QString(), QString(),
                                     QString(), QString(), QString(), QString(), QString(), 150.25, EncodeDate(2026, 4, 15)));
    const QJsonObject econf = Chamada(QStringLiteral("EventoECONF"));
    EXPECT_EQ(econf.value("POrgao").toString(), QStringLiteral("91"));
    EXPECT_EQ(econf.value("pFusoLocal").toInt(), 180);
    EXPECT_DOUBLE_EQ(econf.value("dPfValor").toDouble(), 150.25);
    // The reform-tax event always goes to the national environment.
    EXPECT_TRUE(modulo().EventoCBSIBS(1, 1, 1, QStringLiteral("112110"), Chave("35"), QStringLiteral("1"), QString(), QStringLiteral("Crédito"),
                                      QStringLiteral("135000"), 1, descricao, protocolo, status, xmlEvento, xmlEnvio, QString(),
                                      QStringLiteral("UN"), 1.5, 2.5, 3, 0.1, 0.2, EncodeDate(2026, 4, 15), 100, 1, 2, 3));
    // The production environment and the correction-letter address are still set, and neither may
    // influence this event.
    EXPECT_EQ(Chamada(QStringLiteral("EventoCBSIBS")).value("POrgao").toString(), QStringLiteral("91"));
    EXPECT_EQ(Chamada(QStringLiteral("EventoCBSIBS")).value("pCCredPres").toInt(), 3);
}

TEST_F(NFe, CancellationAndVoiding)
{
    QString descricao, protocolo;
    int status = 0;
    QByteArray xml, danfe;
    EXPECT_TRUE(modulo().CancelaNFe(1, 2, Chave("35"), QStringLiteral("135000001"), QStringLiteral("Erro de digitação"), QString(),
                                    QStringLiteral("4.00"), 3, descricao, protocolo, status, xml, danfe, QStringLiteral("110111"), 1));
    EXPECT_EQ(status, 101);
    // Dealership 1/2 has an offset of 240 of its own, which the event test confirms. A
    // cancellation ignores it and takes the offset of the session, so the two operations must not
    // be merged without keeping this difference.
    EXPECT_EQ(Chamada(QStringLiteral("CancelaNFe")).value("pFusoLocal").toInt(), 180);  // the session's dealership, not 1/2
    // The cancellation also returns the DANFE as PDF bytes; only the file signature is checked,
    // not the contents.
    EXPECT_TRUE(danfe.startsWith("%PDF-"));
    EXPECT_TRUE(FromWin1252(xml).contains(QStringLiteral("<xJust>Erro de digitação</xJust>")));

    QString st, motivo, prot;
    QByteArray xmlInut;
    EXPECT_TRUE(modulo().InutilizaNFEServer(2026, 55, 1, QStringLiteral("Numeração pulada"), 100, 110, 35, 2, QStringLiteral("WS"),
                                            QStringLiteral("N"), QStringLiteral("I"), QStringLiteral("11222333000181"), QStringLiteral("CERT"),
                                            QStringLiteral("/cert.pfx"), QStringLiteral("segredo"), st, motivo, prot, xmlInut));
    EXPECT_EQ(st, QStringLiteral("102"));
    const QJsonObject a = Chamada(QStringLiteral("InutilizaNFEServer"));
    // The state code is the 35 passed by the caller, not the 43 of the session. Voiding takes its
    // details, the certificate included, from its arguments.
    EXPECT_EQ(a.value("pNfeCodigoUf").toInt(), 35);
    EXPECT_DOUBLE_EQ(a.value("pNroFinal").toDouble(), 110);
    // The certificate password reaches the server but is never recorded.
    EXPECT_EQ(a.value("pPasswordCertificado").toString(), QStringLiteral("***"));
}

TEST_F(NFe, ServiceCheckRefreshesTheSessionsSettings)
{
    // Cleared beforehand, so that the 43 read afterwards can only have been set by the service
    // check.
    apl.SetNfeCodigoUf(0);
    // Old texts go in to show that the call replaces the status instead of leaving what the caller
    // had.
    QString descricao = QStringLiteral("velha"), status = QStringLiteral("velho");
    EXPECT_TRUE(modulo().VerificaServidoNFeVKR(1, 1, descricao, status, true, QStringLiteral("NFe")));
    EXPECT_EQ(status, QStringLiteral("107"));
    EXPECT_EQ(apl.NfeCodigoUf(), 43);
    // The check does more than answer: it also loads the service addresses of the dealership's
    // state into the session, here those for homologation.
    EXPECT_EQ(apl.WsNfeConsultaProtocolo(), QStringLiteral("https://homologacao.nfe.rs.exemplo/consulta"));

    Responde("VerificaServidoNFeVKR", "N", "108", QStringLiteral("Serviço Paralisado Momentaneamente"));
    EXPECT_FALSE(modulo().VerificaServidoNFeVKR(1, 1, descricao, status, true, QStringLiteral("NFe")));
    // After the refusal the new status has to replace the 107 left by the first check.
    EXPECT_EQ(status, QStringLiteral("108"));
}

TEST_F(NFe, AccessKeyWithoutServerQuestions)
{
    // An empty key counts as valid, so callers that require a key must test for that themselves.
    EXPECT_TRUE(modulo().ValidaChaveAcesso(1, 1, QString()));
    EXPECT_TRUE(modulo().ValidaChaveAcesso(1, 1, Chave("35", "65")));  // NFC-e: not checked

    QString errada = Chave("35");
    // Raises the check digit by one and turns 9 into 0, so the result is always a digit and always
    // differs from the right one.
    errada[43] = QChar(u'0' + (errada[43].digitValue() + 1) % 10);
    // The second key is the same one cut to 43 characters. Wrong length and wrong digit must give
    // the same message, with reason 99.
    for (const QString& chave : {errada, errada.left(43)}) {
        dialogos.expectMessage(
            QStringLiteral("[Erro 2647] Não foi possível validar a chave de acesso.\r\nMotivo [99] - [Chave de Acesso da Nota Fiscal Eletrônica inválida.] "),
            mrOk);
        EXPECT_FALSE(modulo().ValidaChaveAcesso(1, 1, chave));
    }
    EXPECT_EQ(dialogos.asked().value(0).type, mtWarning);
    // A malformed key is rejected locally; not even the service check may be called for it.
    EXPECT_EQ(Chamadas(QStringLiteral("VerificaServidoNFeVKR")), 0);
}

TEST_F(NFe, AccessKeyAskedOfTheAuthorityOfItsState)
{
    // Logged in: the session's writes reach the server's copy, which the query reads.
    apl.JaLogou = true;
    // The status decides, not the result flag: every case below answers S, and still 217 makes the
    // key invalid.
    const std::pair<const char*, bool> casos[] = {{"100", true}, {"150", true}, {"124", true}, {"217", false}};
    for (const auto& [status, valida] : casos) {
        // Answers stay in the table until deleted, so without this the next round could receive
        // the status of the one before.
        Sql(QStringLiteral("DELETE FROM ZELT_NFE_RESPOSTA"));
        Responde("ConsultaNfe", "S", status, QStringLiteral("Situação da nota"));
        // A dialog is announced only for the refused status; the accepted ones have to pass
        // without asking the user anything.
        if (!valida)
            dialogos.expectMessage(QStringLiteral("Motivo [217] - [Situação da nota] "), mrOk);
        EXPECT_EQ(modulo().ValidaChaveAcesso(1, 1, Chave("31")), valida) << status;
        // The MG key was asked of MG's service, under MG's code...
        const QJsonObject consulta = Chamada(QStringLiteral("ConsultaNfe"));
        EXPECT_EQ(consulta.value("WsNfeConsultaProtocolo").toString(), QStringLiteral("https://homologacao.nfe.mg.exemplo/consulta"));
        // The query runs with the settings of the key's state, 31, so these replace the session's
        // own values while it lasts.
        EXPECT_EQ(consulta.value("NfeCodigoUf").toInt(), 31);
        // ...and the session has the dealership's (RS) settings back.
        EXPECT_EQ(apl.WsNfeConsultaProtocolo(), QStringLiteral("https://homologacao.nfe.rs.exemplo/consulta"));
        // Without the restore, the dealership's next invoice would go out under code 31 and to the
        // wrong address. It is checked on every round, for accepted and refused keys alike.
        EXPECT_EQ(apl.NfeCodigoUf(), 43);
    }
}

TEST_F(NFe, AccessKeyWhenTheServiceIsDown)
{
    Responde("VerificaServidoNFeVKR", "N", "108", QStringLiteral("Serviço Paralisado"));
    dialogos.expectMessage(QStringLiteral("Motivo [108] - [Serviço Paralisado] "), mrOk);
    EXPECT_FALSE(modulo().ValidaChaveAcesso(1, 1, Chave("35")));
    // When the service check fails, its status and reason are shown to the user and the key itself
    // is never queried.
    EXPECT_EQ(Chamadas(QStringLiteral("ConsultaNfe")), 0);
}

TEST_F(NFe, SessionValuesComeBackWhenTheQueryFails)
{
    // The trigger aborts only the recording of ConsultaNfe. The service checks before it still
    // succeed, so the failure comes exactly while the session holds the settings of the other
    // state.
    Sql(QStringLiteral("CREATE TRIGGER FALHA_CONSULTA BEFORE INSERT ON ZELT_NFE_CHAMADA WHEN NEW.METODO = 'ConsultaNfe' "
                       "BEGIN SELECT RAISE(ABORT, 'autoridade fora do ar'); END;"));
    // The service check itself sets them; the key's query then fails.
    QString descricao, status;
    // Loads the dealership's settings first, so that the values remembered below are real ones and
    // a missing restore cannot go unnoticed.
    modulo().VerificaServidoNFeVKR(1, 1, descricao, status, false, QStringLiteral("NFe"));
    const QString servico = apl.WsNfeConsultaProtocolo();
    const int codigoUf = apl.NfeCodigoUf();
    // The error must reach the caller; restoring the session does not mean swallowing the failure.
    EXPECT_ANY_THROW(modulo().ValidaChaveAcesso(1, 1, Chave("31")));
    EXPECT_EQ(apl.WsNfeConsultaProtocolo(), servico);
    EXPECT_EQ(apl.NfeCodigoUf(), codigoUf);
}

}  // namespace

// ----------------------------------------------------------------------------
// DANFE files in the dealership's invoice-image folder ("C:\Temp\NotasFiscais\"
// in the demo, mapped into a temporary folder), and the server's DANFE creation.

namespace {

// Two temporary folders keep source files apart from the store, so the tests can count what was
// stored. Opening a document is redirected into a list, and no viewer is started.
class Danfe : public teste::FuncoesGerais {
protected:
    void SetUp() override
    {
        FuncoesGerais::SetUp();
        // From here on the paths under C:\Temp lead into the temporary folder. The NotasFiscais
        // folder is created next, because the demo's setting expects it.
        os::setTempRoot(temp.path());
        QDir(temp.path()).mkpath(QStringLiteral("NotasFiscais"));
        // Returning true reports the document as opened, so the tests see the success path along
        // with the path that was asked for.
        os::setDesktopOpener([this](const QUrl& url) {
            abertos << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override
    {
        // The opener refers to this fixture, so it has to be removed before the object is
        // destroyed.
        os::setDesktopOpener(nullptr);
        os::setTempRoot(QString());
        FuncoesGerais::TearDown();
    }
    QString Origem(const QString& nome, const QByteArray& conteudo)
    {
        // Returns the full path of the new source file. The file is closed when the function ends,
        // so its content is complete before anyone copies it.
        const QString f = origens.file(nome);
        QFile arquivo(f);
        arquivo.open(QIODevice::WriteOnly);
        arquivo.write(conteudo);
        return f;
    }
    QByteArray Guardado(const QString& nome)
    {
        QFile f(QDir(temp.path()).filePath(QStringLiteral("NotasFiscais/") + nome));
        // A missing file and an empty one both give empty bytes; tests that must tell them apart
        // list the folder instead.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    testsupport::TempDir temp, origens;
    QStringList abertos;
};

TEST_F(Danfe, StoredUnderTheClientsDocumentInvoiceAndSeries)
{
    // CPF 123.456.789-09 with three leading zeros; CNPJ as it is.
    EXPECT_TRUE(modulo().GravaArquivoDanfe(Origem(QStringLiteral("nota.pdf"), "PDF-1"), 9001, QStringLiteral("15"), QStringLiteral("1")));
    // The CPF is filled up to the 14 digits of a CNPJ: 12345678909 becomes 00012345678909. The
    // extension comes from the source file, and the name is left in sPbNomeArquivo for the caller
    // to open later.
    EXPECT_EQ(modulo().sPbNomeArquivo, QStringLiteral("00012345678909_15_1_Danfe.pdf"));
    EXPECT_EQ(Guardado(QStringLiteral("00012345678909_15_1_Danfe.pdf")), QByteArray("PDF-1"));
    EXPECT_TRUE(modulo().GravaArquivoDanfe(Origem(QStringLiteral("nota"), "SEM-EXTENSAO"), 9002, QStringLiteral("7"), QStringLiteral("2")));
    // A source without an extension gives a name without one, and no trailing dot.
    EXPECT_EQ(modulo().sPbNomeArquivo, QStringLiteral("11222333000181_7_2_Danfe"));

    // A file of the same name is replaced.
    EXPECT_TRUE(modulo().GravaArquivoDanfe(Origem(QStringLiteral("nova.pdf"), "PDF-2"), 9001, QStringLiteral("15"), QStringLiteral("1")));
    EXPECT_EQ(Guardado(QStringLiteral("00012345678909_15_1_Danfe.pdf")), QByteArray("PDF-2"));
    // Three calls leave two files: the third one reused the name of the first.
    EXPECT_EQ(QDir(temp.path() + QStringLiteral("/NotasFiscais")).entryList(QDir::Files).size(), 2);
}

TEST_F(Danfe, FailedCopyKeepsTheStoredFile)
{
    ASSERT_TRUE(modulo().GravaArquivoDanfe(Origem(QStringLiteral("nota.pdf"), "PDF-1"), 9001, QStringLiteral("15"), QStringLiteral("1")));
    // A folder by the source's name exists but cannot be copied.
    QDir(origens.path()).mkpath(QStringLiteral("pasta.pdf"));
    // The source does exist, so the failure happens while copying and not in a check beforehand.
    // Deleting the old file before the copy has succeeded would lose it here.
    EXPECT_FALSE(modulo().GravaArquivoDanfe(origens.file(QStringLiteral("pasta.pdf")), 9001, QStringLiteral("15"), QStringLiteral("1")));
    EXPECT_EQ(Guardado(QStringLiteral("00012345678909_15_1_Danfe.pdf")), QByteArray("PDF-1"));
    // Listing the folder also shows that no half-written copy is left next to the stored file.
    EXPECT_EQ(QDir(temp.path() + QStringLiteral("/NotasFiscais")).entryList(QDir::Files), QStringList{"00012345678909_15_1_Danfe.pdf"});
}

TEST_F(Danfe, RefusedWithoutStoringAnything)
{
    const QString origem = Origem(QStringLiteral("nota.pdf"), "PDF");
    ASSERT_TRUE(modulo().GravaArquivoDanfe(origem, 9001, QStringLiteral("15"), QStringLiteral("1")));
    // Cliente still holds the document from the last successful call. If it were not renewed for
    // an unknown client, invoice 16 would be filed under the wrong person.
    const QString anterior = modulo().Cliente;
    // An unknown client must not take the previous client's document.
    EXPECT_FALSE(modulo().GravaArquivoDanfe(origem, 99999, QStringLiteral("16"), QStringLiteral("1")));
    EXPECT_FALSE(modulo().GravaArquivoDanfe(origens.file(QStringLiteral("nao-existe.pdf")), 9001, QStringLiteral("17"), QStringLiteral("1")));
    // Invoice and series become part of a file name, so separators, parent folders and drive
    // letters in either must be refused, both with slashes and with backslashes.
    for (const auto& [nota, serie] : {std::pair{"../../x", "1"}, std::pair{"15", "..\\..\\x"}, std::pair{"a/b", "1"}, std::pair{"15", "C:"}})
        EXPECT_FALSE(modulo().GravaArquivoDanfe(origem, 9001, QString::fromLatin1(nota), QString::fromLatin1(serie))) << nota << serie;
    EXPECT_EQ(QDir(temp.path() + QStringLiteral("/NotasFiscais")).entryList(QDir::Files), QStringList{anterior + "_15_1_Danfe.pdf"});
    // Looks one level above the store as well, where a name that climbs out of the folder could
    // have ended up.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList());
}

TEST_F(Danfe, FolderWithoutClosingSeparatorRunsIntoTheName)
{
    // Folder and name are joined without adding a separator, so C:\Temp\Notas turns into the
    // beginning of the file name. The configured separator replaces each underscore in the name.
    Sql(QStringLiteral("UPDATE GER_REVENDA SET DIR_IMAGEM_NOTA_FISCAL = 'C:\\Temp\\Notas', SEPARADOR_IMAGEM = '-' WHERE EMPRESA = 1 AND REVENDA = 1"));
    EXPECT_TRUE(modulo().GravaArquivoDanfe(Origem(QStringLiteral("nota.pdf"), "PDF"), 9001, QStringLiteral("15"), QStringLiteral("1")));
    EXPECT_TRUE(QFile::exists(QDir(temp.path()).filePath(QStringLiteral("Notas00012345678909-15-1-Danfe.pdf"))));
}

TEST_F(Danfe, WithoutAFolderTheUserIsTold)
{
    Sql(QStringLiteral("UPDATE GER_REVENDA SET DIR_IMAGEM_NOTA_FISCAL = NULL WHERE EMPRESA = 1 AND REVENDA = 1"));
    // Announced twice because saving and viewing each show the message once.
    dialogos.expectMessage(QStringLiteral("Parâmetros de visualização de imagens incorretos."), mrOk);
    dialogos.expectMessage(QStringLiteral("Parâmetros de visualização de imagens incorretos."), mrOk);
    EXPECT_FALSE(modulo().GravaArquivoDanfe(Origem(QStringLiteral("nota.pdf"), "PDF"), 9001, QStringLiteral("15"), QStringLiteral("1")));
    EXPECT_FALSE(modulo().VisualizaArquivoDanfe(QStringLiteral("x.pdf")));
    EXPECT_EQ(dialogos.asked().value(0).type, mtInformation);
}

TEST_F(Danfe, OpenedWithTheDesktop)
{
    ASSERT_TRUE(modulo().GravaArquivoDanfe(Origem(QStringLiteral("nota.pdf"), "PDF"), 9001, QStringLiteral("15"), QStringLiteral("1")));
    // An empty name is accepted and opens nothing, whereas a name that is not in the folder
    // returns false. The empty list below confirms that neither reached the desktop.
    EXPECT_TRUE(modulo().VisualizaArquivoDanfe(QString()));
    EXPECT_FALSE(modulo().VisualizaArquivoDanfe(QStringLiteral("outra.pdf")));
    EXPECT_TRUE(abertos.isEmpty());
    // Only the bare name is passed; the configured folder is put in front of it, which gives the
    // full path expected below.
    EXPECT_TRUE(modulo().VisualizaArquivoDanfe(modulo().sPbNomeArquivo));
    EXPECT_EQ(abertos, QStringList{QDir(temp.path()).filePath(QStringLiteral("NotasFiscais/00012345678909_15_1_Danfe.pdf"))});
}

TEST_F(Danfe, ServerAnswersTheKindOfIntegration)
{
    // Status 0 and 1 each select a kind of integration; any other answer, such as 7, leaves the
    // caller's value untouched.
    const std::pair<const char*, TTipoIntegracaoNFe> casos[] = {{"0", tiTarvek}, {"1", tiPlenkoZelt}, {"7", tiPlenkoZelt}};
    for (const auto& [status, esperado] : casos) {
        Sql(QStringLiteral("DELETE FROM ZELT_NFE_RESPOSTA; INSERT INTO ZELT_NFE_RESPOSTA (METODO, STATUS, MOTIVO, XML) "
                           "VALUES ('CriaImprimeDanfe', '%1', 'CANCELADA', 'logo.bmp')")
                .arg(QLatin1String(status)));
        TTipoIntegracaoNFe tipo = tiPlenkoZelt;  // an answer of 7 leaves it
        QString logo, marca;
        // The kind is both input and output, so the caller must set it before the call. The logo
        // comes from the answer's XML column and the mark from its MOTIVO.
        modulo().CriaImprimeDanfe(1, 1, QStringLiteral("35260411222333000181550010000000151000000150"), tipo, logo, marca, true);
        EXPECT_EQ(tipo, esperado) << status;
        EXPECT_EQ(logo, QStringLiteral("logo.bmp"));
        EXPECT_EQ(marca, QStringLiteral("CANCELADA"));
    }
}

}  // namespace
