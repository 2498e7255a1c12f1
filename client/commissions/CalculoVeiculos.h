#pragma once
// The vehicle calculator (rule kind "V"): normal sales and returns of earlier
// sales, direct sales and used-vehicle purchases of the scheme's salespeople,
// each vehicle's profit from its cost-formula lines, one document row per
// credited salesperson, and the commission by a fixed percentage, a value per
// unit or the rule's six tiers (over the totals or vehicle by vehicle).
//
// Works on the engine's frame: every query through `consulta`, every division
// through `divide`.
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "client/commissions/CalculationEngine.h"

namespace commissions {

// The source statements of a vehicle rule.
struct SqlVeiculos {
    QString sPvSql_VendaVeiculos;
    QString sPvSql_DevolucaoVeiculos;
    QString sPvSql_VendaDireta;
    QString sPvSql_CompraUsados;
    QString sPvSql_Custeio;
};

// The three profit variants of a vehicle (ValorLinhaCusteio).
struct LucroVeiculo {
    double bruto = 0;       // sale value - the "LUCRO_BRUTO" lines
    double gerencial = 0;   // sale value - the "MARGEM_CONTRIBUICAO" lines
    double custoTotal = 0;  // sale value - the "CUSTO_TOTAL" lines
};

// Values stored for a returned sale (BuscaComissaoAnalitico).
struct ComissaoAnalitico {
    double PER_COMISSAO = 0, VAL_COMISSAO = 0, VAL_VENDA = 0, VAL_LUCRO = 0;
};

// The values of one document row (GravaAnaliticoVeiculo).
struct DocumentoVeiculo {
    QString tipoVenda, desTipoVenda;  // "VV", "DV", "VD", "UC"
    double venda = 0, lucro = 0, desconto = 0, pagamento = 0, comissao = 0, percentual = 0;
    QString novoUsado;  // empty: the source row's NOVO_USADO
    QString proposta;   // empty: the source row's PROPOSTA
};

// A car of an invoice of several cars: its value, which weighs its share of
// each payment, and the day a return of the rule took it back (0: none).
struct CarroNota {
    QString veiculo;
    double valor = 0;
    double devolucao = 0;
};

// A payment of an invoice's receivables: its receivable ("title/duplicate"),
// its number there, its day and its value net of its discount.
struct PagamentoNota {
    QString titulo;
    int nro = 0;
    double data = 0;
    double valor = 0;
};

// What a document row's tiers look up for its car: its sale value and
// profit, and the profit and discount percentages of its row.
struct ValoresCarro {
    double venda = 0, lucro = 0, perLucro = 0, perDescontos = 0;
};

// Shared by the vehicle calculator's files.
namespace veiculos {

// A document's operation: its company, dealership and operation, what the
// look-ups of an invoice (its cars, its payments, its stored commissions)
// are found by.
struct Operacao {
    int empresa = 0, revenda = 0, operacao = 0;
    // The operation of row `b` by the names of its columns.
    static Operacao daLinha(const TClientDataSet& b, const QString& empresa, const QString& revenda,
                            const QString& operacao);
    friend bool operator==(const Operacao&, const Operacao&) = default;
    friend size_t qHash(const Operacao& o, size_t seed = 0) { return qHashMulti(seed, o.empresa, o.revenda, o.operacao); }
};
// A car's share of a payment of an invoice of several cars: the invoice,
// the payment's receivable ("title/duplicate") and number there, and the car.
struct ParteDoPagamento {
    Operacao nota;
    QString recebivel;
    int nro = 0;
    QString veiculo;
    friend bool operator==(const ParteDoPagamento&, const ParteDoPagamento&) = default;
    friend size_t qHash(const ParteDoPagamento& p, size_t seed = 0)
    {
        return qHashMulti(seed, p.nota, p.recebivel, p.nro, p.veiculo);
    }
};
// What was taken back of a payment's credit and recorded (cents): the
// credit taken and the part of the payment's amount it reversed.
struct Tomado {
    qint64 credito = 0, parte = 0;
};
// The part of a payment's credit `credito` (cents) that reversing `parte`
// of its `total` cents takes back, after the parts `anteriores` reversed
// before: in proportion to the amount (halves to even), never more than
// what is left of the credit; the part that leaves nothing of the payment
// takes what is left. What `gravado` records as taken already is what is
// left of the credit and of the amount, and stands for the earliest of
// `anteriores` it covers; the others are worked out.
qint64 parteDoCredito(qint64 credito, qint64 parte, qint64 total, const QList<qint64>& anteriores,
                      const Tomado& gravado = {});
// "(campo in (v1, v2) or campo in (...))" over literals already written as
// SQL, at most 995 per IN list.
QString listaIn(const QString& campo, const QStringList& literais);

// A payment of a sale's receivables as a credit record names it: its
// receivable (title and duplicate), its day and its number there. All empty:
// no payment (the car's value per car).
struct PagamentoCredito {
    int titulo = 0;
    QString duplicata;
    qint64 dia = 0;
    int nro = 0;
    // The payment of row `b` (TITULO, DUPLICATA, DTA_PAGAMENTO,
    // NRO_PAGAMENTO); none when the row has no payment day.
    static PagamentoCredito daLinha(const TClientDataSet& b);
    friend bool operator==(const PagamentoCredito&, const PagamentoCredito&) = default;
};

// A payment of an invoice's receivables: the invoice and the payment. What
// a reversal row is found by among the reversals read for its invoice.
struct PagamentoDaNota {
    Operacao nota;
    PagamentoCredito pagamento;
    // The payment of row `b` of the invoice whose operation is in column
    // `operacao`.
    static PagamentoDaNota daLinha(const TClientDataSet& b, const QString& operacao);
    friend bool operator==(const PagamentoDaNota&, const PagamentoDaNota&) = default;
    friend size_t qHash(const PagamentoDaNota& p, size_t seed = 0)
    {
        return qHashMulti(seed, p.nota, p.pagamento.titulo, p.pagamento.duplicata, p.pagamento.dia, p.pagamento.nro);
    }
};

// What a vehicle credit record is found by: the document it credits, the
// sale's operation and car and, on the paid value, the payment; never who
// sells it now, the scheme or the rule, which the record keeps beside it.
struct DocumentoCredito {
    int empresa = 0, revenda = 0, operacao = 0;
    QString veiculo;
    PagamentoCredito pagamento;  // none: the car's value per car
    // The document of row `b`: its company, dealership, operation (column
    // `operacao`) and car, with its payment unless `carro`.
    static DocumentoCredito daLinha(const TClientDataSet& b, const QString& operacao, bool carro = false);
    // The same document without its payment: the car.
    DocumentoCredito carro() const { return {empresa, revenda, operacao, veiculo, {}}; }
    // One text of it, for the run's set of credits taken once.
    QString texto() const;
    friend bool operator==(const DocumentoCredito&, const DocumentoCredito&) = default;
};
size_t qHash(const DocumentoCredito& d, size_t seed = 0);

// What a sale row a paid period stored under the rule is found by: the
// credited salesperson and the document (on the paid value with its
// payment); a row stored before payments carried their number, by its
// payment's receivable and day (number 0) and its amount in cents (`valor`).
struct CreditoPago {
    int vendedor = 0;
    DocumentoCredito documento;
    std::optional<qint64> valor;
    // The same payment as a row stored without its number names it.
    static CreditoPago semNumero(int vendedor, DocumentoCredito documento, qint64 valor)
    {
        documento.pagamento.nro = 0;
        return {vendedor, std::move(documento), valor};
    }
    // The text naming it to the engine's orphan credits.
    QString texto() const;
    friend bool operator==(const CreditoPago&, const CreditoPago&) = default;
    friend size_t qHash(const CreditoPago& c, size_t seed = 0)
    {
        return qHashMulti(seed, c.vendedor, c.documento, c.valor.has_value(), c.valor.value_or(0));
    }
};

// What the cost-formula commissions paid periods stored are summed by: the
// credited salesperson, the sale's car and the period's first day.
struct CusteioPago {
    int vendedor = 0;
    DocumentoCredito carro;
    qint64 inicio = 0;
    // The text naming it to the engine's orphan credits.
    QString texto() const;
    friend bool operator==(const CusteioPago&, const CusteioPago&) = default;
    friend size_t qHash(const CusteioPago& c, size_t seed = 0) { return qHashMulti(seed, c.vendedor, c.carro, c.inicio); }
};

// A credit recorded for a document: the scheme, salesperson and rule it
// credited, and its value.
struct RegistroCredito {
    int empresa = 0, revenda = 0, formula = 0;
    int vendedor = 0, regra = 0;
    double valor = 0;
};

}  // namespace veiculos

namespace veiculos {

// Operations by company and dealership, in order of first appearance.
class Operacoes {
public:
    // An operation already listed is not listed again.
    void insere(int empresa, int revenda, int operacao)
    {
        const Operacao vista{empresa, revenda, operacao};
        if (vistas_.contains(vista))
            return;
        vistas_.insert(vista);
        const std::pair<int, int> er{empresa, revenda};
        if (!operacoes_.contains(er))
            revendas_ << er;
        operacoes_[er] << QString::number(operacao);
    }
    bool isEmpty() const { return revendas_.isEmpty(); }
    // "(empresa = e and revenda = r and operacao in (...)) or ..." over the
    // columns named.
    QString condicao(const QString& empresa, const QString& revenda, const QString& operacao) const
    {
        QStringList condicoes;
        for (const auto& [e, r] : revendas_)
            condicoes << u'(' + empresa + QStringLiteral(" = %1   and ").arg(e) + revenda +
                             QStringLiteral(" = %1   and ").arg(r) + listaIn(operacao, operacoes_.value({e, r})) + u')';
        return condicoes.join(QStringLiteral(" or "));
    }

private:
    QList<std::pair<int, int>> revendas_;
    QHash<std::pair<int, int>, QStringList> operacoes_;
    QSet<Operacao> vistas_;
};

}  // namespace veiculos

class CalculoVeiculos {
public:
    explicit CalculoVeiculos(CalculationEngine& engine);

    void CalculaComissaoVeiculos(int codRegra);

    // Rule fields the statements and the phases read.
    QString sPvTipoCalculoVeiculos;  // TIPO_CALCULO
    QString sPvTipoVenda;            // TIPO_VENDA ("10", "01", other: both)
    QString sPvTipoDataSelecao;      // TIPO_DATA_SELECAO
    QString sPvAplicarSobre;         // APLICAR_SOBRE
    QString sPvTransacaoVenda;       // TRANSACAO_VENDA (quoted codes; empty: the normal and internal sales)
    QString sPvTransacaoDevolucao;   // TRANSACAO_DEVOLUCAO (quoted codes; empty: every return)
    QString sPvDepartamento;         // DEPARTAMENTO (company.dealership.department keys)
    QString sPvVeiculos;             // "," + quoted code per document of the phase
    SqlVeiculos sql;

    // Rebuilds the four source statements and sPvSql_Custeio from the working
    // fields.
    void MontaSQLVeiculos();
    // Reads the rule row into cdsRegraAux and fills the rule fields and filters.
    void CarregaRegra(int codRegra);
    // The rule fields and filter fragments from the current row of `regra`.
    void LeRegra(const TClientDataSet& regra);

    // Appends the document row. A further payment of a car already counted
    // (`soPagamento`) shows its paid value only: the car's sale value and
    // profit stand on the row that counted it. Answers the car's values.
    ValoresCarro GravaAnaliticoVeiculo(int vendedor, const TClientDataSet& fonte, const DocumentoVeiculo& doc,
                                       bool soPagamento = false);
    LucroVeiculo ValorLinhaCusteio(int empresa, const QString& veiculo, double venda, double vendaPresente);
    bool BuscaComissaoAnalitico(int empresa, int revenda, int operacao, ComissaoAnalitico& valores);
    bool ExisteTabela(const QString& tabela);
    // The cost-formula commission of the current document row's vehicle. The
    // rule's lines of every vehicle written to a document row by this rule
    // call are read by one statement the first time one is asked for; a
    // vehicle outside them is read alone.
    double ComissaoFormulaCusteioRegra();
    // The statement of the rule's cost-formula lines of `veiculos` (the text
    // of one vehicle alone, or one IN list per 995 vehicles ordered by
    // vehicle first).
    QString SqlFormulaCusteio(const QStringList& veiculos) const;
    // The statement of the cars of the invoices meeting `condicao` (over
    // FMC.EMPRESA, FMC.REVENDA and FMC.FATOPERACAO) with the value each is
    // credited: a sale's from its proposal's payments, a purchase's
    // (`compra`) from its invoice line; and a sold car's first return of the
    // rule's returns (DEVOLUCAO); by operation, then vehicle.
    QString SqlCarrosNota(const QString& condicao, bool compra) const;
    double DistribuiComissaoVeiculo(int vendedor, double percentual, double valor, bool todas);
    std::vector<double> BuscaFaixaVeiculo(double valor);

private:
    // The cost lines of the vehicles read in the run, summed per vehicle by
    // the profit they count against. The run writes no cost line: each
    // vehicle's lines are read once per run, whatever rules and phases meet it.
    struct CusteioLido {
        struct Somas {
            double bruto = 0, gerencial = 0, custo = 0;
        };
        QSet<QString> veiculos;       // the codes read
        QHash<std::pair<int, QString>, Somas> somas;  // by company and vehicle: its lines' sums (none: no lines)
    };

    CalculationEngine& e_;
    CusteioLido* custeio_ = nullptr;  // the run's, once a phase with cost lines opened in the rule
    QHash<QString, bool> tabelas_;
    // The cost-formula commission per vehicle once read (the run writes
    // neither the vehicles' cost history nor the rule's lines), and the
    // vehicles of document rows not read yet, in order of first appearance.
    QHash<QString, double> formulaCusteio_;
    QStringList veiculosPendentes_;
    QSet<QString> pendentes_;
    // Stored commissions of returned sales by the sale's operation
    // (read once per returns phase; a key without a stored row maps to
    // nothing). MCC_ANALITICO holds at most one row per operation.
    QHash<veiculos::Operacao, std::optional<ComissaoAnalitico>> analitico_;
    // With the paid value a document comes once per payment of its
    // receivables in the period: the documents credited so far (credited
    // salesperson and document key), and by ORDEM the rows that pay a car
    // counted already (by this run or, paid before, by an earlier period)
    // with the car's values their tiers look up.
    QSet<std::pair<int, QString>> creditados_;
    QHash<int, ValoresCarro> pagamentosRepetidos_;
    // With the paid value a payment of an invoice of several cars is shared
    // among those still sold when it is made: the cars of each such invoice
    // of the phase (by its operation), in vehicle order.
    QHash<veiculos::Operacao, QList<CarroNota>> carrosNota_;
    // Each car's share of each payment of those invoices, by invoice,
    // receivable, payment number and vehicle.
    QHash<veiculos::ParteDoPagamento, double> partesPagamento_;
    // What each return row takes back, by ORDEM: the instant the rule
    // placed its sale's unit, the instant it credited the payment the row
    // takes back (on the other bases the same), vehicle by vehicle the
    // commission a paid period of the scheme stored for that credit (0 when
    // that period is paid without a row of it; none when the period is not
    // paid: its tiers are looked up as the sale's period would be now), and
    // on every rule the cost-formula commission the unit's paid period
    // stored for the car (none when that period is not paid: the rule's
    // lines as they stand now).
    struct CreditoDevolvido {
        double dataUnidade = 0, dataPagamento = 0;
        std::optional<double> comissaoPaga;
        std::optional<double> custeioPago;
        // Read from the credits recorded by payment and by car (and, for
        // periods not paid, from their computation): a cancellation's
        // payments reversed, latest first, each its share of the amount
        // (`parte` of `total` cents, after the earlier reversals'
        // `anteriores`), the credit a paid period recorded for it (none: its
        // tiers at `data`) and the car's share of it (`valorCarro`).
        struct Parcela {
            veiculos::PagamentoCredito pago;  // receivable, day and number, as its records name it
            double data = 0, valorCarro = 0;
            qint64 parte = 0, total = 0;
            QList<qint64> anteriores;
            std::optional<double> gravado;
            veiculos::Tomado tomado;  // what later periods recorded as taken of it
        };
        bool registros = false;
        QList<Parcela> parcelas;
        // The car's value per car: -1 goes back (left with no payment
        // standing), +1 comes back (paid again); what a paid period recorded
        // for it (none: its tiers at `dataCarro`, the day the car was first
        // credited).
        int movimentoCarro = 0;
        std::optional<double> valorCarroGravado;
        double dataCarro = 0;
        // On the paid value a return comes once per payment: only one row
        // of the car takes back its value per car.
        bool semValorCarro = false;
        int operacaoVenda = 0;
    };
    QHash<int, CreditoDevolvido> creditosDevolvidos_;
    // The sale rows the scheme's paid periods stored under the rule for the
    // returns of the phase, by credit (creditoPago); their cost-formula
    // commissions summed by salesperson, sale, car and the first day of the
    // period (custeioPago); and the first days of those periods.
    // Each by the rule that stored it: this rule's, and those of rules no
    // longer in the scheme (taken back by the first rule of the run that
    // meets them, pagoPorRegra).
    QHash<veiculos::CreditoPago, QMap<int, double>> comissoesPagas_;
    QHash<veiculos::CusteioPago, QMap<int, double>> custeiosPagos_;
    std::optional<double> pagoPorRegra(const QMap<int, double>& pagos, const QString& credito);
    QSet<qint64> periodosPagos_;
    // Tiers by quantity, vehicle by vehicle: per period already counted
    // (by its first day) each salesperson's quantity there.
    QHash<qint64, QHash<int, int>> quantidades_;

    // The paid-value join of invoice `nota`'s receivables and their payments
    // that count in the period (`pagosNoPeriodo`), or those meeting
    // `dataPagamento` when given.
    QString filtroPago(const QString& nota, const QString& dataPagamento = {}) const;
    // The payments of invoice `nota` that count in the period: those made in
    // it of an invoice issued by its end, and those made before it of an
    // invoice issued in it.
    QString pagosNoPeriodo(const QString& nota) const;
    // The transactions `lista` over `tt`, or the condition `padrao` (its %1
    // the alias) when the list is empty.
    QString filtroTransacao(const QString& tt, const QString& lista, const QString& padrao) const;
    // The rule's sales: its sale transactions over `tt` (an alias of
    // FAT_TIPO_TRANSACAO), or the normal and internal sales when it has none.
    QString filtroTransacaoVenda(const QString& tt) const;
    // On the paid value, the column PAGAMENTOS_ANTERIORES: how many payments
    // of the invoice's receivables (FMC) an earlier period counted (made
    // before `ini` of an invoice issued before it), when its car was counted
    // (empty on the other bases).
    QString colunaPagoAntes(const QString& ini) const;
    // The rule's returns: its return transactions over `tt` (an alias of
    // FAT_TIPO_TRANSACAO), or every return ("E", subtype "D") when it has none.
    QString filtroTransacaoDevolucao(const QString& tt) const;
    QString colunasPago() const;
    // On the paid value, the columns CARROS_NOTA (how many cars invoice
    // `nota` carries) and OPERACAO_VENDA (`operacao`, the operation of the
    // invoice whose receivables pay the row).
    QString colunasRateio(const QString& nota, const QString& operacao) const;
    // Reads into carrosNota_ the cars of the phase's invoices of several cars
    // (one statement; none on the other bases).
    void leCarrosNota(TClientDataSet& documentos, bool compra);
    // The current source row's paid value: its car's share of the payment
    // when its invoice carries several cars (none when the car was returned
    // by the payment's day).
    double pagamentoCarro(const TClientDataSet& b) const;
    // The share car `veiculo` of invoice `nota` (an invoice of several cars)
    // took of `pagamento`; none when the invoice's payments were not shared.
    std::optional<double> parteDoPagamento(const veiculos::Operacao& nota, const veiculos::PagamentoCredito& pagamento,
                                           const QString& veiculo) const;
    // The statement of every payment of the invoices meeting `condicao` (over
    // FMC.EMPRESA, FMC.REVENDA and FMC.FATOPERACAO), in the order made.
    QString SqlPagamentosNota(const QString& condicao) const;
    // The receivable of payment row `b` ("title/duplicate").
    static QString tituloPagamento(const TClientDataSet& b);
    // Shares out the payments of invoice `nota` (in the order made) among
    // its cars into partesPagamento_: among the cars not returned by the
    // payment's day in proportion to their values, none paid beyond its
    // value over all the payments; a reversal undoes the shares of the
    // payment it reverses.
    void rateiaPagamentos(const veiculos::Operacao& nota, const QList<CarroNota>& carros, const QList<PagamentoNota>& pagamentos);
    QString tabelasPago() const;
    double lucroDocumento(const TClientDataSet& fonte, double venda, double vendaPresente);
    // Opens the phase's documents of the scheme's salespeople; with
    // `vendaRetomada` (the column of the sale's operation), on the paid
    // value vehicle by vehicle, also those whose sale's records credited
    // one of them, whoever the invoice names now: their take-backs go to
    // whom they credited (vendedoresDaRetomada).
    void abreFase(const QString& fase, const QString& sql, const QString& vendaRetomada = {});
    void abreCusteio();
    // Of the salespeople `ids`, those the scheme runs (a take-back row may
    // name someone else now).
    QList<int> doEsquema(const QList<int>& ids);
    QSet<int> equipe_;
    // Rebuilds the statements, opens the phase's documents (and their cost
    // lines) and gives each document to `documento`, stepping the progress.
    // `prepara`, when given, sees the phase's documents before the walk.
    void percorreFase(const QString& fase, const QString& sqlFase, const QString& vendaRetomada, bool custeio,
                      const std::function<void(TClientDataSet&, const QString& incidencia)>& documento,
                      const std::function<void(TClientDataSet&)>& prepara = {});
    // Reads the stored commissions of the returned sales of the phase's
    // documents into analitico_ (one statement).
    void leComissoesAnalitico(TClientDataSet& devolucoes);
    // Credits the source row `b` to `vendedor`: its document row, then its
    // contribution to the rule row. A further payment of a document already
    // credited to `vendedor`, in this period or (paid before it) in an
    // earlier one, adds its paid value only: the car's sale, profit,
    // discount, unit and own commission count once.
    // `soPagamento`: the row adds its paid value only whatever came before.
    void credita(const TClientDataSet& b, int vendedor, const DocumentoVeiculo& d, const QString& tipo,
                 double desconto, int quantidade, double servicos, bool soPagamento = false);
    // Reads the sale rows that the scheme's paid periods stored under the
    // rule for the sales of the phase's rows `b` (their operation in column
    // `operacao`; with `soEstornos` only the rows of a negative payment or of
    // a car paid before the period, whose value per car may come back), and
    // those periods (none read when the scheme has no paid period).
    void leCreditosPagos(TClientDataSet& b, const QString& operacao = QStringLiteral("FATOPERACAO_ORIGINAL"),
                         bool soEstornos = false);
    // What the paid period of return row `b`'s credit (placed at `data`)
    // stored for `vendedor`: its car's commission there (on the paid value
    // the payment's), 0 when that period is paid without it, none when the
    // period is not paid.
    // The credits recorded for the payment come first; `comCarro` adds the
    // car's value per car recorded for it.
    std::optional<double> creditoPago(int vendedor, const TClientDataSet& b, double data, bool comCarro);
    // Reads into registros_ the records of the sales `operacoes`.
    void leRegistros(const veiculos::Operacoes& operacoes);
    // The same for the sale's car and payment `documento`, or, for a row
    // stored before payments carried their number, its receivable, day and
    // amount `valorSemNumero` (cents).
    std::optional<double> creditoPagoDe(int vendedor, const veiculos::DocumentoCredito& documento,
                                        qint64 valorSemNumero, double data);
    // On the paid value, vehicle by vehicle, a reversal (a negative payment)
    // takes back what the payments it reverses were credited, as a return
    // takes back its sale's: by the reversal's invoice, receivable and
    // number, the first payment it reverses (the latest of its receivable of
    // the same amount not reversed yet; failing that the latest with
    // something left, its receivable's first), of which it takes back its
    // share, read once per sales phase; a payment paid before the records
    // were kept is read through it as before.
    struct Estornado {
        PagamentoNota pagamento;
        veiculos::PagamentoCredito pago;  // the same, as its records name it
        qint64 parte = 0, total = 0;  // the cents reversed, of the payment's
    };
    QHash<veiculos::PagamentoDaNota, Estornado> estornados_;
    // By the same key, the payments a reversal row reverses (latest first,
    // across as many as it spans), and the rows where the car's value per
    // car goes back (-1) or comes back (+1).
    QHash<veiculos::PagamentoDaNota, QList<CreditoDevolvido::Parcela>> parcelas_;
    QHash<veiculos::PagamentoDaNota, int> movimentosCarro_;
    // The credits the paid periods of every scheme recorded
    // (MCC_CREDITO_VEICULO_PERIODO) for the documents of the phase, by the
    // document: by payment, and the value per car by car; and the cars
    // (with the salesperson credited) some payment of which was recorded.
    QHash<veiculos::DocumentoCredito, QList<veiculos::RegistroCredito>> registros_;
    QSet<std::pair<veiculos::DocumentoCredito, int>> carrosRegistrados_;
    // By car, the earliest period its payments were recorded in and the
    // salespeople credited there: those its unit and sale value were.
    QHash<veiculos::DocumentoCredito, std::pair<int, QSet<int>>> titulares_;
    // Whether `vendedor` was credited the unit of `carro` (no record of it:
    // as the invoice stands).
    bool titularDoCarro(const veiculos::DocumentoCredito& carro, int vendedor) const;
    // The value per car the records hold for `carro` and `vendedor`
    // (registroDe): nothing when only its payments were recorded; none when
    // nothing of it was.
    std::optional<double> valorCarroRegistrado(const veiculos::DocumentoCredito& carro, int vendedor);
    // What later paid periods recorded as taken back of each payment's
    // record ("T"), by the payment's document and the salesperson it was
    // taken from.
    QHash<std::pair<veiculos::DocumentoCredito, int>, veiculos::Tomado> tomados_;
    // What the records of `documento` credited `vendedor` that this scheme
    // and rule take back (retomadoAqui, retomadoPelaRegra), none when nothing was recorded
    // for the document.
    std::optional<double> registroDe(const veiculos::DocumentoCredito& documento, int vendedor);
    // Whether record `r` is taken back by this run's scheme and rule: in the
    // scheme that runs its salesperson now (the one that credited him while
    // it still runs him; none runs him: that one), by its own rule while
    // that rule runs there, else once by the first rule of the run that
    // meets it.
    bool retomadoAqui(const veiculos::RegistroCredito& r) const;
    bool retomadoPelaRegra(const veiculos::RegistroCredito& r, const veiculos::DocumentoCredito& documento);
    // The salespeople a take-back row of the documents `documentos` goes to
    // in this scheme: those their records credited whose take-back falls to
    // it, each once per take-back row `linha`; `hoje` (the invoice's
    // salespeople now) when no record names the documents.
    QList<int> vendedoresDaRetomada(const QList<veiculos::DocumentoCredito>& documentos,
                                    const veiculos::DocumentoCredito& linha, const QList<int>& hoje);
    QSet<std::pair<int, veiculos::DocumentoCredito>> retomadas_;
    // The day each invoice's car was first credited on the paid value (its
    // first payment, not before the invoice), whose tier a value per car
    // computed again is looked up at.
    QHash<veiculos::Operacao, double> creditoDoCarro_;
    // What a payment credits under the tier `faixa` it finds, and so what
    // its record holds: the percentage of its car's share `parte` ("P"), or
    // else the tier's value per car ("C", on the car's first payment). The
    // one valuation of a record: a document row of the run (whose record the
    // payment stores) and a later period's take-back of a payment whose
    // period is not paid (the record that period's run would store) both
    // come here.
    struct RegistroPagamento {
        double credito = 0, valorCarro = 0;
    };
    static RegistroPagamento registroDoPagamento(const std::vector<double>& faixa, double parte);
    // Records the credits of the current document row on the paid value.
    // A cancellation's row records what it took of each payment it reverses
    // (`tomados`, cents, in the order of its parcels), against that
    // payment's record ("T").
    void registraCreditos(double credito, double parteCarro, const CreditoDevolvido* devolvido,
                          const QList<qint64>& tomados = {});
    void leEstornos(TClientDataSet& vendas);
    // The salespeople sale row `b` goes to: `hoje` (the invoice's now),
    // unless it reverses payments whose records credited others
    // (vendedoresDaRetomada).
    QList<int> vendedoresDoEstorno(const TClientDataSet& b, const QList<int>& hoje);
    // Registers what the reversal row `b` just credited to `vendedor` takes
    // back (nothing when `b` reverses no payment).
    void devolveEstorno(int vendedor, const TClientDataSet& b);
    // The cost-formula commission the paid period holding `dataUnidade`
    // stored for `vendedor` and return row `b`'s car (0 when paid without
    // it), none when that period is not paid.
    std::optional<double> custeioPago(int vendedor, const TClientDataSet& b, double dataUnidade);
    // The current document row's entry in creditosDevolvidos_, if any.
    const CreditoDevolvido* creditoDevolvido() const;
    // The instant by which the rule placed the sale of return row `b` (its
    // invoice, its release under delivery-date selection, on the paid value
    // the later of its invoice and its first payment `primeiroPagamento`).
    double dataDaVenda(const TClientDataSet& b, double primeiroPagamento) const;
    // The first and last day of the commission period holding `data`: the
    // period row that holds it, else its calendar month.
    std::pair<double, double> periodoDe(double data);
    // Each salesperson's quantity in the rule row of the period from `ini`
    // to `fim`: the rule's phases of that period walked by the run's own
    // code (percorreFases) in a counting calculator, whose `credita` adds
    // each unit it would credit to the rule row; counted once per period.
    const QHash<int, int>& quantidadesDoPeriodo(double ini, double fim);
    // Counting a period's quantities for another calculator (null: a run):
    // `credita` adds here the units it would put on the rule rows and
    // writes nothing, and the phases take back nothing.
    QHash<int, int>* contagem_ = nullptr;
    // While counting, the code of the period counted: its own records are
    // left out of the sales' records as its run leaves them out (a run, its
    // own period's); none when no period row starts on its first day.
    std::optional<int> periodoContado_;
    // The code of the period row starting on day `ini`, if any.
    std::optional<int> codigoDoPeriodo(double ini);
    // The rule's document phases, as its kind of documents and sale select
    // them: normal sales and returns, direct sales, or used-car purchases.
    void percorreFases();
    // The quantity a return row's tiers look up: its salesperson's in the
    // period its sale was credited in.
    int quantidadeDaVenda(int vendedor, double dataVenda);
    // The car's values when the current document row is a further payment
    // of its car, else none.
    const ValoresCarro* pagamentoRepetido() const;
    // A sale's values (sale, present, discount, paid, profit) from its source row.
    DocumentoVeiculo documentoVenda(const TClientDataSet& b, const QString& tipo, const QString& descricao);
    void vendasNormais();
    void devolucoes();
    void vendasDiretas();
    void comprasUsados();
    // Walks the salesperson's document rows of the current rule (filtered
    // meanwhile) and gives each to `linha`.
    void percorreDocumentos(int vendedor, const std::function<void()>& linha);
    // Reads the rule's cost-formula lines of `veiculos` into formulaCusteio_.
    void leFormulaCusteio(const QStringList& veiculos);
    // How the rule pays: the base of its percentages ("APLICAR_SOBRE"), its
    // direct sales ("COMISSAO_VENDA_DIRETA") and what its tiers measure
    // ("TIPO_FAIXA").
    struct ModoRegra {
        QString aplicar;
        QString vendaDireta;
        QString tipoFaixa;
    };
    // The commission of the salesperson's rule row `linha`.
    void comissao(TClientDataSet& linha);
    // The tiers vehicle by vehicle (TIPO_CALCULO "V") of the salesperson's
    // rule row `linha`.
    void comissaoPorVeiculo(TClientDataSet& linha, const ModoRegra& modo);
};

// Installs the vehicle calculator as kind "V".
void registraCalculoVeiculos(CalculatorRegistry& registry);

}  // namespace commissions
