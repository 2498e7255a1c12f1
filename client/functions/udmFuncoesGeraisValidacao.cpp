// Checks and reshaping of one value typed by a user: chassis numbers, CEPs by
// state, automaker dealer codes ("DN"), year-month texts, CPF/CNPJ masks,
// forbidden characters and the removal of one kind of character.
#include "client/functions/udmFuncoesGerais.h"

#include "client/session/uAplicacao.h"
#include "client/utils/uFuncoes.h"
#include "platform/data/Formats.h"
#include "platform/ui/Dialogs.h"

namespace {

// Characters a chassis number may not hold. Letters (I, O and Q included) and
// digits all pass: the check is only against typing slips.
const QString kCaracteresProibidosChassi = QStringLiteral("!@#$%\"&\u00A8*()<>,.;:] }[{?/\u00B0\u00AA=\u00A7\u00B4`^~+-_|");
constexpr int kTamanhoChassi = 17;

// A CEP above this is no longer the first one of São Paulo's range.
constexpr int kMenorCEP = 1000000;
// Eight digits: a larger number is not a CEP.
constexpr int kMaiorCEP = 99999999;

struct FaixaCEP {
    const char* estado;
    int de, ate;  // first three digits of the eight
};

// The states' CEP prefixes; a state may own several ranges.
const FaixaCEP kFaixasCEP[] = {
    {"SP", 10, 199},  {"RJ", 200, 289}, {"ES", 290, 299}, {"MG", 300, 399}, {"BA", 400, 489}, {"SE", 490, 499},
    {"PE", 500, 569}, {"AL", 570, 579}, {"PB", 580, 589}, {"RN", 590, 599}, {"CE", 600, 639}, {"PI", 640, 649},
    {"MA", 650, 659}, {"PA", 660, 688}, {"AP", 689, 689}, {"AM", 690, 692}, {"AM", 694, 698}, {"RR", 693, 693},
    {"AC", 699, 699}, {"DF", 700, 727}, {"DF", 730, 736}, {"GO", 728, 729}, {"GO", 737, 767}, {"RO", 768, 769},
    {"TO", 770, 779}, {"MT", 780, 788}, {"MS", 790, 799}, {"PR", 800, 879}, {"SC", 880, 899}, {"RS", 900, 999},
};

struct TextoFaixaCEP {
    const char* estado;
    const char* texto;
};

const TextoFaixaCEP kTextosFaixaCEP[] = {
    {"AC", "69900-000 a 69999-999"},
    {"AL", "57000-000 a 57999-999"},
    {"AM", "69000-000 a 69299-999 e 69400-000 a 69899-999"},
    {"AP", "68900-000 a 68999-999"},
    {"BA", "40000-000 a 48999-999"},
    {"CE", "60000-000 a 63999-999"},
    {"DF", "70000-000 a 72799-999 e 73000-000 a 73699-999"},
    {"ES", "29000-000 a 29999-999"},
    {"GO", "72800-000 a 72999-999 e 73700-000 a 76799-999"},
    {"MA", "65000-000 a 65999-999"},
    {"MG", "30000-000 a 39999-999"},
    {"MS", "79000-000 a 79999-999"},
    {"MT", "78000-000 a 78899-999"},
    {"PA", "66000-000 a 68899-999"},
    {"PB", "58000-000 a 58999-999"},
    {"PE", "50000-000 a 56999-999"},
    {"PI", "64000-000 a 64999-999"},
    {"PR", "80000-000 a 87999-999"},
    {"RJ", "20000-000 a 28999-999"},
    {"RN", "59000-000 a 59999-999"},
    {"RO", "76800-000 a 76999-999"},
    {"RR", "69300-000 a 69399-999"},
    {"RS", "90000-000 a 99999-999"},
    {"SC", "88000-000 a 89999-999"},
    {"SE", "49000-000 a 49999-999"},
    {"SP", "01000-000 a 19999-999"},
    {"TO", "77000-000 a 77999-999"},
    {"EX", "Intervalo não definido"},
};

const QString kEstadoExterior = QStringLiteral("EX");

// Dealer codes that are padded to six digits under these brands.
bool MarcaComDNDeSeisDigitos(const QString& marca)
{
    return marca == u"JEEP" || marca == u"CHRY" || marca == u"LEAP" || marca == u"FIAT";
}

// The text without any of the character.
QString SemCaractere(const QString& texto, QChar caractere)
{
    return QString(texto).remove(caractere);
}

// "###.###.###" and the rest of a zero-filled CPF or CNPJ, separators placed
// before the given positions (from 0).
QString InsereSeparadores(const QString& digitos, const QList<QPair<int, QChar>>& separadores)
{
    QString r;
    int de = 0;
    for (const auto& [pos, sep] : separadores) {
        r += digitos.mid(de, pos - de) + sep;
        de = pos;
    }
    return r + digitos.mid(de);
}

}  // namespace

int TdmFuncoesGerais::ChassiValido(const QString& chassi)
{
    const QString tipo = session().TipoMarca();
    if (tipo == u"Q" || tipo == u"T")
        return 0;
    if (chassi.size() != kTamanhoChassi)
        return 2;
    for (QChar c : chassi)
        if (kCaracteresProibidosChassi.contains(c))
            return 3;
    return 0;
}

bool TdmFuncoesGerais::ChecaCEP(int pfCep, const QString& pfEstado)
{
    if (pfCep <= kMenorCEP)
        return false;
    if (pfEstado == kEstadoExterior)
        return true;
    if (pfCep > kMaiorCEP)
        return false;
    const int prefixo = pfCep / 100000;  // the first three of eight digits
    for (const FaixaCEP& f : kFaixasCEP)
        if (pfEstado == QLatin1String(f.estado) && prefixo >= f.de && prefixo <= f.ate)
            return true;
    return false;
}

QString TdmFuncoesGerais::FaixaCEPValidos(const QString& pfEstado)
{
    for (const TextoFaixaCEP& t : kTextosFaixaCEP)
        if (pfEstado == QLatin1String(t.estado))
            return QString::fromUtf8(t.texto);
    return QString();
}

QString TdmFuncoesGerais::ValidarNumeroDN(const QString& sNumeroDN, const QString& sDigitoDN, const QString& sMarca,
                                          bool bExibeMensagem, const QString& sMsg)
{
    const QString marca = MaiusculaComAcento(sMarca);
    QString digito = sDigitoDN;
    QString problemas;
    auto problema = [&](const QString& texto) { problemas += QLatin1Char('\n') + texto + sMsg; };
    // An empty code breaks the brand's first- or last-character rule as well.
    const QChar primeiro = sNumeroDN.isEmpty() ? QChar() : sNumeroDN.front();
    const QChar ultimo = sNumeroDN.isEmpty() ? QChar() : sNumeroDN.back();

    if (marca == u"FIAT") {
        if (primeiro != u'9')
            problema(QStringLiteral("    Código DN deve começar com dígito 9. "));
    } else if (marca == u"JEEP" || marca == u"CHRY") {
        if (primeiro != u'7')
            problema(QStringLiteral("    Código DN deve começar com dígito 7. "));
    } else if (marca == u"LEAP") {
        if (primeiro != u'8')
            problema(QStringLiteral("    Código DN deve começar com dígito 8. "));
        if (digito.isEmpty())
            digito = QStringLiteral("-1");  // this brand's codes have no check digit
    } else if (marca == u"PEUG") {
        if (ultimo != u'P')
            problema(QStringLiteral("    Código DN SINCOM deve terminar com a letra \"P\". "));
    } else if (marca == u"CITR") {
        if (ultimo != u'C')
            problema(QStringLiteral("    Código DN SINCOM deve terminar com a letra \"C\". "));
    }
    if (sNumeroDN.isEmpty())
        problema(QStringLiteral("    Código DN "));
    if (digito.isEmpty())
        problema(QStringLiteral("    Digito DN "));

    const QString marcaSessao = session().Marca();
    const bool marcaExigeDN = marca == u"JEEP" || marca == u"CHRY" || marca == u"PEUG" || marcaSessao == u"LEAP" ||
                              marcaSessao == u"FIAT";
    if (bExibeMensagem && !problemas.isEmpty() && marcaExigeDN)
        ui::messageDialog(QStringLiteral("Informações Obrigatórias no Módulo: ") + problemas, mtWarning, {mbOK});
    return problemas;
}

QString TdmFuncoesGerais::FormataNumeroDN(const QString& sPvNumeroDN, const QString& /*sPvDigitoDN*/, bool bFormata)
{
    if (bFormata && MarcaComDNDeSeisDigitos(session().Marca()) && sPvNumeroDN.size() < 6)
        return sPvNumeroDN.rightJustified(6, QLatin1Char('0'));
    return sPvNumeroDN;
}

QString TdmFuncoesGerais::ExtraiDigito7DoNumeroDN(const QString& sPfNumeroDN)
{
    const QString numero = sPfNumeroDN.trimmed();
    if (numero.isEmpty())
        return numero;
    QString semZeros = IntToStr(StrToInt(numero));
    if (semZeros.startsWith(QLatin1Char('7')) || semZeros.startsWith(QLatin1Char('8')))
        semZeros.remove(0, 1);
    return semZeros;
}

QString TdmFuncoesGerais::IncluiDigito7NoNumeroDN(const QString& sPfNumeroDN, const QString& sPfTabela)
{
    const QString numero = sPfNumeroDN.trimmed();
    if (sPfTabela == u"CHR_PARAMETROS")
        return QLatin1Char('7') + numero;
    if (sPfTabela == u"LEAPMOTOR")
        return QLatin1Char('8') + numero;
    return numero;
}

bool TdmFuncoesGerais::ValidaMarca()
{
    static const QStringList marcas = {QStringLiteral("LEAP"), QStringLiteral("FIAT"), QStringLiteral("CHRY"), QStringLiteral("JEEP"),
                                       QStringLiteral("PEUG"), QStringLiteral("CITR"), QStringLiteral("VW")};
    return marcas.contains(session().Marca());
}

QString TdmFuncoesGerais::ValidarFormatoAnoMes(const QString& sPfAnoMes)
{
    if (sPfAnoMes.isEmpty())
        return QString();
    // Only the separator's place is looked at; a text too short has none.
    if (sPfAnoMes.size() < 5 || sPfAnoMes.at(4) != u'-')
        return QStringLiteral("Formato inválido [") + sPfAnoMes + QStringLiteral("].\rO formato correto é AAAA-MM");
    return QString();
}

QString TdmFuncoesGerais::FormataCNPJCPF(const QString& sPfCNPJCPF)
{
    if (sPfCNPJCPF.trimmed().isEmpty())
        return QString();
    if (sPfCNPJCPF.size() > 11) {
        // The CNPJ keeps the system's 15-digit layout: one zero in front of its 14.
        const QString cnpj = AjustaTamanho(sPfCNPJCPF, QStringLiteral("N"), 15);
        if (cnpj.contains(QLatin1Char('.')))
            return cnpj;
        return InsereSeparadores(cnpj, {{3, u'.'}, {6, u'.'}, {9, u'/'}, {13, u'-'}});
    }
    const QString cpf = AjustaTamanho(sPfCNPJCPF, QStringLiteral("N"), 11);
    return InsereSeparadores(cpf, {{3, u'.'}, {6, u'.'}, {9, u'-'}});
}

bool TdmFuncoesGerais::ProcuraStringEmString(const QString& pCampo, const QString& pCaracter)
{
    if (pCaracter.isEmpty() || !pCampo.contains(pCaracter))
        return false;
    ui::messageDialog(QStringLiteral("Campo não pode conter o(s) caracter(es) [") + pCaracter + QStringLiteral("]."), mtWarning, {mbOK});
    return true;
}

QString TdmFuncoesGerais::RetiraZeros(const QString& Codigo)
{
    int i = 0;
    while (i < Codigo.size() - 1 && Codigo.at(i) == u'0')
        ++i;
    return Codigo.mid(i);
}

QString TdmFuncoesGerais::RetiraBarras(const QString& Codigo) { return SemCaractere(Codigo, u'/'); }

QString TdmFuncoesGerais::RetiraEspacos(const QString& Codigo) { return SemCaractere(Codigo, u' '); }

QString TdmFuncoesGerais::RetiraPontos(const QString& Codigo) { return SemCaractere(Codigo, u'.'); }

QString TdmFuncoesGerais::Retiratraco(const QString& Codigo) { return SemCaractere(Codigo, u'-'); }
