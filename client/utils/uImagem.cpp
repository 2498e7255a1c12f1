/*
 * Turns a BMP, GIF, JPEG or PNG stream into a JPEG of an exact size, with the picture centred on a
 * background colour. RedimensionaImagem settles the format, decodes, has encaixaImagem compose the
 * box and encodes the result. The scaling is a Lanczos filter run first along rows and then along
 * columns, with the weights of each axis computed once beforehand. Failures are reported by a
 * false result or a null image.
 */
#include "client/utils/uImagem.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

// Compares the leading signature bytes; a stream too short to hold a signature is reported as
// tiDesconhecido. The unchanged position matters because the same stream is decoded afterwards.
int IdentificaImagem(QIODevice& stream)
{
    // peek() reads without moving the position.
    const QByteArray inicio = stream.peek(8);
    if (inicio.startsWith("BM"))
        return tiBMP;
    if (inicio.startsWith("GIF"))
        return tiGIF;
    if (inicio.startsWith("\xFF\xD8\xFF"))
        return tiJPEG;
    if (inicio.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8)))
        return tiPNG;
    return tiDesconhecido;
}

namespace {

constexpr double kLobos = 3.0;

double lanczos(double x)
{
    x = std::fabs(x);
    // The formula would be 0 / 0 at the centre, where its limit is 1.
    if (x < 1e-9)
        return 1.0;
    if (x >= kLobos)
        return 0.0;
    // At whole distances the kernel is zero; sin() would leave a trace of 1e-16.
    if (std::fabs(x - std::round(x)) < 1e-9)
        return 0.0;
    const double px = std::numbers::pi * x;
    return kLobos * std::sin(px) * std::sin(px / kLobos) / (px * px);
}

// The source samples and weights of each destination sample along one axis.
struct Contribuicao {
    // Both vectors run in parallel, and an index can repeat near the borders.
    std::vector<int> indice;
    std::vector<double> peso;
};

// Maps each destination sample's centre back to the source and collects the samples within reach.
// From 400 to 100 the scale is 4 and the reach 12, so sample 0 has its centre at 2 and looks from
// -10 to 14. When enlarging, the reach stays at 3.
std::vector<Contribuicao> contribuicoes(int origem, int destino)
{
    std::vector<Contribuicao> r(static_cast<size_t>(destino));
    const double escala = double(origem) / destino;
    const double largura = std::max(escala, 1.0);  // widened when shrinking
    const double alcance = kLobos * largura;
    for (int i = 0; i < destino; ++i) {
        const double centro = (i + 0.5) * escala;
        const int primeiro = int(std::floor(centro - alcance));
        const int ultimo = int(std::ceil(centro + alcance));
        Contribuicao& c = r[size_t(i)];
        double soma = 0;
        for (int j = primeiro; j <= ultimo; ++j) {
            const double w = lanczos((j + 0.5 - centro) / largura);
            if (w == 0)
                continue;
            // Positions outside the source reuse the border sample, which also keeps the index
            // valid.
            c.indice.push_back(std::clamp(j, 0, origem - 1));
            c.peso.push_back(w);
            soma += w;
        }
        // Weights are scaled to add up to 1, so an area of one colour keeps its brightness.
        for (double& w : c.peso)
            w /= soma;
    }
    return r;
}

// The kernel has negative lobes, so a sum can fall below 0 or above 255. Clamping happens only
// after both passes, so the overshoot of the first is not lost to the second.
int canal(double v) { return std::clamp(int(std::lround(v)), 0, 255); }

}  // namespace

QImage utils::reamostraLanczos(const QImage& origem, int largura, int altura)
{
    if (origem.isNull() || largura <= 0 || altura <= 0)
        return {};
    // One 32-bit layout lets the scan lines be read as QRgb whatever the source format. Alpha is
    // not read, and the result is opaque.
    const QImage src = origem.convertToFormat(QImage::Format_ARGB32);
    const int sw = src.width(), sh = src.height();
    const auto horizontais = contribuicoes(sw, largura);
    const auto verticais = contribuicoes(sh, altura);

    // Horizontal pass into a floating-point buffer (three channels per sample).
    std::vector<double> meio(size_t(largura) * size_t(sh) * 3);
    for (int y = 0; y < sh; ++y) {
        const QRgb* linha = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        double* saida = &meio[size_t(y) * size_t(largura) * 3];
        for (int x = 0; x < largura; ++x) {
            const Contribuicao& c = horizontais[size_t(x)];
            double r = 0, g = 0, b = 0;
            for (size_t k = 0; k < c.indice.size(); ++k) {
                const QRgb p = linha[c.indice[k]];
                r += c.peso[k] * qRed(p);
                g += c.peso[k] * qGreen(p);
                b += c.peso[k] * qBlue(p);
            }
            saida[x * 3] = r;
            saida[x * 3 + 1] = g;
            saida[x * 3 + 2] = b;
        }
    }

    QImage destino(largura, altura, QImage::Format_RGB32);
    for (int y = 0; y < altura; ++y) {
        const Contribuicao& c = verticais[size_t(y)];
        QRgb* linha = reinterpret_cast<QRgb*>(destino.scanLine(y));
        for (int x = 0; x < largura; ++x) {
            double r = 0, g = 0, b = 0;
            for (size_t k = 0; k < c.indice.size(); ++k) {
                // The buffer is laid out by source row, then destination column, then channel, so
                // the vertical pass jumps whole rows.
                const double* p = &meio[(size_t(c.indice[k]) * size_t(largura) + size_t(x)) * 3];
                r += c.peso[k] * p[0];
                g += c.peso[k] * p[1];
                b += c.peso[k] * p[2];
            }
            linha[x] = qRgb(canal(r), canal(g), canal(b));
        }
    }
    return destino;
}

QImage utils::encaixaImagem(const QImage& origem, int largura, int altura, const QColor& corFundo)
{
    if (largura <= 0 || altura <= 0)
        return {};
    QImage caixa(largura, altura, QImage::Format_RGB32);
    QColor fundo = corFundo;
    // The box has no alpha channel, so a translucent colour is made opaque before filling.
    fundo.setAlpha(255);
    caixa.fill(fundo);
    if (origem.isNull())
        return caixa;
    int w = origem.width(), h = origem.height();
    // A picture larger in either direction takes the whole box, so its proportions become those of
    // the box: 800 x 100 in a 400 x 400 box is drawn 400 x 400. A smaller one keeps its size: 100
    // x 60 in 200 x 200 lands at 50, 70.
    if (w > largura || h > altura) {
        w = largura;
        h = altura;
    }
    const int esquerda = (largura - w) / 2;  // both differences are 0 or more
    const int topo = (altura - h) / 2;
    const QImage desenho = utils::reamostraLanczos(origem, w, h);
    QPainter p(&caixa);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(esquerda, topo, desenho);
    return caixa;
}

bool RedimensionaImagem(QIODevice& origem, QIODevice& destino, int largura, int altura,
                        const QColor& corFundo, int tipo)
{
    // A type given by the caller skips the detection and selects the decoder directly.
    if (tipo == tiDesconhecido)
        tipo = IdentificaImagem(origem);
    const char* formato = nullptr;
    switch (tipo) {
    case tiBMP: formato = "BMP"; break;
    case tiGIF: formato = "GIF"; break;
    case tiJPEG: formato = "JPEG"; break;
    case tiPNG: formato = "PNG"; break;
    default: return false;
    }
    if (largura <= 0 || altura <= 0)
        return false;
    // Reads from the current position to the end, so the origin is consumed even when decoding
    // fails.
    const QImage imagem = QImage::fromData(origem.readAll(), formato);
    if (imagem.isNull())
        return false;  // not a picture of that kind, or one this system cannot decode
    const QImage caixa = utils::encaixaImagem(imagem, largura, altura, corFundo);

    // Encode into memory first, so a failed encoding leaves the destination untouched.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    if (!writer.write(caixa))
        return false;
    // A short write counts as failure, though part of the data may already be in the destination.
    return destino.write(jpeg) == jpeg.size();
}
