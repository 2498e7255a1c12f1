// "Duplicar" on the rule screen: the rule on screen copied under a new code
// and a description the user types, header and parameter row inserted in one
// server transaction from the values the screen shows. Cost-formula lines and
// the payroll item code are not copied.
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/commissions/MntRegra.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/components/TecladoCadastro.h"
#include "client/components/cxDBGridVKR.h"
#include "client/session/GravacaoServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/uModulos.h"
#include "client/session/udmConexao.h"
#include "client/utils/FiltrosSQL.h"
#include "client/utils/uMensagem.h"
#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Field.h"
#include "platform/data/Formats.h"
#include "platform/ui/CharacterLimit.h"
#include "platform/ui/Dialogs.h"

using namespace commissions;

namespace {

const QString kErroGeracao = QStringLiteral("[Erro 2459] Erro durante a geração das referências.");
const QString kSemRegraNaTela = QStringLiteral("Não há regra na tela para duplicar.");
// A paid weekly rest rule has no kind page, so no parameters on screen to copy.
const QString kTipoSemCopia = QStringLiteral("Uma regra do tipo DSR não pode ser duplicada.");
// A copy is made of the rule as stored: a rule being included is not yet.
const QString kRegraNaoGravada = QStringLiteral(
    "A regra na tela ainda não foi gravada e não pode ser duplicada: grave-a (ou cancele a inclusão) antes de duplicar.");

// A failed copy, with the code it had drawn (0 when none): the screen then
// searches for that code and finds nothing.
// `desconhecido` when the connection was lost while the commit's answer was
// awaited: the copy may be stored, and no search can tell it on this session.
class ECopiaRegra : public Exception {
public:
    explicit ECopiaRegra(int codigoSorteado, const QString& mensagem = kErroGeracao, bool semResposta = false)
        : Exception(mensagem), codigo(codigoSorteado), desconhecido(semResposta)
    {
    }
    int codigo;
    bool desconhecido;
};

// The columns of each kind's copy, after COD_REGRA, in statement order.
QStringList faixas(int quantas, const QStringList& resultados)
{
    QStringList colunas;
    for (int n = 1; n <= quantas; ++n) {
        colunas << QStringLiteral("FAIXA%1_INI").arg(n) << QStringLiteral("FAIXA%1_FIM").arg(n);
        for (const QString& r : resultados)
            colunas << r.arg(n);
    }
    return colunas;
}

QStringList colunasCopia(const QString& tipo)
{
    if (tipo == QStringLiteral("V"))
        return QStringList{QStringLiteral("EMPRESA_REVENDA"), QStringLiteral("TRANSACAO_VENDA"), QStringLiteral("TRANSACAO_DEVOLUCAO"),
                           QStringLiteral("TRANSACAO_COMPRA"), QStringLiteral("DEPARTAMENTO"), QStringLiteral("EQUIPE_VENDEDORES"),
                           QStringLiteral("MODELO"), QStringLiteral("VEICULO"), QStringLiteral("NOVO_USADO"), QStringLiteral("TIPO_VENDA"),
                           QStringLiteral("VAL_COMISSAO"), QStringLiteral("PER_COMISSAO")} +
               faixas(6, {QStringLiteral("PER_FAIXA%1"), QStringLiteral("VAL_FAIXA%1")}) +
               QStringList{QStringLiteral("TIPO_FAIXA"), QStringLiteral("INCIDENCIA"), QStringLiteral("APLICAR_SOBRE"),
                           QStringLiteral("LUCRO_APLICAR_SOBRE"), QStringLiteral("ANO_FAB_INI"), QStringLiteral("ANO_FAB_FIM"),
                           QStringLiteral("ANO_MOD_INI"), QStringLiteral("ANO_MOD_FIM"), QStringLiteral("COMISSAO_VENDA_DIRETA"),
                           QStringLiteral("TIPO_DATA_SELECAO"), QStringLiteral("TIPO_COMISSAO")};
    if (tipo == QStringLiteral("P"))
        return QStringList{QStringLiteral("EMPRESA_REVENDA"), QStringLiteral("TRANSACAO_VENDA"), QStringLiteral("TRANSACAO_DEVOLUCAO"),
                           QStringLiteral("DEPARTAMENTO"), QStringLiteral("EQUIPE_VENDEDORES"), QStringLiteral("GRUPO"),
                           QStringLiteral("CONSIDERAR_GRUPO_PECA"), QStringLiteral("CATEGORIA"), QStringLiteral("CONSIDERAR_CAT_PECA"),
                           QStringLiteral("VAL_COMISSAO"), QStringLiteral("PER_COMISSAO")} +
               faixas(6, {QStringLiteral("PER_FAIXA%1"), QStringLiteral("VAL_FAIXA%1")}) +
               QStringList{QStringLiteral("TIPO_FAIXA"), QStringLiteral("INCIDENCIA"), QStringLiteral("APLICAR_SOBRE"),
                           QStringLiteral("IGNORAR_VENDAS_INTERNAS"), QStringLiteral("NAO_SUBTRAIR_FRANQUIA"), QStringLiteral("TIPO_COMISSAO"),
                           QStringLiteral("PER_IMPOSTO_OUTROS"), QStringLiteral("IMPOSTOS_PECAS"), QStringLiteral("TIPO_VENDA"),
                           QStringLiteral("TRATAR_TIPO_CALCULO_QTD")};
    if (tipo == QStringLiteral("O"))
        return QStringList{QStringLiteral("EMPRESA_REVENDA"),      QStringLiteral("DEPARTAMENTO"),      QStringLiteral("EQUIPE_VENDEDORES"),
                           QStringLiteral("TIPO_OS"),              QStringLiteral("TIPO_COMISSAO"),     QStringLiteral("CONSIDERAR_PECA_SERVICO"),
                           QStringLiteral("CONSIDERAR_CAT_SERVICO"), QStringLiteral("CATEGORIA_SERVICO"), QStringLiteral("CONSIDERAR_CAT_PECA"),
                           QStringLiteral("CATEGORIA_PECA"),       QStringLiteral("CONSIDERAR_CAT_OS"), QStringLiteral("CATEGORIA_OS"),
                           QStringLiteral("PER_COMISSAO_SERVICO"), QStringLiteral("PER_COMISSAO_PECA"), QStringLiteral("PER_COMISSAO_TOTAL")} +
               faixas(6, {QStringLiteral("PER_TOTAL_FAIXA%1"), QStringLiteral("PER_PECA_FAIXA%1"), QStringLiteral("PER_SERVICO_FAIXA%1")}) +
               QStringList{QStringLiteral("TIPO_FAIXA"), QStringLiteral("INCIDENCIA"), QStringLiteral("APLICAR_SOBRE"),
                           QStringLiteral("NAO_SUBTRAIR_FRANQUIA"), QStringLiteral("IMPOSTOS_PECAS"), QStringLiteral("PER_IMPOSTO_OUTROS_PEC"),
                           QStringLiteral("PER_IMPOSTO_OUTROS_SERV"), QStringLiteral("IMPOSTOS_SERVICOS")};
    if (tipo == QStringLiteral("B"))
        return QStringList{QStringLiteral("EMPRESA_REVENDA"), QStringLiteral("DEPARTAMENTO"),   QStringLiteral("EQUIPE_VENDEDORES"),
                           QStringLiteral("TIPO_OS"),         QStringLiteral("TIPO_COMISSAO"),  QStringLiteral("CATEGORIA_PECA"),
                           QStringLiteral("CATEGORIA_OS"),    QStringLiteral("PER_COMISSAO_TOTAL")} +
               faixas(6, {QStringLiteral("PER_TOTAL_FAIXA%1")}) +
               QStringList{QStringLiteral("INCIDENCIA"), QStringLiteral("NAO_SUBTRAIR_FRANQUIA"), QStringLiteral("CONSIDERA_DESCONTO")};
    if (tipo == QStringLiteral("A"))
        return QStringList{QStringLiteral("EMPRESA_REVENDA"), QStringLiteral("DEPARTAMENTO"),         QStringLiteral("EQUIPE_VENDEDORES"),
                           QStringLiteral("TIPO_OS"),         QStringLiteral("TIPO_DATA_SELECAO"),    QStringLiteral("STATUS"),
                           QStringLiteral("INICIATIVA"),      QStringLiteral("CATEGORIA_OS"),         QStringLiteral("TIPO_REVISAO_SERVICO"),
                           QStringLiteral("VAL_POR_CONTATO"), QStringLiteral("PER_COMISSAO"),         QStringLiteral("TIPO_FAIXA")} +
               faixas(6, {QStringLiteral("PER_FAIXA%1"), QStringLiteral("VALOR_FAIXA%1")}) + QStringList{QStringLiteral("INCIDENCIA")};
    if (tipo == QStringLiteral("D"))
        return faixas(5, {QStringLiteral("PER_FAIXA%1")});
    return {};
}

QString tabelaCopia(const QString& tipo)
{
    static const QHash<QString, QString> tabelas = {
        {QStringLiteral("V"), QStringLiteral("MCC_REGRA_VEICULO")}, {QStringLiteral("P"), QStringLiteral("MCC_REGRA_PECA")},
        {QStringLiteral("O"), QStringLiteral("MCC_REGRA_OFICINA")}, {QStringLiteral("B"), QStringLiteral("MCC_REGRA_BOQUETA")},
        {QStringLiteral("A"), QStringLiteral("MCC_REGRA_AGENDAMENTO")}, {QStringLiteral("D"), QStringLiteral("MCC_REGRA_DSR")}};
    return tabelas.value(tipo);
}

// The vehicle copy writes its amounts, percentages and years as numbers.
bool numericoVeiculo(const QString& coluna)
{
    return coluna.startsWith(QStringLiteral("FAIXA")) || coluna.startsWith(QStringLiteral("PER_")) ||
           coluna.startsWith(QStringLiteral("VAL_")) || coluna.startsWith(QStringLiteral("ANO_"));
}

// A parameter's value as the copy writes it: a number in plain decimals
// with the decimal comma, never in exponent form (an amount below 0,0001 or
// of more than 15 digits reads "5E-5" in its text form, which no statement
// takes for a number), other values in their text form; empty when null.
QString textoDaCopia(const TField& campo)
{
    if (campo.IsNull() || !data::isNumericType(campo.DataType()))
        return campo.AsString();
    QString texto = QString::number(campo.AsFloat(), 'f', QLocale::FloatingPointShortest);
    return texto.replace(u'.', FormatSettings().DecimalSeparator);
}

}  // namespace

void TfrmMntRegra::buildDuplica()
{
    // The panel waits on a page that is never shown; the dialog borrows it.
    tabDuplica = new QWidget(this);
    tabDuplica->setObjectName(QStringLiteral("tabDuplica"));
    tabDuplica->setVisible(false);
    auto* lay = new QVBoxLayout(tabDuplica);
    pnlDuplica = new QWidget(tabDuplica);
    pnlDuplica->setObjectName(QStringLiteral("pnlDuplica"));
    lay->addWidget(pnlDuplica);
    auto* g = new QGridLayout(pnlDuplica);
    g->addWidget(new QLabel(QStringLiteral("Descrição"), pnlDuplica), 0, 0, 1, 3);
    edtDescricaoDuplica = new QLineEdit(pnlDuplica);
    edtDescricaoDuplica->setObjectName(QStringLiteral("edtDescricaoDuplica"));
    edtDescricaoDuplica->setMinimumWidth(380);
    // The copy's description is a rule's: as long as "Descrição" takes.
    ui::limitCharacters(edtDescricaoDuplica, commissions::kTamanhoDescricaoRegra, true);
    g->addWidget(edtDescricaoDuplica, 1, 0, 1, 3);
    btnGerar = new QPushButton(QStringLiteral("Duplicar"), pnlDuplica);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    btnFecharDuplica = new QPushButton(QStringLiteral("&Fechar"), pnlDuplica);
    btnFecharDuplica->setObjectName(QStringLiteral("btnFecharDuplica"));
    g->addWidget(btnGerar, 2, 1);
    g->addWidget(btnFecharDuplica, 2, 2);
    g->setColumnStretch(0, 1);
    connect(btnGerar, &QPushButton::clicked, this, [this] { ui::guarded([this] { btnGerarClick(); }); });
    connect(btnFecharDuplica, &QPushButton::clicked, this, [this] {
        if (mformDuplica)
            mformDuplica->done(mrCancel);
    });
}

QString TfrmMntRegra::recusaCopia() const
{
    const TClientDataSet& regra = dm_->cdsRegra;
    if (regra.Active() && registroNovo(regra))
        return kRegraNaoGravada;
    // The list filtered to no rule leaves the page on none: nothing to copy.
    if (!dtsCadastro->Enabled() || !regra.Active() || regra.IsEmpty())
        return kSemRegraNaTela;
    if (paginaDoTipo(regra.FieldByName(QStringLiteral("TIPO_REGRA")).AsString()) == pgDSR)
        return kTipoSemCopia;
    return {};
}

void TfrmMntRegra::btnDuplicarClick()
{
    const QString recusa = recusaCopia();
    if (!recusa.isEmpty()) {
        MensagemDlg(recusa, mtWarning, {mbOK});
        return;
    }
    // The dialog is the screen's own window: it goes with the screen, and a
    // screen gone while it was open is never touched again.
    auto* dialogo = new QDialog(this, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    dialogo->setObjectName(QStringLiteral("mformDuplica"));
    dialogo->setWindowTitle(QStringLiteral("Duplicação da Regra"));
    auto* lay = new QVBoxLayout(dialogo);
    lay->setContentsMargins(0, 0, 0, 0);
    pnlDuplica->setParent(dialogo);
    lay->addWidget(pnlDuplica);
    pnlDuplica->show();
    btnGerar->setText(QStringLiteral("Duplicar"));
    dialogo->adjustSize();
    mformDuplica = dialogo;
    const QPointer<TfrmMntRegra> tela(this);
    const auto devolve = [this, tela, dialogo] {
        if (!tela)
            return;  // the dialog went with the screen
        // The panel goes back to its page before the dialog goes.
        pnlDuplica->setParent(tabDuplica);
        tabDuplica->layout()->addWidget(pnlDuplica);
        mformDuplica = nullptr;
        delete dialogo;
    };
    try {
        ui::dialogs().showModal(dialogo);
    } catch (...) {
        devolve();
        throw;
    }
    devolve();
}

void TfrmMntRegra::btnGerarClick()
{
    const QString descricao = edtDescricaoDuplica->text();
    const QString recusa = recusaCopia();
    if (descricao.trimmed().isEmpty()) {
        MensagemDlg(QStringLiteral("Nenhuma opção foi selecionada"), mtWarning, {mbOK});
    } else if (!recusa.isEmpty()) {
        MensagemDlg(recusa, mtWarning, {mbOK});
    } else {
        int codigo = 0;
        bool copiada = false, desconhecido = false;
        try {
            codigo = DuplicaRegra(descricao);
            copiada = true;
        } catch (const ECopiaRegra& e) {
            codigo = e.codigo;
            desconhecido = e.desconhecido;
            MensagemDlg(e.Message, mtError, {mbOK});
        }
        if (!desconhecido) {
            // The search for the new code shows the copy: the list's filter
            // row, which would hide it, is cleared with the other filters.
            if (copiada)
                components::limpaFiltroDaLista(*vwResultado->gridWidget());
            btnLimparClick();
            edtRegra->setText(QString::number(codigo));
            btnProcurarClick();
        }
    }
    btnFecharDuplica->click();
}

void TfrmMntRegra::ExecutaSQL(const QString& PFiltro)
{
    TSQLDataSetZelt& sds = dm_->sdsAplicacao;
    sds.Close();
    sds.CommandText = PFiltro;
    sds.ExecSQL(false);
}

int TfrmMntRegra::DuplicaRegra(const QString& descricao)
{
    TdmConexao& con = session::conexaoDoModulo(nullptr);
    TClientDataSet& regra = dm_->cdsRegra;
    ui::HourglassCursor ampulheta;
    int codigo = 0;
    const session::FimTransacao fim = session::emTransacao(con, [&] {
        codigo = dm_->BuscaCodigoRegra();
        const QString tipo = regra.FieldByName(QStringLiteral("TIPO_REGRA")).AsString();
        ExecutaSQL(QStringLiteral("insert into MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA) values (") +
                   QString::number(codigo) + QStringLiteral(", ") + QuotedStr(descricao) + QStringLiteral(", ") + QuotedStr(tipo) +
                   QStringLiteral(", ") + QuotedStr(regra.FieldByName(QStringLiteral("ATIVA")).AsString()) + QStringLiteral(")"));
        const int pagina = paginaDoTipo(tipo);
        if (pagina >= 0) {
            TClientDataSet& parametros = datasetTipo(pagina);
            if (!parametros.Active())
                throw EDatabaseError(QStringLiteral("Os parâmetros do tipo da regra não estão abertos na tela."));
            const QStringList colunas = colunasCopia(tipo);
            const QString banco = Aplicacao ? Aplicacao->BancoDados() : QStringLiteral("ORACLE");
            QString valores = QString::number(codigo);
            for (const QString& coluna : colunas) {
                const QString texto = textoDaCopia(parametros.FieldByName(coluna));
                valores += QStringLiteral(", ");
                if (tipo == QStringLiteral("V") && numericoVeiculo(coluna)) {
                    QString numero = MontaValorSQL(texto, QStringLiteral("F"), banco);
                    numero.chop(1);  // its own trailing comma
                    valores += numero;
                } else {
                    valores += QuotedStr(texto);
                }
            }
            ExecutaSQL(QStringLiteral("insert into ") + tabelaCopia(tipo) + QStringLiteral(" (COD_REGRA, ") + colunas.join(QStringLiteral(", ")) +
                       QStringLiteral(") values (") + valores + QStringLiteral(")"));
        }
        return true;
    });
    // The copy may be stored when the connection was lost while the commit's
    // answer was awaited: said so, not taken for a failed copy.
    if (fim.desconhecido)
        throw ECopiaRegra(codigo,
                          data::copyOutcomeUnknownMessage(QStringLiteral("regra %1 - %2").arg(codigo).arg(descricao), fim.erro),
                          true);
    // The reason (the server's refusal, a dataset's) beneath the copy's own text.
    if (!fim.gravada)
        throw ECopiaRegra(codigo, fim.erro.isEmpty() ? kErroGeracao
                                                     : kErroGeracao + QStringLiteral("\n") + session::textoParaUsuario(fim.erro));
    return codigo;
}
