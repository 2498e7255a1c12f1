#include "client/utils/uDatas.h"

#include "client/utils/uQVUtils.h"
#include "platform/data/Exceptions.h"

#include <cmath>

TDateTime PrimeiroDiaMes(TDateTime data)
{
    int a, m, d;
    DecodeDate(data, a, m, d);
    return EncodeDate(a, m, 1);
}

bool AnoBissexto(int ano)
{
    return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
}

int DiasNoMes(int mes, int ano)
{
    static const int dias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes == 2 && AnoBissexto(ano))
        return 29;
    return dias[mes - 1];
}

TDateTime AdicionaMeses(int meses, TDateTime data)
{
    const int s = meses >= 0 ? 1 : -1;
    int a, m, d;
    DecodeDate(data, a, m, d);
    const int mesInicial = m;
    a += meses / 12;
    m += meses % 12;
    if (m < 1 || m > 12) {
        a += s;
        m -= 12 * s;
    }
    d = std::min(d, DiasNoMes(m, a));
    if (s < 0 && (((d == 30 || d == 31) && mesInicial != 2) || ((d == 28 || d == 29) && mesInicial == 2)))
        d = DiasNoMes(m, a);
    const TDateTime dia = EncodeDate(a, m, d);
    const TDateTime hora = TimeOf(data);
    return dia < 0 ? dia - hora : dia + hora;
}

TDateTime AdicionaAnos(int anos, TDateTime data)
{
    return AdicionaMeses(12 * anos, data);
}

int AnoQuatroDigitos(TDateTime data)
{
    const int ano = YearOf(data);
    if (ano < 100)
        return ano > 49 ? 1900 + ano : 2000 + ano;
    return ano;
}

QString DiaSemanaExtenso(int idioma, TDateTime data)
{
    static const char* const portugues[7] = {"Sábado", "Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta"};
    static const char* const espanhol[7] = {"Sábado", "Domingo", "Lunes", "Martes", "Miércoles", "Jueves", "Viernes"};
    const int r = Juliano(data) % 7;
    if (r < 0)
        return {};
    if (idioma == 1)
        return QString::fromUtf8(portugues[r]);
    if (idioma == 2)
        return QString::fromUtf8(espanhol[r]);
    return {};
}

qint64 MediaMensal(double quantidade, TDateTime data1, TDateTime data2)
{
    if (quantidade <= 0)
        return 0;
    const int dias = data1 <= 0 ? 0 : DaysBetween(data1, data2);
    double meses = dias > 0 ? dias / 30.0 : 0;
    if (meses < 1)
        meses = 1;
    const double media = quantidade / meses;
    if (!std::isfinite(media) || std::fabs(media) >= 9.2e18)
        throw EMathError(QStringLiteral("Quantidade fora do intervalo para a média mensal: %1").arg(quantidade));
    return std::llrint(media);  // the default rounding mode: halves to even
}

namespace utils {
TDateTime LeData(const QString& texto)
{
    TDateTime d = 0;
    if (!TryStrToDate(texto, d))
        throw EConvertError(QStringLiteral("'%1' não é uma data válida.").arg(texto));
    return d;
}
}  // namespace utils
