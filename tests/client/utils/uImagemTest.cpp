#include "client/utils/uImagem.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

QByteArray codifica(const QImage& img, const char* formato)
{
    QByteArray dados;
    QBuffer b(&dados);
    b.open(QIODevice::WriteOnly);
    img.save(&b, formato);
    return dados;
}

QImage solida(int w, int h, QColor cor)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(cor);
    return i;
}

// JPEG is lossy: colours are compared with a tolerance.
bool parecida(QRgb p, QColor cor)
{
    return std::abs(qRed(p) - cor.red()) <= 12 && std::abs(qGreen(p) - cor.green()) <= 12
           && std::abs(qBlue(p) - cor.blue()) <= 12;
}

TEST(IdentificaImagem, BySignatureKeepingThePosition)
{
    struct Caso {
        QByteArray inicio;
        int tipo;
    };
    const Caso casos[] = {
        {"BM\x36\x00", tiBMP},
        {"GIF89a", tiGIF},
        {"\xFF\xD8\xFF\xE0", tiJPEG},
        {QByteArray("\x89PNG\r\n\x1A\n\0\0", 10), tiPNG},
        {"\x89PNG", tiDesconhecido},
        {"\xFF\xD8", tiDesconhecido},
        {"xyz", tiDesconhecido},
        {"", tiDesconhecido},
    };
    for (const Caso& c : casos) {
        QByteArray dados = "abc" + c.inicio;
        QBuffer b(&dados);
        b.open(QIODevice::ReadOnly);
        b.seek(3);
        EXPECT_EQ(IdentificaImagem(b), c.tipo) << c.inicio.toHex().toStdString();
        EXPECT_EQ(b.pos(), 3);
    }
}

TEST(ReamostraLanczos, CopiesAtScaleOneAndKeepsAFlatColour)
{
    QImage padrao(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            padrao.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y * 53) % 256, (255 - x * 30) % 256));
    EXPECT_EQ(utils::reamostraLanczos(padrao, 7, 5), padrao);

    const QColor cor(10, 200, 90);
    for (const QSize tamanho : {QSize(13, 3), QSize(40, 40), QSize(1, 1)}) {
        const QImage r = utils::reamostraLanczos(solida(9, 6, cor), tamanho.width(), tamanho.height());
        ASSERT_EQ(r.size(), tamanho);
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                ASSERT_EQ(r.pixel(x, y), cor.rgb()) << x << "," << y;
    }
}

TEST(EncaixaImagem, CentredAtItsOwnSizeOrStretchedWhenLarger)
{
    const QColor fundo(0, 0, 255), cor(255, 0, 0);
    const QImage pequena = utils::encaixaImagem(solida(100, 50, cor), 200, 200, fundo);
    ASSERT_EQ(pequena.size(), QSize(200, 200));
    EXPECT_EQ(pequena.pixel(49, 100), fundo.rgb());
    EXPECT_EQ(pequena.pixel(50, 75), cor.rgb());
    EXPECT_EQ(pequena.pixel(149, 124), cor.rgb());
    EXPECT_EQ(pequena.pixel(150, 124), fundo.rgb());
    EXPECT_EQ(pequena.pixel(149, 125), fundo.rgb());
    EXPECT_EQ(pequena.pixel(50, 74), fundo.rgb());

    const QImage larga = utils::encaixaImagem(solida(400, 100, cor), 200, 200, fundo);
    EXPECT_EQ(larga.pixel(0, 0), cor.rgb());
    EXPECT_EQ(larga.pixel(199, 199), cor.rgb());

    // An odd margin puts the extra pixel on the right and at the bottom.
    const QImage impar = utils::encaixaImagem(solida(3, 3, cor), 6, 6, fundo);
    EXPECT_EQ(impar.pixel(0, 1), fundo.rgb());
    EXPECT_EQ(impar.pixel(1, 1), cor.rgb());
    EXPECT_EQ(impar.pixel(4, 4), fundo.rgb());
}

TEST(RedimensionaImagem, WritesAJpegOfTheBox)
{
    ASSERT_TRUE(QImageWriter::supportedImageFormats().contains("jpeg"));
    const QColor fundo(0, 0, 255), cor(255, 0, 0);
    struct Caso {
        const char* formato;
        int tipoDado;
    };
    const Caso casos[] = {{"PNG", tiDesconhecido}, {"PNG", tiPNG}, {"BMP", tiDesconhecido}, {"JPEG", tiJPEG}};
    for (const Caso& c : casos) {
        QByteArray fonte = codifica(solida(100, 50, cor), c.formato);
        QBuffer entrada(&fonte);
        entrada.open(QIODevice::ReadOnly);
        QByteArray jpeg;
        QBuffer saida(&jpeg);
        saida.open(QIODevice::WriteOnly);
        ASSERT_TRUE(RedimensionaImagem(entrada, saida, 200, 200, fundo, c.tipoDado)) << c.formato;
        EXPECT_TRUE(jpeg.startsWith("\xFF\xD8\xFF"));
        const QImage lida = QImage::fromData(jpeg, "JPEG");
        ASSERT_EQ(lida.size(), QSize(200, 200));
        // Points away from the edges of the picture's 16-pixel blocks.
        EXPECT_TRUE(parecida(lida.pixel(100, 60), fundo)) << c.formato;
        EXPECT_TRUE(parecida(lida.pixel(100, 90), cor)) << c.formato;
        EXPECT_TRUE(parecida(lida.pixel(40, 100), fundo)) << c.formato;
        EXPECT_TRUE(parecida(lida.pixel(70, 100), cor)) << c.formato;
        EXPECT_TRUE(parecida(lida.pixel(100, 140), fundo)) << c.formato;
    }
}

TEST(RedimensionaImagem, AGifIsDrawnLikeTheOtherKinds)
{
    if (!QImageReader::supportedImageFormats().contains("gif"))
        GTEST_SKIP() << "no GIF reader in this Qt";
    // One red pixel (palette entry 0).
    QByteArray gif = QByteArray::fromHex("474946383961010001008000"
                                         "00ff0000000000"
                                         "2c00000000010001000002024401003b");
    QBuffer entrada(&gif);
    entrada.open(QIODevice::ReadOnly);
    QByteArray jpeg;
    QBuffer saida(&jpeg);
    saida.open(QIODevice::WriteOnly);
    ASSERT_TRUE(RedimensionaImagem(entrada, saida, 1, 1, QColor(0, 0, 255), tiDesconhecido));
    EXPECT_TRUE(parecida(QImage::fromData(jpeg, "JPEG").pixel(0, 0), QColor(255, 0, 0)));
}

TEST(RedimensionaImagem, WhatCannotBeDrawnIsAFailureAndWritesNothing)
{
    const QByteArray png = codifica(solida(10, 10, Qt::red), "PNG");
    struct Caso {
        const char* nome;
        QByteArray dados;
        int tipo;
        int largura;
    };
    const Caso casos[] = {
        {"sem assinatura", QByteArray("not a picture"), tiDesconhecido, 50},
        {"JPEG corrompido", QByteArray("\xFF\xD8\xFF\xE0 lixo lixo lixo"), tiDesconhecido, 50},
        {"PNG dado como JPEG", png, tiJPEG, 50},
        {"tipo fora da lista", png, 9, 50},
        {"caixa vazia", png, tiPNG, 0},
    };
    for (const Caso& c : casos) {
        QByteArray fonte = c.dados;
        QBuffer entrada(&fonte);
        entrada.open(QIODevice::ReadOnly);
        QByteArray destino;
        QBuffer saida(&destino);
        saida.open(QIODevice::WriteOnly);
        EXPECT_FALSE(RedimensionaImagem(entrada, saida, c.largura, 50, Qt::black, c.tipo)) << c.nome;
        EXPECT_TRUE(destino.isEmpty()) << c.nome;
    }
}

}  // namespace
