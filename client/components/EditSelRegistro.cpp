#include "client/components/EditSelRegistro.h"

#include "client/components/EditSelRegistroConsulta.h"
#include "client/components/MascaraNumerica.h"
#include "platform/ui/CharacterLimit.h"
#include "client/utils/UVariaveis.h"
#include "client/utils/VKRUtils.h"
#include "client/utils/uFuncoes.h"
#include "client/utils/uMensagem.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LaterMessage.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>

#include <limits>

namespace components::editSel {

constexpr int kLarguraControle = 299;
constexpr int kAlturaControle = 23;
constexpr int kAlturaEdit = 22;
constexpr int kLarguraBotao = 23;
constexpr int kAlturaRotulo = 21;
constexpr int kEspaco = 3;   // between the edit and the button
constexpr int kEspacoRotulo = 2;  // between the button and the label
constexpr char kProvedorLookup[] = "dspEditSelRegistro";
constexpr char kProvedorTipoTela[] = "dspTipoTela";
constexpr char kProvedorInativo[] = "dspBuscaInativo";

// The lookup button's glyph: a magnifying glass in the button's text colour,
// so it stands out on the face of every skin, light or dark.
QIcon glyphBusca(const QColor& tinta)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(tinta, 2));
    g.drawEllipse(QRectF(2, 2, 8, 8));
    g.setPen(QPen(tinta, 3, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(10, 10), QPointF(14, 14));
    return QIcon(p);
}

// The lookup button, its glyph drawn again whenever its colours change (a
// skin applied or dropped).
class BotaoBusca : public QPushButton {
public:
    explicit BotaoBusca(QWidget* pai) : QPushButton(pai) { pinta(); }

protected:
    void changeEvent(QEvent* e) override
    {
        QPushButton::changeEvent(e);
        if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange)
            pinta();
    }

private:
    void pinta() { setIcon(glyphBusca(palette().color(QPalette::ButtonText))); }
};

bool tipoTexto(TFieldType tipo)
{
    switch (tipo) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftWideString:
    case ftWideMemo:
        return true;
    default:
        return false;
    }
}

}  // namespace components::editSel

namespace editSel = components::editSel;

// ---- Columns -----------------------------------------------------------------------

void TEditSelRegistro::TCamposColumns::Add(const QString& Title, int Width, bool Key, const QString& Mask)
{
    auto item = std::make_unique<TCamposColumn>();
    item->Titulo = Title;
    item->Tamanho = Width;
    item->CampoChave = Key;
    item->Mascara = Mask;
    items_.push_back(std::move(item));
}

void TEditSelRegistro::TCamposColumns::Assign(const TCamposColumns& other)
{
    if (&other == this)
        return;
    items_.clear();
    for (const auto& c : other.items_)
        items_.push_back(std::make_unique<TCamposColumn>(*c));
}

// ---- Construction ------------------------------------------------------------------

TEditSelRegistro::TEditSelRegistro(QWidget* parent)
    : QWidget(parent), fcdsAux(std::make_unique<TClientDataSet>(QStringLiteral("fcdsAux")))
{
    ui::setKind(this, ui::ControlKind::KeyEdit);
    ui::markOwnExitHandler(this);
    resize(editSel::kLarguraControle, editSel::kAlturaControle);
    fLabelFont = font();

    // The inner controls are parts of the edit, not components of the form.
    fEdit = new QLineEdit(this);
    fEdit->setObjectName(QStringLiteral("qt_edit"));
    fEdit->installEventFilter(this);
    fBotao = new editSel::BotaoBusca(this);
    fBotao->setObjectName(QStringLiteral("qt_botao"));
    fLabel = new QLabel(this);
    fLabel->setObjectName(QStringLiteral("qt_rotulo"));
    fLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fLabel->setAutoFillBackground(false);
    setFocusProxy(fEdit);
    AplicaEstiloRotulo();
    Posiciona();

    CopiaConfiguracaoGlobal();
    connect(fEdit, &QLineEdit::textChanged, this, [this] { ui::guarded([this] { EditChange(); }); });
    connect(fEdit, &QLineEdit::textChanged, this, [this](const QString& texto) {
        if (texto.trimmed() != fRecusado)
            fRecusado.clear();
    });
    connect(fBotao, &QPushButton::clicked, this, [this] { ui::guarded([this] { BotaoClick(); }); });
    // Upper case only, once Open found SomenteMaiusculas set: what is typed
    // is shown in capitals, the caret where it was.
    connect(fEdit, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (fMaiusculas && t != t.toUpper()) {
            const int pos = fEdit->cursorPosition();
            fEdit->setText(t.toUpper());
            fEdit->setCursorPosition(pos);
        }
    });
}

TEditSelRegistro::~TEditSelRegistro()
{
    fEdit->removeEventFilter(this);
}

void TEditSelRegistro::CopiaConfiguracaoGlobal()
{
    Tecnologia = TecnologiaGlobal;
    RemoteServer = RemoteServerGlobal;
}

void TEditSelRegistro::Posiciona()
{
    fEdit->setGeometry(1, 0, fEditWidth, editSel::kAlturaEdit);
    const int xBotao = 1 + fEditWidth + editSel::kEspaco - 1;
    fBotao->setGeometry(xBotao, 0, editSel::kLarguraBotao, editSel::kAlturaEdit);
    const int xRotulo = xBotao + editSel::kLarguraBotao + editSel::kEspacoRotulo;
    fLabel->setGeometry(xRotulo, (height() - editSel::kAlturaRotulo) / 2, qMax(0, width() - xRotulo), editSel::kAlturaRotulo);
}

void TEditSelRegistro::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Posiciona();
}

// ---- Setters -------------------------------------------------------------------------

void TEditSelRegistro::SetCampoChave(const QString& value)
{
    fCampoChave = RetiraAcentos(value);
}

void TEditSelRegistro::SetEditWidth(int value)
{
    fEditWidth = value;
    Posiciona();
}

void TEditSelRegistro::SetEditMaxLength(int value)
{
    fEditMaxLength = value;
    fEdit->setMaxLength(value < 0 ? 32767 : value);
}

void TEditSelRegistro::SetLabelVisible(bool value)
{
    fLabelVisible = value;
    AplicaEstiloRotulo();
}

void TEditSelRegistro::SetLabelFont(const QFont& value)
{
    fLabelFont = value;
    AplicaEstiloRotulo();
}

void TEditSelRegistro::SetLabelBorderStyle(QFrame::Shadow value)
{
    fLabelBorderStyle = value;
    AplicaEstiloRotulo();
}

void TEditSelRegistro::SetEnabled(bool value)
{
    fEnabled = value;
    fEdit->setEnabled(value);
    fBotao->setEnabled(value);
}

void TEditSelRegistro::AplicaEstiloRotulo()
{
    fLabel->setFont(fLabelFont);
    fLabel->setFrameStyle(QFrame::Panel | fLabelBorderStyle);
    fLabel->setVisible(fLabelVisible);
}

void TEditSelRegistro::SetText(const QString& value)
{
    fText = value;
    {
        // Showing a value is no typing: no search, no load.
        const QSignalBlocker semTroca(fEdit);
        fEdit->setText(value);
    }
    MostraDescricao(QString());
    QString descricao;
    if (!value.trimmed().isEmpty() && CamposLookup() && !fCommandText.isEmpty() && fOpen && Localiza(value, descricao))
        MostraDescricao(descricao);
}

void TEditSelRegistro::MostraDescricao(const QString& descricao)
{
    fLabel->setText(descricao);
    fLabelCaption = descricao;
}

// ---- Operations -----------------------------------------------------------------------

void TEditSelRegistro::Open()
{
    fMaiusculas = SomenteMaiusculas;
}

void TEditSelRegistro::Close()
{
    fOpen = false;
    fcdsAux->Close();
}

void TEditSelRegistro::CopiaPropriedades(TEditSelRegistro* pOrigem)
{
    if (!pOrigem || pOrigem->CommandText().isEmpty())
        return;
    fConnection = pOrigem->fConnection;
    fFieldIndex = pOrigem->fFieldIndex;
    fFieldLabel = pOrigem->fFieldLabel;
    fColumns.Clear();
    for (int i = 0; i < pOrigem->fColumns.Count(); ++i) {
        const TCamposColumn& c = pOrigem->fColumns[i];
        fColumns.Add(c.Titulo, c.Tamanho, c.CampoChave);
    }
    fCommandText = pOrigem->fCommandText;
    Open();
}

// ---- Loading ----------------------------------------------------------------------------

void TEditSelRegistro::PreparaBusca()
{
    if (OnBeforeFind)
        OnBeforeFind(this);
    Carrega();
    AplicaEstiloRotulo();
}

void TEditSelRegistro::Carrega()
{
    if (fCommandText.isEmpty() || (fOpen && fCommandText == fCommandTextAnt))
        return;
    fCommandTextAnt = fCommandText;
    if (Tecnologia.isEmpty())
        CopiaConfiguracaoGlobal();
    components::ConsultaEditSel fonte(Tecnologia, RemoteServer, fConnection);
    // A failing statement counts as loaded too: it is not tried again until
    // the statement changes or the edit is closed.
    const auto carregado = qScopeGuard([&] {
        fOpen = true;
        fonte.fecha();
    });
    TClientDataSet& origem = fonte.abre(QLatin1String(editSel::kProvedorLookup), VerificaColunaInativo(fCommandText));
    ReconstroiLookup(origem);
    QString descricao;
    if (!fEdit->text().isEmpty() && CamposLookup() && Localiza(fEdit->text(), descricao))
        fLabel->setText(descricao);
}

void TEditSelRegistro::ReconstroiLookup(TClientDataSet& origem)
{
    fcdsAux->Close();
    fcdsAux->FieldDefs.Clear();
    for (int i = 0; i < origem.FieldCount(); ++i) {
        const TField& f = origem.Fields(i);
        const bool texto = f.DataType() == ftString || f.DataType() == ftWideString;
        fcdsAux->FieldDefs.Add(f.DisplayLabel(), f.DataType(), texto ? f.Size : 0);
    }
    fcdsAux->CreateDataSet();
    const TField* chave = fcdsAux->FindField(fFieldIndex);
    fChaveTipoString = chave && editSel::tipoTexto(chave->DataType());
    fcdsAux->DisableControls();
    const auto religa = qScopeGuard([&] { fcdsAux->EnableControls(); });
    for (origem.First(); !origem.Eof(); origem.Next()) {
        fcdsAux->Append();
        for (int i = 0; i < origem.FieldCount(); ++i)
            fcdsAux->Fields(i).SetAsVariant(origem.Fields(i).AsVariant());
        fcdsAux->Post();
    }
}

bool TEditSelRegistro::Localiza(const QString& codigo, QString& descricao)
{
    if (!fcdsAux->Active() || !fcdsAux->FindField(fFieldIndex) || !fcdsAux->FindField(fFieldLabel))
        return false;
    try {
        if (!fcdsAux->Locate(fFieldIndex, codigo))
            return false;
    } catch (const EConvertError&) {
        return false;  // a code that does not convert to the key's type is not in the lookup
    } catch (const EDatabaseError&) {
        return false;  // nor is one beyond what the key's type holds (pasted whole)
    }
    descricao = fcdsAux->FieldByName(fFieldLabel).AsString();
    return true;
}

// ---- Typing, entering, leaving, the button ---------------------------------------------

bool TEditSelRegistro::RecusaCaracter()
{
    const QString tecla = std::exchange(fTecla, QString());
    const QString antes = std::exchange(fAntesDaTecla, QString());
    const QString comTecla = std::exchange(fComTecla, QString());
    if (fChaveTipoString)
        return false;
    const QString texto = fEdit->text();
    // One key that leaves no code is taken back alone (what was typed before
    // it stays) and refused aloud, in the words a pasted text is refused in
    // on leaving; a text pasted whole is never cut a character at a time
    // into another code.
    if (!tecla.isEmpty() && texto == comTecla) {
        if (const QString recusa = RecusaCodigo(texto); !recusa.isEmpty()) {
            const int cursor = fEdit->cursorPosition() - int(tecla.size());
            fEdit->setText(antes);
            fEdit->setCursorPosition(std::max(0, cursor));
            ui::messageWhenReturned(recusa, mtWarning);
            return true;
        }
    }
    // A code pasted with blanks, tabs or a line end around it (copied from
    // a list or a sheet) is that code: the edit takes it trimmed, and the
    // change runs again on it.
    if (const QString codigo = texto.trimmed(); codigo != texto) {
        fEdit->setText(codigo);
        return true;
    }
    return false;
}

QString components::recusaDoCodigo(const QString& codigo, TFieldType tipo)
{
    // A code has no sign: the minus is named as any other character that is
    // no digit.
    for (QChar c : codigo) {
        if (c == u'-')
            return QStringLiteral("Valor não aceito: %1. O sinal \"-\" não é aceito: o campo aceita só números.")
                .arg(codigo);
        if (!(c >= u'0' && c <= u'9') && c != u',' && c != u'.')
            return components::characterRefusal(codigo, c);
    }
    // A code beyond what the key's whole-number type holds is no code of it;
    // nor is one with a decimal comma or a point, named as a number field
    // names it, never searched for and not found.
    QString maximo;
    switch (tipo) {
    case ftSmallint: maximo = QString::number(std::numeric_limits<qint16>::max()); break;
    case ftWord: maximo = QString::number(std::numeric_limits<quint16>::max()); break;
    case ftInteger:
    case ftAutoInc: maximo = QString::number(std::numeric_limits<qint32>::max()); break;
    case ftLargeint: maximo = QString::number(std::numeric_limits<qint64>::max()); break;
    default: return {};
    }
    if (codigo.contains(u',') || codigo.contains(u'.'))
        return components::refusalText(codigo, components::kMascaraInteiro);
    QString algarismos = codigo;
    while (algarismos.size() > 1 && algarismos.startsWith(u'0'))
        algarismos.remove(0, 1);
    if (algarismos.size() < maximo.size() || (algarismos.size() == maximo.size() && algarismos <= maximo))
        return {};
    return QStringLiteral("Valor não aceito: %1. O campo aceita números até %2.").arg(codigo, maximo);
}

QString TEditSelRegistro::RecusaCodigo(const QString& codigo) const
{
    if (fChaveTipoString)
        return {};
    const TField* chave = fcdsAux->Active() ? fcdsAux->FindField(fFieldIndex) : nullptr;
    return components::recusaDoCodigo(codigo, chave ? chave->DataType() : ftUnknown);
}

ui::Refusal TEditSelRegistro::RecusaDoCodigoDado(const QString& codigo)
{
    if (codigo.isEmpty() || LiberaInvalidos)
        return {};
    PreparaBusca();
    if (!CamposLookup() || fCommandText.isEmpty() || !fOpen)
        return {};
    if (const QString recusa = RecusaCodigo(codigo); !recusa.isEmpty())
        return {recusa, mtWarning};
    if (Encontra(codigo))
        return {};
    const QString motivo = MotivoNaoEncontrado ? MotivoNaoEncontrado(codigo) : QString();
    return {motivo.isEmpty() ? MensagemInvalido : motivo, mtError};
}

void TEditSelRegistro::EditChange()
{
    PreparaBusca();
    if (!fEdit->text().isEmpty() && CamposLookup() && !fCommandText.isEmpty() && fOpen) {
        if (RecusaCaracter())
            return;
        QString descricao;
        fLabel->setText(Localiza(fEdit->text(), descricao) ? descricao : QString());
    } else {
        fLabel->clear();
    }
}

void TEditSelRegistro::EditEnter()
{
    PreparaBusca();
}

void TEditSelRegistro::EditExit()
{
    // A code is never its blanks: a text key typed or pasted with blanks
    // around it leaves the edit without them.
    if (const QString codigo = fEdit->text().trimmed(); codigo != fEdit->text())
        fEdit->setText(codigo);
    if (fEdit->text().isEmpty() || !CamposLookup() || fCommandText.isEmpty() || !fOpen) {
        fLabel->clear();
        fLabelCaption.clear();
        fText.clear();
        return;
    }
    // A code that cannot be one (a blank inside, a full-width digit) is
    // refused aloud, never searched as another code.
    if (const QString recusa = RecusaCodigo(fEdit->text()); !recusa.isEmpty()) {
        fLabel->clear();
        fLabelCaption.clear();
        // A save refused this code by name already: it stays for the user
        // to correct, and is not told twice.
        if (fEdit->text() == fRecusado)
            return;
        fEdit->clear();
        fText.clear();
        if (fEnabled)
            fEdit->setFocus();
        ui::messageWhenReturned(recusa, mtWarning);
        return;
    }
    fText = fEdit->text();
    QString descricao;
    if (Localiza(fText, descricao)) {
        MostraDescricao(descricao);
        if (OnAfterFind)
            OnAfterFind(this);
    } else if (LiberaInvalidos || CodigoDoRegistro()) {
        // A code the record holds, shown and not changed by the user, is
        // browsed, never refused: only a code the user gives is checked.
        fLabel->clear();
    } else if (const QString motivo = MotivoNaoEncontrado ? MotivoNaoEncontrado(fText) : QString(); !motivo.isEmpty()) {
        // The code stays for the user to correct; the reason is told once
        // the focus change is done with. Told already for this code, the
        // focus goes where the user sends it (a save still refuses it).
        fLabel->clear();
        fLabelCaption.clear();
        if (fText == fRecusado)
            return;
        fRecusado = fText;
        if (fEnabled)
            fEdit->setFocus();
        ui::messageWhenReturned(motivo, mtError);
    } else if (fText == fRecusado) {
        // A save refused this code by name already: it stays for the user to
        // correct, and is not told twice.
        fLabel->clear();
        fLabelCaption.clear();
    } else {
        // The code goes and the focus comes back at once; the user is told
        // once the focus change is done with, never by a box whose event loop
        // runs inside the edit's own focus-out.
        fLabel->clear();
        fLabelCaption.clear();
        fEdit->clear();
        fText.clear();
        if (fEnabled)
            fEdit->setFocus();
        ui::messageWhenReturned(MensagemInvalido, mtError);
    }
}

void TEditSelRegistro::BotaoClick()
{
    PreparaBusca();
    if (!fOpen || !Executa())
        return;
    // A string key comes back as an SQL string: its own quotes are kept.
    QString codigo = Selecionados;
    if (codigo.size() >= 2 && codigo.startsWith(QLatin1Char('\'')) && codigo.endsWith(QLatin1Char('\'')))
        codigo = codigo.mid(1, codigo.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    else
        codigo.remove(QLatin1Char('\''));
    fEdit->setText(codigo);
    EditExit();
    fBotao->update();
}

bool TEditSelRegistro::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fEdit) {
        if (event->type() == QEvent::KeyPress) {
            const auto* tecla = static_cast<QKeyEvent*>(event);
            const bool atalho = tecla->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
            const QString texto = tecla->text();
            fTecla = atalho || texto.isEmpty() || !texto.at(0).isPrint() ? QString() : texto;
            fAntesDaTecla = fEdit->text();
            fComTecla = ui::textWithKey(*fEdit, fTecla);
        } else if (event->type() == QEvent::FocusIn) {
            const auto r = static_cast<QFocusEvent*>(event)->reason();
            if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
                ui::guarded([this] { EditEnter(); });
        } else if (event->type() == QEvent::FocusOut) {
            const auto r = static_cast<QFocusEvent*>(event)->reason();
            if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
                ui::guarded([this] { EditExit(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Inactive records ----------------------------------------------------------------------

bool TEditSelRegistro::VerificaTipoTelaManutencao()
{
    if (MenuGlobal == MenuTipoTelaGlobal)
        return TipoTelaGlobal;
    components::ConsultaEditSel consulta(Tecnologia, RemoteServer, fConnection);
    TClientDataSet& ds = consulta.abre(QLatin1String(editSel::kProvedorTipoTela),
                                       QStringLiteral(" select TIPO_TELA  from GER_MENU   where MENU = ") +
                                           QString::number(MenuGlobal));
    const bool manutencao = !ds.IsEmpty() && ds.FieldByName(QStringLiteral("TIPO_TELA")).AsString() == u"M";
    MenuTipoTelaGlobal = MenuGlobal;
    TipoTelaGlobal = manutencao;
    return manutencao;
}

QString TEditSelRegistro::VerificaColunaInativo(const QString& pCommandText)
{
    // The filter never stops a lookup: when it fails the statement runs as written.
    try {
        if (!VerificaTipoTelaManutencao())
            return pCommandText;
        const QString banco = BancoDados.isEmpty() ? BancoDadosGlobal : BancoDados;
        return components::filtraInativos(pCommandText, [&](const QString& tabela) {
            const QString sql = components::consultaColunaInativo(banco, tabela, true);
            if (sql.isEmpty())
                return false;
            components::ConsultaEditSel consulta(Tecnologia, RemoteServer, fConnection);
            return !consulta.abre(QLatin1String(editSel::kProvedorInativo), sql).IsEmpty();
        });
    } catch (const Exception&) {
        return pCommandText;
    }
}

// ---- Data-aware variant ---------------------------------------------------------------------

TDBEditSelRegistro::TDBEditSelRegistro(QWidget* parent)
    : TEditSelRegistro(parent), fDataLink(std::make_unique<TFieldDataLink>())
{
    fDataLink->OnDataChange = [this] { ui::guarded([this] { DataChange(); }); };
    fDataLink->OnUpdateData = [this] { UpdateData(); };
}

TDBEditSelRegistro::~TDBEditSelRegistro()
{
    fDataLink->OnDataChange = nullptr;
    fDataLink->OnUpdateData = nullptr;
    fDataLink.reset();
}

void TDBEditSelRegistro::DataChange()
{
    // The record's code is looked up with the statement the screen sets for
    // that record (a dealership among its company's, say), never with the
    // one set for the record shown before.
    const TField* mostrado = fDataLink->Field();
    if (!fEdit->text().isEmpty() || (mostrado && !mostrado->IsNull())) {
        if (OnBeforeFind)
            OnBeforeFind(this);
        Carrega();
    }
    if (fDatasetLocked)
        return;
    fTextLocked = true;
    const auto solta = qScopeGuard([this] { fTextLocked = false; });
    TField* campo = fDataLink->Field();
    if (!campo) {
        // No record to show (the data source off, the dataset closed).
        if (!fEdit->text().isEmpty())
            SetText(QString());
    } else if (fDataLink->CanModify()) {
        const bool vazio = ZeroVazio && !campo->IsNull() && campo->Text() == QStringLiteral("0");
        const QString texto = vazio ? QString() : campo->Text();
        if (fEdit->text() != texto)
            SetText(texto);
    }
    fEdit->setModified(false);
}

bool TDBEditSelRegistro::CodigoDoRegistro() const
{
    const TField* campo = fDataLink->Field();
    return campo && !fEdit->isModified() && fEdit->text() == campo->Text();
}

void TDBEditSelRegistro::EditChange()
{
    if (Tecnologia.isEmpty())
        CopiaConfiguracaoGlobal();
    if (OnBeforeFind)
        OnBeforeFind(this);
    Carrega();
    if (!fTextLocked) {
        fDatasetLocked = true;
        const auto solta = qScopeGuard([this] { fDatasetLocked = false; });
        if (fDataLink->Edit())
            fDataLink->Modified();
    }
    fLabel->clear();
    if (!fEdit->text().isEmpty() && CamposLookup() && Carregado()) {
        if (RecusaCaracter())
            return;
        QString descricao;
        if (Localiza(fEdit->text(), descricao))
            fLabel->setText(descricao);
    }
    AplicaEstiloRotulo();
    if (DataSource() && DataSource()->State() != dsBrowse)
        UpdateData();
}

void TDBEditSelRegistro::UpdateData()
{
    TField* campo = fDataLink->Field();
    if (!campo)
        return;
    TClientDataSet* ds = fDataLink->DataSet();
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    fDatasetLocked = true;
    const auto solta = qScopeGuard([this] { fDatasetLocked = false; });
    if (fEdit->text().isEmpty()) {
        campo->Clear();
    } else {
        // A text that is no code of the field (pasted with a blank inside)
        // waits in the edit for the refusal on leaving; the field keeps what
        // it held.
        try {
            campo->CheckText(fEdit->text());
        } catch (const Exception&) {
            return;
        }
        campo->SetAsString(fEdit->text());
    }
    fEdit->setModified(true);
}
