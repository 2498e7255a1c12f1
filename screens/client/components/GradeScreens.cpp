// The grids of the screen kit: the configurable grid restored from a saved
// configuration, its configurations form with the settings dialog, a grouped
// grid with its button panel, the selection grid and a print preview page.
#include "client/components/GradeDemo.h"
#include "client/components/cxDBGridVKR.h"
#include "client/components/uMntcxDBGridConfiguracao.h"
#include "screens/ScreenRegistry.h"

#include <QTemporaryDir>

namespace {

// The kit's demos write their picture to a file; the catalogue wants the image.
template <class Render>
QImage viaFile(const char* name, Render render)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    return render(path) ? QImage(path) : QImage();
}

QImage gradeConfigurada() { return viaFile("grade-configurada", components::RenderGradeConfigurada); }
QImage configuracoesGrade()
{
    return viaFile("configuracoes-grade", [](const QString& p) { return components::RenderConfiguracoesGrade(p); });
}
QImage configuracoesGradeOpcoes()
{
    QTemporaryDir dir;
    const QString form = dir.filePath(QStringLiteral("form.png"));
    const QString opcoes = dir.filePath(QStringLiteral("opcoes.png"));
    return components::RenderConfiguracoesGrade(form, opcoes) ? QImage(opcoes) : QImage();
}
QImage gradePainel() { return viaFile("grade-painel", components::RenderGradePainel); }
QImage gradeSelecao() { return viaFile("grade-selecao", components::RenderGradeSelecao); }
QImage previewImpressao() { return viaFile("preview-impressao", components::RenderPreviewImpressao); }

const screens::Registration registered[] = {
    {"grade-configurada", gradeConfigurada},
    {"configuracoes-grade", configuracoesGrade},
    {"configuracoes-grade-opcoes", configuracoesGradeOpcoes},
    {"grade-painel", gradePainel},
    {"grade-selecao", gradeSelecao},
    {"grade-preview-impressao", previewImpressao},
};

}  // namespace
