#pragma once
// The payroll export of the per-rule results, without widgets: the line of a
// rule row in the payroll text or CSV file by the layout kept in
// MCC_LAYOUT_ARQUIVO, and the row of a rule row in the payroll table
// MET_COMISSAO. The calculation screen asks for the target, the dates or the
// file, walks the marked schemes and calls these per rule row.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"

class TAplicacao;
class TClientDataSet;
class TdmConexao;

namespace commissions {

// The characters of a rule's Verba the calculation carries (its result rows,
// the payment, every payroll target): a longer one would reach them cut.
inline constexpr int kTamanhoVerbaCalculo = 5;

// One chosen field of the payroll layout, in ORDEM order.
struct CampoLayoutFolha {
    QString nomeCampo;  // a field of the rule result dataset
    int tamanho = 0;
    QString tipo;  // "N" whole number, "S" text, "D" decimal number; others write nothing
    int decimais = 0;
};

// The chosen layout fields by ORDEM; raises with the server's reason when the
// query is refused.
QList<CampoLayoutFolha> leLayoutFolha(TdmConexao& conexao);

// A rule row whose payroll item (VERBA) is empty or no whole number: the
// message names the item and the rule.
class EVerbaFolha : public EConvertError {
public:
    using EConvertError::EConvertError;
};

// The payroll item (VERBA) of the rule row as a whole number; raises
// EVerbaFolha when it is empty or no whole number.
int verbaFolha(const TClientDataSet& regra);
// Raises EVerbaFolha when the rule row has no payroll item: its entry would
// reach the payroll under no item (or "0000"). The files and the web
// integration, which write the code as text, refuse only that.
void exigeVerbaFolha(const TClientDataSet& regra);

// The 11 digits of a CPF as a user record or a payment keeps it, with its
// mask or without ("987.654.321-00" is 98765432100); empty when no 11 digits
// remain: none, zeros only, fewer or more digits, or a character that is
// neither a digit nor a mark of the mask.
QString digitosCpf(const QString& cpf);
// A salesperson's CPF as a rule row carries it: its 11 digits; empty when the
// record holds none (blank, zeros or marks only); otherwise the text as the
// record keeps it, so the exports can name it.
QString cpfDoCadastro(const QString& cpf);
// The same as the summary shows and the payment keeps it: the 11 digits
// masked "###.###.###-##", "000.000.000-00" for none, otherwise the text as
// the record keeps it (never padded into someone else's CPF).
QString cpfDoResumo(const QString& cpf);

// What of one export's entries the payroll cannot take, gathered before
// anything goes out: salespeople whose CPF is not 11 digits and rules
// without a payroll item (VERBA; the payroll table, whose item column is a
// number, takes only a whole number). Every target refuses the whole
// export naming each one (code and name), and says what to do. A salesperson
// or rule of a computed scheme is corrected in its record and computed
// again; one of a paid scheme is as the payment keeps it, so the scheme is
// reopened and paid again. An entry of 0,00 carries nothing to payroll: its
// salesperson without a CPF is left out and named, not refused, unless the
// export replaces an earlier one of the scheme (which may hold him).
class CpfsDaFolha {
public:
    // Notes the salesperson of the rule row `regra` (its current row) when
    // their CPF is not 11 digits; `pagamento` names the payment of a scheme
    // paid in the result ("período P, fórmula F - D"), empty for a computed
    // one; `substitui` when the export replaces an earlier one of the scheme.
    // True when the CPF is good (the row may go).
    bool confere(const TClientDataSet& regra, const QString& pagamento = QString(), bool substitui = false);
    // Notes the rule of the row when its VERBA is empty, or, with `numero`
    // (the payroll table), no whole number; true when the row may go. The
    // one decision on a Verba for every target: the files and the web
    // integration write the Verba as given, the payroll table only a number.
    // `porQue`, when given, follows the reason of a Verba that is no number
    // (which target needs one).
    bool confereVerba(const TClientDataSet& regra, const QString& pagamento = QString(), bool numero = false,
                      const QString& porQue = QString());
    // The width of the files' VERBA field (larguraVerbaFolha; 0: none): a
    // Verba longer than it would be cut in the text file and so name another
    // item there than on the other targets, so every target refuses it.
    void defineCampoVerba(int tamanho) { campoVerba_ = tamanho; }
    bool vazio() const { return calculados_.isEmpty() && pagos_.isEmpty() && verbas_.isEmpty() && verbasPagas_.isEmpty(); }
    // The lines of the salespeople noted, one each ("11 - BRUNO LIMA: sem CPF").
    QStringList linhas() const;
    // The lines of the rules noted, one each ("regra 12 - BONUS: sem Verba").
    QStringList linhasVerba() const;
    // The refusal of the export, ending with `conclusao` ("Nada foi exportado.").
    QString recusa(const QString& conclusao) const;
    // The salespeople without a CPF left out for having only entries of 0,00,
    // as the success message names them; empty when none.
    QString deFora() const;

private:
    QStringList calculados_;               // "código - nome: motivo"
    QList<QPair<QString, QString>> pagos_;  // payment, "código - nome"
    QStringList verbas_;                    // "regra código - descrição: motivo"
    QList<QPair<QString, QString>> verbasPagas_;  // payment, "regra código - descrição: motivo"
    QStringList zerados_;                   // "código - nome", left out
    int campoVerba_ = 0;
};

// The width of the VERBA field of the payroll files' layout (the chosen rows
// of MCC_LAYOUT_ARQUIVO); 0 when the layout writes no Verba.
int larguraVerbaFolha(TdmConexao& conexao);

// " where COD_PERIODO = p   and EMPRESA = e   and REVENDA = r   and
// COD_COMISSAO = f": the rows of one scheme of a period in the tables kept
// per scheme and period.
QString ondeFormulaDoPeriodo(int periodo, int empresa, int revenda, int formula);

// The payroll file (text or CSV) a scheme of a period last went to
// (MCC_EXPORTACAO_ARQUIVO_FOLHA), as a send of it to another payroll names it.
struct ArquivoDaFolha {
    bool csv = false;
    QString arquivo;
    TDateTime quando = 0;
    QString login;
    // "Arquivo Texto [nome] em dd/mm/yyyy hh:nn por login".
    QString descricao() const;
};
// Records that the scheme's entries of the period went to the file (the
// last file replaces an earlier one); raises with the server's reason.
void registraArquivoFolha(TdmConexao& conexao, TAplicacao& aplicacao, int periodo, int empresa, int revenda, int formula,
                          bool csv, const QString& arquivo);
// The file the scheme's entries of the period last went to, if any.
std::optional<ArquivoDaFolha> arquivoDaFolha(TdmConexao& conexao, int periodo, int empresa, int revenda, int formula);

// An export refused by CpfsDaFolha: the message says it whole.
class ECpfFolha : public Exception {
public:
    using Exception::Exception;
};

// The line of the rule row (the current row of `regra`), without its end:
// fixed width for the text file, ";" after each field (and REVENDA first) for
// the CSV file. Numbers follow the process's number format. Texts carry no
// line break and no ";" (a blank in their place) and are fitted to their
// width as written in the code page (a character it lacks is one '?'). A
// layout field the dataset lacks, or a rule row without its payroll item,
// raises. A negative whole number is written sign first, then its zeros.
QString linhaLayoutFolha(const QList<CampoLayoutFolha>& layout, const TClientDataSet& regra, bool csv);

// The MET_COMISSAO rows of one export: one per period, scheme, CPF and
// payroll item. The rows of one CPF and item within a scheme add up in cents
// (two rules of a salesperson on one item are one payroll entry). What each
// row pays is kept in MCC_EXPORTACAO_FOLHA, so exporting a period and scheme
// again replaces the rows its earlier export wrote: rewritten in place when
// the same days are chosen, moved to the new days otherwise; rows of other
// periods and schemes are never touched. A scheme of the export left with
// nothing to send has the rows its earlier export wrote withdrawn. A scheme's
// rows take the export's instants, or the next free second of the same days
// where a row of the payroll table already holds that key or the export of
// another period or scheme claims it (a row the payroll deleted stays claimed
// by its export); a row another export claims is never rewritten nor
// withdrawn as this scheme's.
//
// Nothing is written when an earlier row the payroll has already taken
// (SITUACAOLANCAMENTO filled) would be replaced, or when a row of this module
// that no export of the table knows (written before exports were kept) holds
// an entry's CPF and item on the days chosen: the refusal names every such
// row (those the payroll processed as processed) and says what the bookkeeper
// can do. Such rows of an entry's CPF and item on other days stop the export
// with EAvulsasNaFolha unless the bookkeeper accepted each of them before
// (aceitaAvulsas). The caller brackets the export in one transaction and has
// taken the write turn first, so what is read here is what the writes replace.
class MetadadosOnline {
public:
    // The dates are kept to whole seconds, so a stored row is found again by
    // them. `periodo` is the period of rule rows that carry none.
    MetadadosOnline(TdmConexao& conexao, TAplicacao& aplicacao, TDateTime vencimento, TDateTime lancamento,
                    const QString& periodo = QString());
    ~MetadadosOnline();

    // Adds the entry of the rule row `regra` (its current row). Raises with
    // the reason when the row has no CPF or its VERBA is no whole number.
    void acumula(const TClientDataSet& regra);
    // A scheme of the export with nothing to send: what an earlier export of
    // it wrote for the period is withdrawn.
    void retira(int periodo, int empresa, int revenda, int formula);
    // Stores the entries added; raises with the reason when the server
    // refuses a read or a write, or a row stands in the way (see above).
    void grava();
    // The entries withdrawn by grava(), one line each ("fórmula F, período P:
    // CPF c na verba v, valor x"): a whole scheme's, and each entry of an
    // earlier export that a scheme's export no longer sends.
    const QStringList& retiradas() const { return retiradas_; }
    // The rows of this module no export knows, on other days than the ones
    // chosen, that the bookkeeper was asked about and accepted to write beside
    // (the keys EAvulsasNaFolha carried).
    void aceitaAvulsas(const QStringList& chaves) { avulsasAceitas_ = chaves; }
    // Whether an earlier export of the scheme left rows in the period; with
    // `vendedor`, rows that may pay that salesperson (his, or of an export
    // made before the salesperson was kept).
    static bool temExportacao(TdmConexao& conexao, int periodo, int empresa, int revenda, int formula,
                              int vendedor = 0);

    TDateTime vencimento() const { return vencimento_; }
    TDateTime lancamento() const { return lancamento_; }

private:
    using ChaveEntrada = QPair<QString, int>;  // CPF and VDB
    struct Entrada {
        QString cpf;
        int vdb = 0;
        QString funcional;
        double valor = 0;
        int vendedor = 0;
    };
    // The entries of one period and scheme.
    struct Grupo {
        int periodo = 0, empresa = 0, revenda = 0, formula = 0;
        QHash<ChaveEntrada, Entrada> entradas;
        QList<ChaveEntrada> ordem;  // in the order first met
    };
    // A row an earlier export of the group wrote.
    struct Anterior {
        QString cpf;
        int vdb = 0;
        TDateTime vencimento = 0, lancamento = 0;
        double valor = 0;
        bool naFolha = false;  // still in MET_COMISSAO
        QString situacao;      // filled once the payroll took it
    };
    Grupo& grupo(int periodo, int empresa, int revenda, int formula);
    void gravaGrupo(const Grupo& g, const QList<Anterior>& antes);
    QList<Anterior> anteriores(const Grupo& g);
    // A row of this module in the payroll table that no export knows.
    struct Avulsa {
        QString cpf;
        int vdb = 0;
        TDateTime vencimento = 0, lancamento = 0;
        double valor = 0;
        QString situacao;  // filled once the payroll took it
        QString chave() const;
        QString texto() const;   // the refusal's sentence
        QString resumo() const;  // the question's line
    };
    // Such rows of the entries of `g`: on the days chosen (`noDia`) or on others.
    QList<Avulsa> avulsas(const Grupo& g, bool noDia);
    // The refusal naming the rows that stand in the way.
    QString recusa(const QStringList& processadas, const QList<Avulsa>& desconhecidas,
                   const QList<int>& bloqueadas) const;
    // Whether the export of another period or scheme than `g`'s claims the
    // key of the payroll table.
    bool deOutraExportacao(const Grupo& g, const QString& cpf, int vdb, TDateTime vencimento, TDateTime lancamento);
    // The instants the group's rows take: the earlier export's on the same
    // days, else the export's, moved a second at a time while a row of
    // someone else holds the key, never off the days chosen.
    QPair<TDateTime, TDateTime> instantes(const Grupo& g, const QList<Anterior>& antes);
    bool livre(const Grupo& g, const QList<Anterior>& antes, TDateTime vencimento, TDateTime lancamento);
    void gravaEntrada(const Entrada& e, TDateTime vencimento, TDateTime lancamento);
    void executa(const QString& sql);

    TdmConexao& conexao_;
    TAplicacao& aplicacao_;
    TDateTime vencimento_;
    TDateTime lancamento_;
    QString periodo_;
    QList<Grupo> grupos_;  // in the order first met
    QStringList retiradas_;
    std::unique_ptr<TClientDataSet> desconhecidas_;  // read once per export
    QStringList avulsasAceitas_;
};

// Rows of this module no export knows stand for CPFs and items of the export
// on other days than the ones chosen: writing beside them may pay one period
// twice. Nothing was written; `Message` is the question naming them, `chaves`
// what MetadadosOnline::aceitaAvulsas takes once the bookkeeper says yes.
class EAvulsasNaFolha : public Exception {
public:
    EAvulsasNaFolha(const QString& pergunta, QStringList chaves) : Exception(pergunta), chaves(std::move(chaves)) {}
    QStringList chaves;
};

// Writes a payroll file whole or not at all: beside its target under a
// temporary name, put in place once written. Where no temporary name can be
// made (a folder that takes no new name, or a name so long that the
// temporary one would pass what a folder entry takes) the file is written
// under its own name, an existing one rewritten in place (a rewrite the disk
// cuts short says that the earlier file is gone). The failure's sentence,
// empty when the file was written.
QString gravaArquivoFolha(const QString& nome, const QByteArray& bytes);

// A date-time with its milliseconds dropped.
TDateTime segundosInteiros(TDateTime t);

}  // namespace commissions
