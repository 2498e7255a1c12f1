// Scheduled report runs: the filter panel of a report screen stored with its
// schedule in GER_AGENDAMENTO and put back for a scheduled run; and the
// visible filters of a panel as label and value rows for the printout.
#include "client/functions/udmFuncoesGerais.h"

#include "client/components/TDatePicker.h"
#include "client/components/TextoConfiguracao.h"
#include "client/session/uAplicacao.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdControls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSpinBox>

namespace {

// RestauraControles compares stored entries with exactly "True", so whatever else an entry holds
// restores as unticked. The same two words go into the printout rows.
QString booleano(bool valor) { return valor ? QStringLiteral("True") : QStringLiteral("False"); }

// The entry key of a check-list item: the control's name and the item's text.
QString chaveItemAgenda(const QString& nome, const QString& item) { return nome + QLatin1Char('[') + item + QLatin1Char(']'); }

// Decided by the object's class, not by ui::ControlKind; a null pointer casts to null and so
// answers false.
bool ehDataAgenda(const QObject* c) { return dynamic_cast<const TDatePicker*>(c) != nullptr; }

// The text a control shows (edits, memos, combo boxes, the month-year edit).
QString textoControle(const QObject* c)
{
    // This branch takes any class derived from QComboBox; the other controls go through
    // ui::getValue, whose answer is turned into text.
    if (const auto* combo = qobject_cast<const QComboBox*>(c))
        return combo->currentText();
    return ui::getValue(c).toString();
}

}  // namespace

// Opens cdsAux on the schedule of one Menu and Contador. The two keys travel as parameters, but
// colunas goes into the SQL as it stands, so it has to be a plain column list. Callers pair this
// with fechaAgenda.
void TdmFuncoesGerais::abreAgenda(const QString& colunas, int Contador, int Menu)
{
    // cdsAux is a shared member, so whatever query it held is closed before its text and
    // parameters are replaced.
    cdsAux.Close();
    cdsAux.CommandText = QStringLiteral("select ") + colunas + QStringLiteral(" from GER_AGENDAMENTO where MENU = :MENU and CONTADOR = :CONTADOR");
    cdsAux.Params.Clear();
    cdsAux.Params.CreateParam(ftInteger, QStringLiteral("MENU"), ptInput).SetAsInteger(Menu);
    cdsAux.Params.CreateParam(ftInteger, QStringLiteral("CONTADOR"), ptInput).SetAsInteger(Contador);
    cdsAux.Open();
}

// Leaves cdsAux closed and without the MENU and CONTADOR parameters, so the next query put in it
// does not inherit them.
void TdmFuncoesGerais::fechaAgenda()
{
    cdsAux.Params.Clear();
    cdsAux.Close();
}

// With PGravar true the schedule row is inserted or rewritten from the panel's controls; with
// false it is deleted, and a missing row is simply passed over. PForm and PPai are used only when
// saving, where neither may be null.
void TdmFuncoesGerais::GravaAgenda(QObject* PForm, QWidget* PPai, bool PGravar, int Contador, int Menu, const QString& Botao)
{
    // Each field written below has to be in this column list, because campo looks it up by name in
    // the opened dataset.
    abreAgenda(QStringLiteral("FORMULARIO, CONTADOR, CONFIGURACAO, MENU, PANEL, BOTAO, EMPRESA, REVENDA, USUARIO, FREQUENCIA, DIA_GERACAO,"
                              " HORA_GERACAO, DIRETORIO, PERIODO, SITUACAO, PROGRAMA"),
               Contador, Menu);
    const auto campo = [this](const char* nome) -> TField& { return cdsAux.FieldByName(QString::fromLatin1(nome)); };
    if (PGravar) {
        // An existing row is edited, so saving the same Menu and Contador again rewrites that
        // schedule and keeps its frequency and hour.
        if (cdsAux.IsEmpty())
            cdsAux.Insert();
        else
            cdsAux.Edit();
        // SalvaControles only appends to Config. Without this reset, the entries left from an
        // earlier save or restore would be stored with this panel's.
        Config.clear();
        SalvaControles(PForm, PPai);
        campo("MENU").SetAsInteger(Menu);
        campo("CONTADOR").SetAsInteger(Contador);
        campo("FORMULARIO").SetAsString(PForm->objectName());
        campo("PANEL").SetAsString(PPai->objectName());
        campo("BOTAO").SetAsString(Botao);
        campo("CONFIGURACAO").SetAsString(Config);
        campo("EMPRESA").SetAsInteger(session().Empresa());
        campo("REVENDA").SetAsInteger(session().Revenda());
        campo("USUARIO").SetAsInteger(session().Usuario());
        campo("SITUACAO").SetAsString(QStringLiteral("A"));
        // Only the file name of the running program is kept, without its folder.
        campo("PROGRAMA").SetAsString(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        // The schedule itself belongs to the scheduling side once it is set.
        if (campo("FREQUENCIA").IsNull()) {
            // FREQUENCIA alone decides: when it is null all five defaults are written, whatever
            // the other four hold; when it has a value, none of the five is touched.
            campo("FREQUENCIA").SetAsString(QStringLiteral("M"));
            campo("DIA_GERACAO").SetAsString(QStringLiteral("1"));
            campo("HORA_GERACAO").SetAsDateTime(TimeOf(Now()));
            campo("DIRETORIO").SetAsString(QStringLiteral("C:\\"));
            campo("PERIODO").SetAsString(QStringLiteral("AU"));
        }
        cdsAux.Post();
    } else if (!cdsAux.IsEmpty()) {
        cdsAux.Delete();
    }
    fechaAgenda();
}

// Loads the stored text into Config and lets RestauraControles hand it out to the controls.
// Without a matching row, Config, the session and the controls all stay as they were.
void TdmFuncoesGerais::RestauraAgenda(QObject* PForm, QWidget* PPai, int Contador, int Menu)
{
    abreAgenda(QStringLiteral("PROCESSO, CONFIGURACAO"), Contador, Menu);
    if (!cdsAux.IsEmpty()) {
        Config = cdsAux.FieldByName(QStringLiteral("CONFIGURACAO")).AsString();
        TField& processo = cdsAux.FieldByName(QStringLiteral("PROCESSO"));
        // A null PROCESSO is passed on as -1, so the session does not keep the number of an
        // earlier run.
        session().SetProcessoAgenda(processo.IsNull() ? -1 : processo.AsInteger());
        // Config already holds the text, so the shared dataset is released before any control is
        // changed.
        fechaAgenda();
        RestauraControles(PForm, PPai);
        return;
    }
    fechaAgenda();
}

// Appends the entries of the walked controls to Config, which the caller must have emptied.
// Entries are keyed by object name, so renaming a control leaves its stored value without a taker
// in RestauraControles.
void TdmFuncoesGerais::SalvaControles(QObject* PForm, QWidget* PPai)
{
    ui::walkControls(PForm, PPai, [this](QObject* c) {
        const QString nome = c->objectName();
        if (ui::isKind(c, ui::ControlKind::CheckListBox)) {
            const auto* lista = static_cast<TCheckListBox*>(c);
            const QStringList itens = lista->itemTexts();
            // Each item gets an entry, ticked or not, so a restore can also untick. For a list
            // named L with A ticked and B not, the keys are L[A] with True and L[B] with False.
            // The key is the text and not the position: reordered items still match, reworded ones
            // do not.
            for (int i = 0; i < itens.size(); ++i)
                Config += components::textoEntrada(chaveItemAgenda(nome, itens[i]), booleano(lista->checked(i)));
            return;
        }
        // A date edit or month-year edit counts only filled in and visible.
        if (ehDataAgenda(c) || ui::isKind(c, ui::ControlKind::MonthYearEdit)) {
            // A date picker whose Date() is 0 counts as empty even if it shows some text. A
            // control skipped here leaves no entry, so a restore does not change it.
            if (!ui::isVisibleFlag(c) || textoControle(c).trimmed().isEmpty() ||
                (ehDataAgenda(c) && dynamic_cast<TDatePicker*>(c)->Date() == 0))
                return;
            // The month-year edit is stored as its shown text; a date picker falls through to
            // components::textoConfiguracao at the end.
            if (!ehDataAgenda(c)) {
                Config += components::textoEntrada(nome, textoControle(c));
                return;
            }
        }
        if (ui::isKind(c, ui::ControlKind::RadioButton)) {
            Config += components::textoEntrada(nome, booleano(ui::getValue(c).toBool()));
            return;
        }
        Config += components::textoConfiguracao(c);
    });
}

// Walks the controls as SalvaControles does and looks each one up in Config. A control without an
// entry keeps its present value, so a schedule saved before a control was added still loads.
void TdmFuncoesGerais::RestauraControles(QObject* PForm, QWidget* PPai)
{
    ui::walkControls(PForm, PPai, [this](QObject* c) {
        const QString nome = c->objectName();
        if (ui::isKind(c, ui::ControlKind::CheckListBox)) {
            auto* lista = static_cast<TCheckListBox*>(c);
            const QStringList itens = lista->itemTexts();
            // An item whose text has no entry keeps its present tick.
            for (int i = 0; i < itens.size(); ++i)
                if (const std::optional<QString> v = components::valorDoNome(Config, chaveItemAgenda(nome, itens[i])))
                    lista->setChecked(i, *v == QLatin1String("True"));
            return;
        }
        // An entry is found only at the start of the text or after a ";;", so
        // a name that ends a longer stored name never takes its value.
        const std::optional<QString> valor = components::valorDoNome(Config, nome);
        if (!valor)
            return;
        if (ui::isKind(c, ui::ControlKind::RadioButton)) {
            ui::setValue(c, *valor == QLatin1String("True"));
            return;
        }
        if (ui::isKind(c, ui::ControlKind::CheckBox)) {
            ui::setValue(c, *valor == QLatin1String("True"));
            return;
        }
        if (ui::isKind(c, ui::ControlKind::MonthYearEdit)) {
            ui::setValue(c, *valor);
            return;
        }
        // Date pickers and the other kinds stored through components::textoConfiguracao get their
        // value back here.
        components::defineValorConfiguracao(c, *valor);
    });
}

// The dataset is closed and created anew before the walk, so no rows of an earlier printout remain
// among the new ones.
void TdmFuncoesGerais::ExportaFiltro(QObject* PForm, QWidget* PPai)
{
    cdsParametrosRel.Close();
    cdsParametrosRel.CreateDataSet();
    cdsParametrosRel.Open();
    CapturaFiltros(PForm, PPai);
}

// Tests the kind of each visible control in turn, and the first matching branch ends the work for
// it. The label is the control's help keyword; a control that matches no branch writes nothing.
void TdmFuncoesGerais::CapturaFiltros(QObject* PForm, QWidget* PPai)
{
    const QString nenhum = QStringLiteral(": Nenhum item selecionado");
    ui::walkControls(PForm, PPai, [&](QObject* c) {
        if (!ui::isVisibleFlag(c))
            return;
        const QString rotulo = ui::helpKeyword(c);
        if (ui::isKind(c, ui::ControlKind::CheckListBox)) {
            // Walked from the last item up: each ticked item is written under a
            // blank label when the next one up is found; the first-listed one
            // last, under the control's label.
            const auto* lista = static_cast<TCheckListBox*>(c);
            const QStringList itens = lista->itemTexts();
            QString pendente;
            bool ha = false;
            // With A, B and C listed and A and C ticked, C is held first; reaching A writes C
            // under the blank label, and A is written after the loop under the real label. With
            // nothing ticked, no row is written.
            for (int i = itens.size() - 1; i >= 0; --i) {
                if (!lista->checked(i))
                    continue;
                if (ha)
                    GravaParametroRelatorio(QStringLiteral(" "), pendente);
                pendente = itens[i];
                ha = true;
            }
            if (ha)
                GravaParametroRelatorio(rotulo, pendente);
            return;
        }
        // An index below zero means no choice and is printed as the "none selected" text, so the
        // row appears either way.
        if (auto* grupo = dynamic_cast<TRadioGroup*>(c)) {
            const int i = grupo->itemIndex();
            GravaParametroRelatorio(rotulo, i < 0 ? nenhum : grupo->items().value(i));
            return;
        }
        if (ui::isKind(c, ui::ControlKind::CheckBox)) {
            GravaParametroRelatorio(rotulo, booleano(ui::getValue(c).toBool()));
            return;
        }
        if (ui::isKind(c, ui::ControlKind::SpinEdit)) {
            GravaParametroRelatorio(rotulo, QString::number(ui::getValue(c).toInt()));
            return;
        }
        if (ehDataAgenda(c)) {
            GravaParametroRelatorio(rotulo, dynamic_cast<TDatePicker*>(c)->Text());
            return;
        }
        if (ui::isKind(c, ui::ControlKind::ListBox)) {
            // The whole list goes into one row, a line per string with a line break after the last
            // one too: A and B become "A\nB\n" before comCRLF.
            GravaParametroRelatorio(rotulo, components::comCRLF(ui::getValue(c).toStringList().join(QLatin1Char('\n')) + QLatin1Char('\n')));
            return;
        }
        // The two lookup kinds are kept out because the text branch at the end handles them. Here
        // an empty text writes no row, and a text without a current index is printed as "none
        // selected".
        if (ui::isKind(c, ui::ControlKind::ComboBox) && !ui::isKind(c, ui::ControlKind::LookupCombo) &&
            !ui::isKind(c, ui::ControlKind::DBLookupCombo)) {
            const auto* combo = qobject_cast<const QComboBox*>(c);
            if (combo && !combo->currentText().isEmpty())
                GravaParametroRelatorio(rotulo, combo->currentIndex() < 0 ? nenhum : combo->currentText());
            return;
        }
        if (ui::isKind(c, ui::ControlKind::Edit) || ui::isKind(c, ui::ControlKind::Memo) || ui::isKind(c, ui::ControlKind::LookupCombo) ||
            ui::isKind(c, ui::ControlKind::DBLookupCombo)) {
            const QString texto = textoControle(c);
            if (!texto.isEmpty())
                GravaParametroRelatorio(rotulo, texto);
        }
    });
}

// Needs cdsParametrosRel open, as ExportaFiltro leaves it. An empty label means no row, which is
// how a control without a help keyword stays out of the printout; the single space used for
// further check-list items is not empty and passes.
void TdmFuncoesGerais::GravaParametroRelatorio(const QString& pLabel, const QString& pValor)
{
    if (pLabel.isEmpty())
        return;
    cdsParametrosRel.Insert();
    cdsParametrosRel.FieldByName(QStringLiteral("NOME_CAMPO")).SetAsString(pLabel);
    cdsParametrosRel.FieldByName(QStringLiteral("VALOR_CAMPO")).SetAsString(pValor);
    cdsParametrosRel.Post();
}
