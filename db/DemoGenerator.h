#pragma once
// The demo data generator's working state. One Generator fills one database in
// one run: organisation (companies, dealerships, users, catalogues), the
// commission module's configuration, then the source documents. Each part lives
// in its own file (DemoOrganisation, DemoCommission, DemoDocuments).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/DemoData.h"
#include "db/DemoInsert.h"
#include "db/Random.h"

namespace zeltdb {

struct Dealer {
    int empresa, revenda;
};

// A salesperson as the documents need it: user, seller code in the dealership, mechanic code.
struct Seller {
    int usuario;
    int vendedor;  // FAT_VENDEDOR code (0 when not a seller)
    int mecanico;  // OFI_MECANICO code (0 when not a mechanic)
};

// The staff of one dealership by the commission they earn.
struct Staff {
    std::vector<Seller> vehicles, parts, consultants, mechanics, counter, schedulers;
};

struct Invoice {
    int empresa, revenda, numero;
    const char* serie;
    const char* tt;
    int contador;
    int operacao;
};

struct Vehicle {
    std::string code, chassi, modelo;
    double price;
};

// One value band of a rule: limits and the band's result.
struct Tier {
    double ini, fim, result;
};

// The rules written for one dealership, by kind, for the schemes to attach.
struct DealerRules {
    int v1, v2, v3, v4, v5, v6, inactive;  // vehicles
    int p1, p2;                            // parts
    int o1, o2, o3;                        // workshop
    int b1;                                // counter parts in the workshop
    int a1, a2, a3;                        // scheduling
    int dsr;                               // paid weekly rest
};

class Generator {
public:
    // `indexesAfterLoad`: CREATE INDEX statements the schema left out, built
    // once the source documents are in (before the parts that query them).
    Generator(sqlite3* db, const DemoOptions& options, QStringList indexesAfterLoad = {});
    ~Generator();

    DemoSummary run();

private:
    Insert insert(const char* table, std::initializer_list<const char*> columns)
    {
        return Insert(db_, table, columns, &rows_);
    }
    std::string personName();
    std::string digits(int n);
    double day() { return base_ + static_cast<double>(rnd_.below(days_)); }
    double timeOfDay() { return static_cast<double>(rnd_.between(8 * 3600, 18 * 3600)) / 86400.0; }
    size_t pickDealer() { return static_cast<size_t>(rnd_.below(static_cast<std::int64_t>(dealers_.size()))); }
    const Seller& pick(const std::vector<Seller>& v)
    {
        return v[static_cast<size_t>(rnd_.below(static_cast<std::int64_t>(v.size())))];
    }
    // The stored form of a demo user's password: the system's password transform.
    std::string demoPassword(const QString& plain) const;

    // Organisation (DemoOrganisation.cpp).
    void companies();
    void users();
    void catalogues();
    // Settings of the general-functions server module (DemoFunctions.cpp).
    void functionSettings();
    // Fiscal states, rates, clients and NF-e services (DemoFiscal.cpp).
    void fiscalData();
    // Clients sharing a CPF, received NF-e/CT-e, fiscal references and
    // accounting codes of the billing module (DemoClientesFiscal.cpp).
    void clientesFiscalData();
    // General registers (DemoGeneral.cpp).
    void generalRegisters();
    // Fiscal printers and Z reductions of two dealerships (DemoImpressoraFiscal.cpp).
    void fiscalPrinters();
    // Subsidies and a formula without a "C" line (DemoVeiculoCompartilhado.cpp).
    void vehicleModuleData();
    // Rows of the second billing module's logged tables (DemoFaturamento2.cpp).
    void billingRecords();
    // Payment condition ranges and days, expense apportionments, expense
    // processes with budget and payment lines (DemoCondicoesRateio.cpp).
    void conditionsAndApportionment();
    // Legacy commission tables, billing parameters with mandatory client
    // fields, consortium titles (DemoFaturamento2Regras.cpp).
    void secondBillingRules();
    // Billing registers, the journal date, invoices and front-desk contacts
    // for the billing module's rules (DemoFaturamentoRegistros.cpp).
    void billingModuleRecords();

    // General database module: items at dealerships, cost tables (DemoGeralBD.cpp).
    void generalDatabase();
    // Web menus, partners' addresses, card-terminal conditions and online
    // payments (DemoWeb.cpp).
    void webAndPayments();

    // Users the login refuses or sends to the password change (DemoUsers.cpp).
    void loginUsers();
    // Internal mail between users (DemoMail.cpp).
    void mail();
    // Rows the general data module's business rules read (DemoRegras.cpp).
    void businessRules();
    // Who may pick which companies, dealerships and brands: a group-0 user and
    // a restricted one with menu grants, a brand no dealership sells (DemoAcessoUsuarios.cpp).
    void userAccess();
    // Skins of two managers, a grid layout and a saved configuration of the
    // demonstration export screen (DemoConfTela.cpp).
    void screenConfigurations();
    // Company and dealership records (DemoEmpresas).
    void companyRecords();
    // Workshop, vehicle, payment and folder checks of the general functions (DemoOficinaPagamentos.cpp).
    void workshopAndPayments();
    // The consumption-tax reform: dated parameters, regimes, CSTs, invoices with tax rows.
    void reformaTributaria();
    // The demo run on a given day: closing dates near it (DemoShell.cpp).
    void runDay();
    // Vehicle calculator cases: stored commissions of returned sales, a rule
    // with no sale type, deliveries at the window's edges, receivables paid
    // twice in a month (DemoCalculoVeiculos.cpp).
    void vehicleCalculatorData();
    // Workshop calculator cases: a mechanic-franchise rule, the "100000" and
    // "000000" service tax lists, a contact with two service invoices of one
    // kind (DemoCalculoOficina.cpp).
    void workshopCalculatorData();
    // Scheduling calculator cases: contacts of other origins, appointments at
    // the window's edges, a work order whose service types end in different
    // months (DemoCalculoAgendamento.cpp).
    void schedulingCalculatorData();
    // Counter calculator cases: return packing lists with and without a sale
    // list of the same requester, a counter rule with no work-order kind
    // (DemoCalculoBoqueta.cpp).
    void counterCalculatorData();
    // Parts calculator cases: a quantity rule paid once on the total, a cash
    // and term rule over two dealerships, equal operation numbers in two
    // dealerships (DemoCalculoPecas.cpp).
    void partsCalculatorData();
    // Double taxation of parts: entries with balances, an entry invoice not
    // recorded yet, pending counter attendances (DemoBitributacao.cpp).
    void doubleTaxation();

    // Commission configuration (DemoCommission.cpp).
    struct RuleStatements;
    void commission();
    void commissionTables();
    int newRule(const char* description, const char* kind, const char* verba);
    void writeTiers(const char* table, int rule, std::initializer_list<const char*> results, std::initializer_list<Tier> tiers);
    std::string userList(const std::vector<Seller>& v);
    void vehicleRules(const Dealer& d, const Staff& st, DealerRules& r);
    void partsRules(const Dealer& d, DealerRules& r);
    void workshopRules(const Dealer& d, DealerRules& r);
    void counterRules(const Dealer& d, DealerRules& r);
    void schedulingRules(const Dealer& d, DealerRules& r);
    void restRule(DealerRules& r);
    void inactiveRule(const Dealer& d, DealerRules& r);
    void schemes(const Dealer& d, const Staff& st, const DealerRules& r);
    void vacations(const Staff& st);
    void extraMovements(const Dealer& d, const Staff& st);
    void permissionsAndOddities();
    // The counters behind the commission codes written, last of all.
    void commissionCounters();
    // The set-up rows its maintenance screens must cope with (DemoCommissionSetup.cpp).
    void commissionSetup();
    // A scheme paid in one period, with paid rows of every kind (DemoCalculo.cpp).
    void paidScheme();

    // Audit history of the schemes and rules, after-sales scores (DemoAudit.cpp).
    void auditHistory();

    // Source documents (DemoDocuments.cpp).
    struct Statements;
    void documents();
    void prepare();
    Invoice newInvoice(const Dealer& d, const char* tt, double date, int cliente, int contato, int depto, double total,
                       double servicos, double mercadoria, const char* tipoOs, std::int64_t nroOs, int original,
                       bool cupom = false);
    void invoiceSellers(const Invoice& inv, const std::vector<Seller>& team);
    void receivable(const Invoice& inv, int cliente, int depto, double total, double date);
    Vehicle newVehicle(const Dealer& d, bool used, double sold, double creditDate, const Seller* direct);
    int newContact(const Dealer& d, int cliente, int usuario, const char* origem, double date, int depto);
    int proposal(const Dealer& d, int contato, const Vehicle& v, double total, double desconto, double date);
    void vehicleDocument();
    double partsItems(const Invoice& inv, int lines, double scale);
    void partsDocument();
    sqlite3_stmt* totalUpdate();
    void workOrder(bool withOrder);

    static constexpr int kItems = 300;
    static constexpr int kServices = 20;

    sqlite3* db_;
    DemoOptions opt_;
    QStringList indexesAfterLoad_;
    Random rnd_;
    double base_ = 0;
    int days_ = 365;
    std::int64_t rows_ = 0, docs_ = 0;
    std::vector<Dealer> dealers_;
    std::vector<Staff> staff_;
    std::vector<int> managers_;  // one per dealership, in dealership order
    int nextUser_ = 0;           // the first user code not taken
    std::vector<double> itemPrice_;
    int clients_ = 0;
    int ruleCode_ = 0;
    int schemeCode_ = 0;
    int operacaoExtra_ = 0;
    std::unique_ptr<RuleStatements> rules_;
    std::unique_ptr<Statements> stmts_;
    int nota_ = 0, operacao_ = 0, titulo_ = 0, veiculo_ = 0, contato_ = 0, proposta_ = 0, romaneio_ = 0;
    std::int64_t os_ = 0;
    sqlite3_stmt* updTotal_ = nullptr;
};

// The prepared rows of the commission tables, shared by the rule writers.
struct Generator::RuleStatements {
    Insert regra, veiculo, formulaCusteio, peca, oficina, boqueta, agendamento, dsr, comissao, comissaoRegra, ferias, extra;
};

struct Generator::Statements {
    Insert capa, veic, item, servico, notasVend, operacao, opCond, titulo, titPag, veiculo, custeio, custeioHist, ficha,
        proposta, negociacao, pagamento, contato, atend, os, sos, pos, forma, ficMov, romaneio, agregado;
};

}  // namespace zeltdb
