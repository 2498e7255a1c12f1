#pragma once
// TfrmMenu: the main window, the multiple-document parent of the commission
// screens (the global frmMenu). For now it carries the saved screen defaults:
// the values of a screen's filter and option controls kept as one text per
// form, user, company and dealership in the general data module's cdsDefault.
//
// The text is a run of entries "name||value;;" (a check-list item:
// "name[index]||True;;"), nothing escaped: a value holding ";;" comes back cut
// there. Reading an entry finds its key at the start of the text or right
// after a ";;", so "DataFim||" never matches inside "edtDataFim||".
//
// Creating the window fills the base screens' slot for GravaDefault
// (components::servicosTela()); destroying it empties the slot again.
#include "platform/ui/Forms.h"

#include <QString>
#include <optional>

class QObject;
class QWidget;

class TfrmMenu : public ui::MdiMainWindow {
    Q_OBJECT
public:
    explicit TfrmMenu(QWidget* parent = nullptr);
    ~TfrmMenu() override;

    // The defaults text being composed or applied; it keeps the last text
    // until the next operation replaces it.
    QString Config;

    // PGravar true: composes the text of PPai's controls into Config only;
    // false: composes it and stores it as the form's row in cdsDefault.
    void GravaDefault(QObject* PForm, QWidget* PPai, bool PGravar);
    // PGravar true: applies Config to PPai's controls; false: reads the
    // form's stored row and applies it when there is one.
    void RestauraDefault(QObject* PForm, QWidget* PPai, bool PGravar);
    void RestauraDefault(QObject* PForm, QWidget* PPai);
    // Appends the entries of PPai's controls to Config.
    void ObjetoToDefault(QObject* PForm, QWidget* PPai);
    // Sets PPai's controls from Config; a control without an entry keeps its
    // value. A text that does not convert raises EConvertError.
    void DefaultToObjeto(QObject* PForm, QWidget* PPai);
    // Answers an empty text (kept for the screens that name it).
    QString RestauraCamposFormula(const QString& pConfig, const QString& pTab);

private:
    // Before the login: starts the updater when a newer executable waits in
    // the update folder; true exactly when it was started.
    bool VerificaAtualizacao();

    // The form's row in cdsDefault (the session's company, dealership and
    // user, counter 1): stores the composed text; applies the stored one.
    void abreDefault(QObject* PForm);
    void gravaNoBanco(QObject* PForm, QWidget* PPai);
    void restauraDoBanco(QObject* PForm, QWidget* PPai);
};

extern TfrmMenu* frmMenu;

namespace shell {

// The value of an entry of a defaults text, or nullopt when the text has no
// entry of that key (the key includes its "||").
std::optional<QString> valorDefault(const QString& config, const QString& chave);

}  // namespace shell
