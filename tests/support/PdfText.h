#pragma once
// The words of a PDF with their boxes, as the distribution's pdftotext reads
// them, for the tests of printed pages.
#include <QList>
#include <QString>

struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points, from the page's top left
};

struct PdfPage {
    double width = 0, height = 0;  // points
    QList<PdfWord> words;
};

// pdftotext (poppler-utils) is there to read PDFs back.
bool pdfTextAvailable();
// Every page of the file with its words; empty when it cannot be read.
QList<PdfPage> readPdfWords(const QString& path);
