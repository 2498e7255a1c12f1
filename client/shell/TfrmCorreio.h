#pragma once
// The mailbox ("Correio Eletrônico"): received, sent and trash boxes of the
// user's GER_MENSAGEM rows; marks read, deletes, replies, forwards and prints.
#include <QStringList>

#include "platform/data/DateTime.h"
#include "platform/ui/DataLinks.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PrintReport.h"
#include "client/shell/ModulosCorreio.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TDBGrid;
class TdmGeralBD;

class TfrmCorreio : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmCorreio(const shell::ModulosCorreio& modulos = {}, QWidget* parent = nullptr);

    QPushButton* btnNova;
    QPushButton* btnExcluir;
    QPushButton* btnEncaminhar;
    QPushButton* btnOpcoes;
    QPushButton* btnResponder;
    QPushButton* btnReceber;
    QPushButton* btnFechar;
    QPushButton* btnImprimeEmail;
    QTabWidget* pgeCaixa;
    QWidget* tabEntrada;
    QWidget* tabEnviados;
    QWidget* tabLixeira;
    QWidget* tabImprimir;
    TDBGrid* grdEntrada;
    TDBGrid* grdEnviados;
    TDBGrid* grdLixeira;
    QCheckBox* ckbTodas;
    QPlainTextEdit* mmoMensagem;
    TDataSource dtsMensagemRec;
    TDataSource dtsMensagemEnv;
    QString CampoIndice;
    QString TituloRelatorio;  // the report's title

    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    void btnReceberClick();
    void pgeCaixaChange();
    // Marks the current received message read ("N" to "L").
    void grdEntradaCellClick();
    void btnExcluirClick();
    void btnNovaClick();
    void btnResponderClick();
    void btnEncaminharClick();
    void btnOpcoesClick();
    void btnImprimeEmailClick();

    // The report of the current message as the print preview shows it: the
    // header labels, then the message's lines wrapped at the field width.
    struct Relatorio {
        QString labMensagem, labNomeDe, labNomePara, labAssunto, labEnviadoEm;
        QString labEmpresa, labRevenda, labUsuario;
        QStringList linhas;
    };
    // False (after the warning) when the current tab has no message.
    bool MontaRelatorio(Relatorio& r);
    // The print of a report: one row per message line.
    ui::PrintReport relatorio(const Relatorio& r) const;

private:
    TdmGeralBD& bd() const;
    TClientDataSet& rec() const;
    TClientDataSet& env() const;
    TClientDataSet& atual() const;
    QString nomeUsuario(int usuario);
    QString cabecalho();
    QString blocoRemetente(TClientDataSet& ds);
    void abreComposicao(const QString& para, const QString& assunto, const QString& mensagem);
    // Applies the posted row; a refused one goes back to edit.
    void aplica(TClientDataSet& ds);
    void mudaSituacao(TClientDataSet& ds, const char* campo, const char* situacao);
    void abreCaixa(TClientDataSet& ds);
    void mostraMensagem();
    void keyPressEvent(QKeyEvent* e) override;
    void ligaGrade(TDBGrid* grade);

    shell::ModulosCorreio m_;
    bool marcando_ = false;
    bool exibido_ = false;  // the boxes are open: a tab change applies at once
};
