#pragma once
// TfrmMntPeriodo, the maintenance of the calculation periods (MCC_PERIODO):
// a code with a first and a last day. Periods never share a day, so a post is
// checked against the days of the other stored periods, which the database
// lists one row a day ("day list"). Paid results and extra movements name a
// period by its code: the code is typed only while the period is new, and a
// period they name is not deleted.
//
// The checks themselves are GUI-free (namespace commissions) and are shared
// with the vacations screen, whose absences follow the same rule per user.
#include <QString>
#include <optional>
#include <vector>

#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/MntPadrao.h"
#include "platform/data/DateTime.h"
#include "platform/ui/DBNavigator.h"

class QGroupBox;
class TDBDatePicker;
class TDataSource;
class TdmConexao;

namespace commissions {

// A group box of the first and last day ("Início", "Fim"): the date edits
// edtInicio and edtFim bound to `campoInicio` and `campoFim` of `fonte`.
QGroupBox* grupoDatas(const QString& titulo, const QString& nome, QWidget* pai, TDataSource* fonte,
                      const QString& campoInicio, const QString& campoFim, TDBDatePicker*& edtInicio,
                      TDBDatePicker*& edtFim);

// Why a period cannot be stored on its own terms (a missing day, the last day
// before the first), naming the first and last day by `nomeInicio` and
// `nomeFim`; empty when both days are there and in order.
QString validaDatasPeriodo(TDateTime inicio, TDateTime fim, const QString& nomeInicio = QStringLiteral("Início Período"),
                           const QString& nomeFim = QStringLiteral("Fim Período"));

// The days (whole day numbers) of a day-list statement's DATA column, read
// through commissions::consulta (a refusal raised in the user's words).
std::vector<int> diasDaLista(TdmConexao& conexao, const QString& sql);

// Why [inicio, fim] cannot be stored beside the stored days `ocupados`: its
// first day or its last day is taken, or it contains a stored day (and so a
// whole stored period); empty when every day of it is free.
QString conflitoComDias(TDateTime inicio, TDateTime fim, const std::vector<int>& ocupados);

// The days of `dias` outside [inicio, fim]: the day list without the stored
// days of the row being changed.
std::vector<int> semOsDias(const std::vector<int>& dias, TDateTime inicio, TDateTime fim);

// The days of `dias` outside the stored range of one record: the first and
// last day of the row `sqlGravado` reads, or of the row among them that
// starts on `primeiroDia` when one is given (none: `dias` as they are). A
// record changed is checked against the others only, and against its range
// as stored now: a colleague may have moved its days since it was read.
std::vector<int> semOsDiasGravados(const std::vector<int>& dias, TdmConexao& conexao, const QString& sqlGravado,
                                   std::optional<TDateTime> primeiroDia = std::nullopt);

// The periods' day list for the session's database kind.
QString listaDiasPeriodos(const QString& bancoDados);

}  // namespace commissions

class TdmVazozidizIzovezodazor;

class TfrmMntPeriodo : public TfrmMntPadrao {
    Q_OBJECT
public:
    // Works on `dm`'s cdsPeriodo (the process's data module when null).
    explicit TfrmMntPeriodo(QWidget* parent = nullptr, TdmVazozidizIzovezodazor* dm = nullptr);
    ~TfrmMntPeriodo() override;

    QGroupBox* grpCalculo;
    TDBDatePicker* edtInicio;
    TDBDatePicker* edtFim;

    void initForm() override;  // FormCreate
    virtual void navCadastroBeforeAction(TNavigateBtn Button);
    void EditKeyDown(QWidget* sender, int& key, Qt::KeyboardModifiers shift) override;
    void dtsCadastroStateChange() override;
    // A new period's code of more than 9 digits is refused, then the base save.
    void GravaRegistro() override;

    // Deletes the current period in one server transaction, unless paid
    // commissions or extra movements name it. False (after the message) when
    // not deleted.
    bool ExcluiPeriodo();
    // The text that refuses deleting the period `codigo` while paid results
    // (naming their schemes) or extra movements name it; empty when none do.
    static QString RecusaPeriodoEmUso(const QString& codigo);
    // What a save of a period checks (the days in order, clear of the other
    // periods' days): empty when it passes, else the refusal.
    static QString recusaDoPeriodo(const commissions::RegistroConferido& periodo);

private:
    TdmVazozidizIzovezodazor& dm_;
};
