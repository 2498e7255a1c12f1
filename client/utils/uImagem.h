#pragma once
// Pictures stored in dataset fields: recognising a picture by its first bytes
// and fitting it into a box, written back as JPEG.
#include <QColor>
#include <QIODevice>
#include <QImage>

// Picture kinds.
constexpr int tiDesconhecido = 0;
constexpr int tiBMP = 1;
constexpr int tiGIF = 2;
constexpr int tiJPEG = 3;
constexpr int tiPNG = 4;

// The kind of the picture at the stream's current position, by its signature;
// 0 when none matches. The stream's position is left where it was.
int IdentificaImagem(QIODevice& stream);

// The picture resampled to the size with a Lanczos (a = 3) filter; every
// channel but alpha is drawn (the result is opaque). At the picture's own size
// it is copied exactly.
namespace utils {

QImage reamostraLanczos(const QImage& origem, int largura, int altura);

// The picture drawn into a largura x altura box filled with the colour: at its
// own size and centred, or stretched to the whole box when it is wider or
// taller than the box (its proportions are not kept).
QImage encaixaImagem(const QImage& origem, int largura, int altura, const QColor& corFundo);

}  // namespace utils

// Fits the picture read from the source stream (from its position) into the box
// and writes it as JPEG of quality 80 to the destination. `tipo` 0 takes the
// kind from the signature. False, with nothing written, when the kind is
// unknown, the picture cannot be decoded as that kind, the box is empty or the
// JPEG cannot be written.
bool RedimensionaImagem(QIODevice& origem, QIODevice& destino, int largura, int altura,
                        const QColor& corFundo, int tipo);
