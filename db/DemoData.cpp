#include "db/DemoData.h"

#include "db/Random.h"
#include "db/Schema.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cmath>
#include <memory>
#include <QFile>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace zeltdb {

QString EncodeDemoPassword(const QString& plain)
{
    // PLACEHOLDER: replace with the system's password transform when the session layer has it.
    QString out = QStringLiteral("DEMO:");
    for (QChar c : plain.toUpper())
        out += QChar(c.unicode() ^ 0x5A);
    return QString::fromLatin1(out.toUtf8().toHex());
}

namespace {

// One prepared INSERT reused for every row of a table.
class Insert {
public:
    Insert(sqlite3* db, const char* table, std::initializer_list<const char*> cols, std::int64_t* counter)
        : db_(db), table_(table), ncols_(static_cast<int>(cols.size())), counter_(counter)
    {
        std::string sql = "INSERT INTO " + table_ + " (";
        std::string qs;
        bool first = true;
        for (const char* c : cols) {
            sql += (first ? "" : ", ") + std::string(c);
            qs += first ? "?" : ", ?";
            first = false;
        }
        sql += ") VALUES (" + qs + ")";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st_, nullptr) != SQLITE_OK)
            throw EDatabaseError(QString::fromStdString(table_) + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_)));
    }
    ~Insert() { sqlite3_finalize(st_); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    template <typename... A>
    void operator()(const A&... a)
    {
        if (static_cast<int>(sizeof...(a)) != ncols_)
            throw EDatabaseError(QStringLiteral("%1: wrong number of values").arg(QString::fromStdString(table_)));
        int i = 0;
        (Bind(++i, a), ...);
        if (sqlite3_step(st_) != SQLITE_DONE) {
            const QString msg = QString::fromStdString(table_) + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_));
            sqlite3_reset(st_);
            throw EDatabaseError(msg);
        }
        sqlite3_reset(st_);
        ++*counter_;
    }

private:
    void Bind(int i, int v) { sqlite3_bind_int64(st_, i, v); }
    void Bind(int i, long v) { sqlite3_bind_int64(st_, i, v); }
    void Bind(int i, long long v) { sqlite3_bind_int64(st_, i, v); }
    void Bind(int i, double v) { sqlite3_bind_double(st_, i, v); }
    void Bind(int i, const char* v) { sqlite3_bind_text(st_, i, v, -1, SQLITE_TRANSIENT); }
    void Bind(int i, const std::string& v) { sqlite3_bind_text(st_, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
    void Bind(int i, std::nullptr_t) { sqlite3_bind_null(st_, i); }

    sqlite3* db_;
    std::string table_;
    int ncols_;
    std::int64_t* counter_;
    sqlite3_stmt* st_ = nullptr;
};

std::string S(std::int64_t v) { return std::to_string(v); }

std::string Pad(std::int64_t v, int width)
{
    std::string s = std::to_string(v);
    return s.size() >= static_cast<size_t>(width) ? s : std::string(width - s.size(), '0') + s;
}

double Round2(double v) { return static_cast<double>(static_cast<std::int64_t>(v * 100.0 + (v < 0 ? -0.5 : 0.5))) / 100.0; }

const char* const kFirstNames[] = {"ANA", "BRUNO", "CARLA", "DANIEL", "EDUARDO", "FERNANDA", "GABRIEL", "HELENA",
                                   "IGOR", "JULIANA", "LUCAS", "MARIANA", "NELSON", "OLIVIA", "PAULO", "RAFAELA",
                                   "SERGIO", "TATIANA", "VITOR", "ZILDA"};
const char* const kLastNames[] = {"ALMEIDA", "BARBOSA", "CARDOSO", "DIAS", "FERREIRA", "GOMES", "LIMA", "MARTINS",
                                  "NUNES", "OLIVEIRA", "PEREIRA", "RIBEIRO", "SANTOS", "SOUZA", "TEIXEIRA"};

struct Dealer {
    int empresa, revenda;
};

// A salesperson as the documents need it: user, seller code in the dealership, department.
struct Seller {
    int usuario;
    int vendedor;  // FAT_VENDEDOR code (0 when not a seller)
    int mecanico;  // OFI_MECANICO code (0 when not a mechanic)
};

struct Staff {
    std::vector<Seller> vehicles, parts, consultants, mechanics, counter, schedulers;
};

class Generator {
public:
    Generator(sqlite3* db, const DemoOptions& o) : db_(db), opt_(o), rnd_(o.seed) {}

    DemoSummary Run()
    {
        base_ = EncodeDate(2025, 1, 1);
        days_ = 365;
        Companies();
        Users();
        Catalogues();
        Commission();
        Documents();
        return {rows_, docs_};
    }

private:
    Insert Ins(const char* table, std::initializer_list<const char*> cols) { return Insert(db_, table, cols, &rows_); }

    std::string Name()
    {
        return std::string(kFirstNames[rnd_.Below(20)]) + " " + kLastNames[rnd_.Below(15)] + " " + kLastNames[rnd_.Below(15)];
    }
    std::string Digits(int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>('0' + rnd_.Below(10));
        return s;
    }
    double Day() { return base_ + static_cast<double>(rnd_.Below(days_)); }
    double Time() { return static_cast<double>(rnd_.Between(8 * 3600, 18 * 3600)) / 86400.0; }

    // --- companies, dealerships, calendars, parameters -------------------------------------
    void Companies()
    {
        dealers_ = {{1, 1}, {1, 2}, {2, 1}};
        auto versao = Ins("GER_DBVERSAO", {"VERSAO", "ATUALIZADO"});
        versao("1.0", "S");
        auto emp = Ins("GER_EMPRESA", {"EMPRESA", "NOME", "AUTENTICACAO_FEDERADA", "EMPRESA_MASTER"});
        emp(1, "ZELT AUTOMOVEIS S.A.", "N", 1);
        emp(2, "ZELT CAMINHOES LTDA", "N", 1);
        auto rev = Ins("GER_REVENDA", {"EMPRESA", "REVENDA", "NOME_FANTASIA", "RAZAO_SOCIAL", "MARCA",
                                       "QTDE_DIAS_TROCA_SENHA", "NRO_SENHAS_UTILIZADAS", "CRITERIO_SEGURANCA_SENHA"});
        auto dep = Ins("GER_DEPARTAMENTO", {"EMPRESA", "REVENDA", "DEPARTAMENTO", "NOME", "SETOR"});
        auto cal = Ins("GER_CALENDARIO", {"EMPRESA", "REVENDA", "DTA_CALENDARIO", "TIPO_DA_DATA"});
        auto pvei = Ins("VEI_PARAMETRO", {"EMPRESA", "REVENDA", "DTA_CALCULO_ESTOQUE"});
        auto ppec = Ins("PEC_PARAMETRO", {"EMPRESA", "REVENDA", "VALOR_MEIO_TURNO", "PECA_MAIS_DE_UMA_TRIBUTACAO"});
        auto pofi = Ins("OFI_PARAMETRO", {"EMPRESA", "REVENDA", "UTILIZA_GAR_RECALL"});
        auto pren = Ins("REN_PARAMETRO", {"EMPRESA", "REVENDA", "UTILIZA_AGENDA_ONLINE"});
        auto pfor = Ins("FOR_PARAMETRO", {"EMPRESA", "REVENDA", "UTILIZA_FORDSEIS", "UTILIZA_SALES_FORCE"});
        auto pcot = Ins("COT_PARAMETRO", {"EMPRESA", "REVENDA", "USA_ADIANTAMENTO"});
        auto pnis = Ins("NIS_PARAMETRO", {"EMPRESA", "REVENDA", "UTILIZA_NISSAN_DI"});
        auto ppps = Ins("GER_PARAMETRO_PPS", {"EMPRESA", "REVENDA", "USA_PPSO_JSON"});
        const char* depNames[] = {"VEICULOS NOVOS", "VEICULOS USADOS", "PECAS", "OFICINA", "AGENDAMENTO"};
        const char* setores[] = {"V", "V", "P", "O", "O"};
        // Fixed holidays of the years the demo covers.
        const int holidays[][2] = {{1, 1}, {4, 21}, {5, 1}, {9, 7}, {10, 12}, {11, 2}, {11, 15}, {12, 25}};
        for (const Dealer& d : dealers_) {
            const std::string nome = "ZELT " + std::string(d.empresa == 1 ? "AUTO" : "TRUCK") + " LOJA " + S(d.revenda);
            rev(d.empresa, d.revenda, nome, nome + " LTDA", d.empresa == 1 ? "ZLT" : "ZTR", 90, 3, "M");
            for (int i = 0; i < 5; ++i)
                dep(d.empresa, d.revenda, i + 1, depNames[i], setores[i]);
            for (int year = 2024; year <= 2026; ++year) {
                const double first = EncodeDate(year, 1, 1), last = EncodeDate(year, 12, 31);
                for (double t = first; t <= last; t += 1) {
                    int y, m, dd;
                    DecodeDate(t, y, m, dd);
                    const char* tipo = "N";
                    const int dow = DayOfWeek(t);
                    if (dow == 1)
                        tipo = "F";
                    else if (dow == 7)
                        tipo = "1";  // Saturday: half turn
                    for (const auto& h : holidays)
                        if (h[0] == m && h[1] == dd)
                            tipo = "F";
                    cal(d.empresa, d.revenda, t, tipo);
                }
            }
            pvei(d.empresa, d.revenda, d.revenda == 1 ? "3" : "1");
            ppec(d.empresa, d.revenda, 0.5, "N");
            pofi(d.empresa, d.revenda, "N");
            pren(d.empresa, d.revenda, "N");
            pfor(d.empresa, d.revenda, "N", "N");
            pcot(d.empresa, d.revenda, "N");
            pnis(d.empresa, d.revenda, "N");
            ppps(d.empresa, d.revenda, "N");
        }
    }

    // --- users, salespeople, mechanics -----------------------------------------------------
    void Users()
    {
        auto usu = Ins("GER_USUARIO", {"USUARIO", "NOME", "LOGIN", "SENHA", "EMAIL", "CPF", "CODIGO_FUNCIONAL", "ATIVO",
                                       "EMPRESA", "REVENDA", "INTERVALO_MSG", "BLOQUEADO", "DTA_ULT_TROCA_SENHA"});
        auto hist = Ins("GER_USUARIO_HISTORICO", {"USUARIO", "DTA_SENHA", "SENHA"});
        auto link = Ins("GER_USUARIO_REVENDA", {"USUARIO", "EMPRESA", "REVENDA", "ATIVO", "VISUALIZAR_VENDEDORES", "PADRAO"});
        auto ven = Ins("FAT_VENDEDOR", {"EMPRESA", "REVENDA", "VENDEDOR", "USUARIO", "NOME", "EXTERNO", "DEPARTAMENTO"});
        auto mec = Ins("OFI_MECANICO", {"EMPRESA", "REVENDA", "MECANICO", "USUARIO"});
        auto fun = Ins("GER_FUNCAO_USUARIO", {"USUARIO", "FUNCAO"});
        const double pwdDate = EncodeDate(2024, 12, 1);

        auto addUser = [&](int id, const std::string& nome, const std::string& login, const Dealer& d) {
            const std::string senha = EncodeDemoPassword(QString::fromStdString(login.size() > 12 ? login.substr(0, 12) : login) + QStringLiteral("123")).toStdString();
            usu(id, nome, login, senha, login + "@zelt.example", Digits(11), Pad(d.revenda, 4) + Pad(id, 6), "S",
                d.empresa, d.revenda, 60, "N", pwdDate);
            hist(id, pwdDate, senha);
        };
        // Administrator: every dealership, permission functions of the module.
        addUser(1, "ADMINISTRADOR", "ADMIN", dealers_[0]);
        for (const Dealer& d : dealers_)
            link(1, d.empresa, d.revenda, "S", "S", d.empresa == 1 && d.revenda == 1 ? "S" : "N");
        for (int f : {197, 247})
            fun(1, f);

        int next = 10;
        for (size_t di = 0; di < dealers_.size(); ++di) {
            const Dealer& d = dealers_[di];
            Staff st;
            int seller = 100;
            int mechanic = 1;
            auto add = [&](std::vector<Seller>& into, int n, int depto, bool isSeller, bool isMechanic) {
                for (int i = 0; i < n; ++i) {
                    const int id = next++;
                    const std::string nome = Name();
                    addUser(id, nome, "U" + S(id), d);
                    link(id, d.empresa, d.revenda, "S", "N", "S");
                    Seller s{id, 0, 0};
                    if (isSeller) {
                        s.vendedor = seller++;
                        ven(d.empresa, d.revenda, s.vendedor, id, nome, rnd_.Percent(10) ? "S" : "N", depto);
                    }
                    if (isMechanic) {
                        s.mecanico = mechanic++;
                        mec(d.empresa, d.revenda, s.mecanico, id);
                    }
                    into.push_back(s);
                }
            };
            add(st.vehicles, 6, 1, true, false);
            add(st.parts, 4, 3, true, false);
            add(st.consultants, 4, 4, true, false);
            add(st.mechanics, 5, 4, false, true);
            add(st.counter, 3, 3, true, false);
            add(st.schedulers, 3, 5, true, false);
            // A manager sees every seller of the dealership.
            const int mgr = next++;
            addUser(mgr, "GERENTE " + Name(), "G" + S(mgr), d);
            link(mgr, d.empresa, d.revenda, "S", "S", "S");
            fun(mgr, 197);
            staff_.push_back(st);
        }
    }

    // --- catalogues: transactions, conditions, customers, models, formulas, parts, services ----
    void Catalogues()
    {
        auto tt = Ins("FAT_TIPO_TRANSACAO", {"TIPO_TRANSACAO", "DES_TIPO_TRANSACAO", "TIPO", "SUBTIPO_TRANSACAO", "UTILIZA_OFICINA"});
        tt("V01", "VENDA VEICULO NOVO", "S", "N", "N");
        tt("V02", "VENDA VEICULO USADO", "S", "N", "N");
        tt("V03", "VENDA VEICULO INTERNA", "S", "I", "N");
        tt("D01", "DEVOLUCAO VENDA VEICULO", "E", "D", "N");
        tt("C01", "COMPRA VEICULO USADO", "E", "C", "N");
        tt("P01", "VENDA PECAS", "S", "N", "N");
        tt("P02", "VENDA PECAS INTERNA", "S", "I", "N");
        tt("D02", "DEVOLUCAO VENDA PECAS", "E", "D", "N");
        tt("O01", "NOTA FISCAL OFICINA", "S", "N", "S");

        auto cond = Ins("FAT_CONDICAO_PAGAMENTO", {"EMPRESA", "CONDICAO", "DES_CONDICAO", "CONSIDERAR_NA_COMISSAO", "TIPO_PAGTO"});
        for (int e : {1, 2}) {
            cond(e, 1, "A VISTA", "S", "V");
            cond(e, 2, "FINANCIADO", "S", "P");
            cond(e, 3, "CONSORCIO", "N", "P");
            cond(e, 4, "30/60/90 DIAS", "S", "P");
        }

        clients_ = std::max(200, opt_.documents / 20);
        auto cli = Ins("FAT_CLIENTE", {"CLIENTE", "NOME", "FISJUR", "CLIFOR", "CATEGORIA"});
        auto pf = Ins("FAT_PESSOA_FISICA", {"CLIENTE", "INSCRICAO_ESTADUAL"});
        for (int c = 1; c <= clients_; ++c) {
            cli(c, Name(), "F", "C", 1 + static_cast<int>(rnd_.Below(3)));
            pf(c, "ISENTO");
        }

        auto fam = Ins("VEI_FAMILIA", {"EMPRESA", "FAMILIA", "DES_FAMILIA", "MARCA"});
        auto mod = Ins("VEI_MODELO", {"EMPRESA", "MODELO", "DES_MODELO", "FAMILIA"});
        auto marca = Ins("GER_MARCA", {"MARCA", "NOME_MARCA"});
        marca("ZLT", "ZELT");
        marca("ZTR", "ZELT TRUCKS");
        const char* famNames[] = {"HATCH", "SEDAN", "SUV", "PICAPE"};
        for (int e : {1, 2}) {
            for (int f = 1; f <= 4; ++f)
                fam(e, f, famNames[f - 1], e == 1 ? "ZLT" : "ZTR");
            for (int m = 1; m <= 8; ++m)
                mod(e, "M" + Pad(m, 3), std::string(famNames[(m - 1) % 4]) + " " + S(m) + (m > 4 ? " PREMIUM" : " 1.0"), 1 + (m - 1) % 4);
        }

        auto fl = Ins("VEI_FORMULA_LINHA", {"EMPRESA", "FORMULA", "LINHA_FORMULA", "DES_LINHA_FORMULA", "CUSTO_TOTAL", "LUCRO_BRUTO",
                                            "MARGEM_CONTRIBUICAO", "PRECO_VISTA", "VALOR_FIXO", "INCIDENCIA", "STATUS", "TIPO"});
        for (int e : {1, 2}) {
            fl(e, "F1", 1, "CUSTO DE AQUISICAO", "+", "+", "+", " ", 0.0, "V", "A", "N");
            fl(e, "F1", 2, "FRETE", "+", "+", "+", " ", 0.0, "V", "A", "N");
            fl(e, "F1", 3, "BONUS DE FABRICA", "-", " ", "-", " ", 0.0, "V", "A", "N");
            fl(e, "F1", 4, "COMISSAO VENDEDOR", "+", " ", "+", " ", 0.0, "V", "A", "C");
            fl(e, "F1", 5, "DESPESA FIXA POR VEICULO", "+", " ", "+", " ", 350.0, "*", "A", "N");
            fl(e, "F1", 6, "IMPOSTOS", "+", "+", "+", " ", 0.0, "V", "A", "N");
            fl(e, "F1", 7, "LINHA INATIVA", "+", "+", "+", " ", 0.0, "V", "I", "N");
        }

        auto grp = Ins("PEC_GRUPO", {"MARCA", "GRUPO", "DES_GRUPO"});
        auto cat = Ins("PEC_CATEGORIA", {"EMPRESA", "CATEGORIA", "DES_CATEGORIA", "IDENTIFICACAO"});
        auto item = Ins("PEC_ITEM_ESTOQUE", {"EMPRESA", "ITEM_ESTOQUE", "ITEM_EDICAO", "DES_ITEM_ESTOQUE", "MARCA", "GRUPO", "CATEGORIA", "UNIDADE_MEDIDA"});
        const char* grupos[] = {"FILTROS", "FREIOS", "SUSPENSAO", "MOTOR", "ELETRICA", "LUBRIFICANTES", "ACESSORIOS", "CARROCERIA"};
        const char* cats[] = {"ORIGINAL", "PARALELA", "ACESSORIO", "LUBRIFICANTE", "PNEU"};
        for (const char* m : {"ZLT", "ZTR"})
            for (int g = 1; g <= 8; ++g)
                grp(m, g, grupos[g - 1]);
        itemPrice_.assign(kItems + 1, 0.0);
        for (int e : {1, 2}) {
            for (int c = 1; c <= 5; ++c)
                cat(e, c, cats[c - 1], "C" + S(c));
            for (int i = 1; i <= kItems; ++i) {
                const int g = 1 + static_cast<int>((i - 1) % 8);
                item(e, i, "PC" + Pad(i, 6), std::string(grupos[g - 1]) + " ITEM " + S(i), e == 1 ? "ZLT" : "ZTR", g,
                     1 + static_cast<int>((i - 1) % 5), "UN");
                if (e == 1)
                    itemPrice_[i] = rnd_.Money(15, 900);
            }
        }

        auto cats2 = Ins("OFI_CATEGORIA_SERVICO", {"EMPRESA", "CATEGORIA_SERVICO", "DES_CATEGORIA"});
        auto serv = Ins("OFI_SERVICO", {"EMPRESA", "SERVICO", "DES_SERVICO", "CATEGORIA_SERVICO"});
        const char* cs[] = {"MECANICA", "ELETRICA", "FUNILARIA", "REVISAO"};
        for (int e : {1, 2}) {
            for (int c = 1; c <= 4; ++c)
                cats2(e, c, cs[c - 1]);
            for (int s = 1; s <= kServices; ++s)
                serv(e, "S" + Pad(s, 4), std::string("SERVICO ") + cs[(s - 1) % 4] + " " + S(s), 1 + (s - 1) % 4);
        }
        auto tts = Ins("OFI_TIPO_SERVICO", {"EMPRESA", "REVENDA", "TIPO_SERVICO", "DES_TIPO_SERVICO", "TIPO_SERVICO_OS"});
        auto cos = Ins("OFI_CATEGORIA_OS", {"EMPRESA", "REVENDA", "CATEGORIA_OS", "DES_CATEGORIA"});
        auto ttc = Ins("CAC_TIPO_CONTATO", {"EMPRESA", "TIPO_CONTATO", "DES_TIPO_CONTATO"});
        for (int e : {1, 2}) {
            ttc(e, 1, "TELEFONE");
            ttc(e, 2, "WHATSAPP");
            ttc(e, 3, "AGENDA ONLINE");
        }
        for (const Dealer& d : dealers_) {
            tts(d.empresa, d.revenda, "INT", "INTERNO", "I");
            tts(d.empresa, d.revenda, "EXT", "EXTERNO", "E");
            tts(d.empresa, d.revenda, "GAR", "GARANTIA", "G");
            tts(d.empresa, d.revenda, "REV", "REVISAO", "R");
            const char* co[] = {"MECANICA GERAL", "REVISAO PROGRAMADA", "GARANTIA FABRICA", "FUNILARIA E PINTURA"};
            for (int c = 1; c <= 4; ++c)
                cos(d.empresa, d.revenda, c, co[c - 1]);
        }
        auto rs = Ins("OFI_REVISAO_SERVICO", {"TIPO_REVISAO_SERVICO", "DES_REVISAO_SERVICO"});
        for (int r = 1; r <= 5; ++r)
            rs(r, "REVISAO " + S(r * 10) + ".000 KM");

        auto promo = Ins("PEC_PROMOCAO", {"EMPRESA", "REVENDA", "PROMOCAO", "DTA_INICIO", "DTA_FIM", "DEPARTAMENTOS_VALIDADE"});
        auto pitem = Ins("PEC_ITEM_PROMOCAO", {"EMPRESA", "REVENDA", "PROMOCAO", "ITEM_ESTOQUE"});
        for (const Dealer& d : dealers_) {
            promo(d.empresa, d.revenda, 1, EncodeDate(2025, 3, 1), EncodeDate(2025, 5, 31), "3,4");
            promo(d.empresa, d.revenda, 2, EncodeDate(2025, 9, 1), EncodeDate(2025, 11, 30), "3");
            for (int i = 1; i <= kItems; i += 7)
                pitem(d.empresa, d.revenda, 1 + (i / 7) % 2, i);
        }
    }

    // --- commission module: periods, types, rules, schemes, layout ---------------------------
    int NewRule(const char* des, const char* tipo, const char* verba)
    {
        const int code = ++ruleCode_;
        (*regra_)(code, des, tipo, "S", verba);
        return code;
    }

    struct Tier {
        double ini, fim, result;
    };
    // Writes the bands of a rule: limits and, for each result column prefix, the band's result.
    // Values are bound, never formatted into the text (the C locale may use a decimal comma).
    void SixTiers(const char* table, int rule, std::initializer_list<const char*> results, std::initializer_list<Tier> tiers)
    {
        std::string sql = std::string("UPDATE ") + table + " SET ";
        std::vector<double> values;
        int n = 0;
        for (const Tier& t : tiers) {
            ++n;
            sql += (n > 1 ? ", " : "") + std::string("FAIXA") + S(n) + "_INI = ?, FAIXA" + S(n) + "_FIM = ?";
            values.push_back(t.ini);
            values.push_back(t.fim);
            for (const char* r : results) {
                sql += std::string(", ") + r + S(n) + " = ?";
                values.push_back(t.result);
            }
        }
        sql += " WHERE COD_REGRA = " + S(rule);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw EDatabaseError(QString::fromUtf8(table) + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_)));
        for (size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_double(st, static_cast<int>(i + 1), values[i]);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw EDatabaseError(QString::fromUtf8(table) + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_)));
    }

    std::string List(const std::vector<Seller>& v)
    {
        std::string s;
        for (const Seller& x : v)
            s += (s.empty() ? "" : ",") + S(x.usuario);
        return s;
    }

    void Commission()
    {
        auto per = Ins("MCC_PERIODO", {"COD_PERIODO", "DTA_INICIO", "DTA_FIM"});
        for (int m = 1; m <= 12; ++m)
            per(202500 + m, EncodeDate(2025, m, 1), EncodeDate(2025, m, DaysInAMonth(2025, m)));
        auto tipo = Ins("MCC_TIPO", {"TIPO_FORMULA", "DESCRICAO"});
        tipo(1, "VENDAS");
        tipo(2, "POS-VENDA");
        auto perm = Ins("MCC_PERMISSAO", {"USUARIO", "TIPO_FORMULA", "TIPO_PERMISSAO"});
        perm(1, 1, "111");
        perm(1, 2, "111");

        auto lay = Ins("MCC_LAYOUT_ARQUIVO", {"COD_CAMPO", "NOME_CAMPO", "DES_CAMPO", "SELECIONADO", "ORDEM", "TAMANHO", "TIPO", "DECIMAIS"});
        lay(1, "COD_FUNCIONAL", "MATRICULA", "S", 1, 10, "S", 0);
        lay(2, "CPF", "CPF", "S", 2, 11, "S", 0);
        lay(3, "NOME", "NOME", "S", 3, 40, "S", 0);
        lay(4, "VERBA", "VERBA", "S", 4, 5, "N", 0);
        lay(5, "TOTAL_COMISSAO", "VALOR COMISSAO", "S", 5, 12, "D", 2);
        lay(6, "TOTAL_SALARIO", "VALOR TOTAL", "N", 6, 12, "D", 2);
        lay(7, "VENDEDOR", "USUARIO", "N", 7, 6, "N", 0);

        Insert regra = Ins("MCC_REGRA", {"COD_REGRA", "DES_REGRA", "TIPO_REGRA", "ATIVA", "VERBA"});
        regra_ = &regra;
        Insert rv = Ins("MCC_REGRA_VEICULO", {"COD_REGRA", "EMPRESA_REVENDA", "DEPARTAMENTO", "MODELO", "VEICULO", "NOVO_USADO", "TIPO_VENDA",
                                              "EQUIPE_VENDEDORES", "TRANSACAO_VENDA", "TRANSACAO_DEVOLUCAO", "TRANSACAO_COMPRA", "TIPO_COMISSAO",
                                              "TIPO_DATA_SELECAO", "ANO_MOD_INI", "ANO_MOD_FIM", "TIPO_FAIXA", "TIPO_CALCULO", "PER_COMISSAO",
                                              "VAL_COMISSAO", "COMISSAO_VENDA_DIRETA", "LUCRO_APLICAR_SOBRE", "INCIDENCIA", "APLICAR_SOBRE",
                                              "FAIXA1_INI", "FAIXA1_FIM", "PER_FAIXA1", "VAL_FAIXA1", "FAIXA2_INI", "FAIXA2_FIM", "PER_FAIXA2", "VAL_FAIXA2",
                                              "FAIXA3_INI", "FAIXA3_FIM", "PER_FAIXA3", "VAL_FAIXA3"});
        Insert mfc = Ins("MCC_REGRA_FORMULA_CUSTEIO", {"COD_REGRA", "ORDEM", "EMPRESA_FORMULA", "FORMULA", "LINHA_FORMULA", "DESCRICAO",
                                                       "CHAVE_FORMULA", "TIPO", "TIPO_VALOR", "PER_COMISSAO"});
        Insert rp = Ins("MCC_REGRA_PECA", {"COD_REGRA", "EMPRESA_REVENDA", "DEPARTAMENTO", "EQUIPE_VENDEDORES", "GRUPO", "CATEGORIA",
                                           "TRANSACAO_VENDA", "TRANSACAO_DEVOLUCAO", "IGNORAR_VENDAS_INTERNAS", "TIPO_COMISSAO", "IMPOSTOS_PECAS",
                                           "IMPOSTOS_PECAS_RENTABILIDADE", "PER_IMPOSTO_OUTROS", "TIPO_VENDA", "CONDICAO_AVISTA", "CONDICAO_APRAZO",
                                           "TIPO_FAIXA", "TRATAR_TIPO_CALCULO_QTD", "PER_COMISSAO", "INCIDENCIA", "APLICAR_SOBRE", "TIPO_CALCULO",
                                           "FAIXA1_INI", "FAIXA1_FIM", "PER_FAIXA1", "PER_FAIXA1_AVISTA", "PER_FAIXA1_APRAZO",
                                           "FAIXA2_INI", "FAIXA2_FIM", "PER_FAIXA2", "PER_FAIXA2_AVISTA", "PER_FAIXA2_APRAZO"});
        Insert ro = Ins("MCC_REGRA_OFICINA", {"COD_REGRA", "EMPRESA_REVENDA", "DEPARTAMENTO", "EQUIPE_VENDEDORES", "CATEGORIA_SERVICO", "CATEGORIA_OS",
                                              "CATEGORIA_PECA", "TIPO_OS", "CONSIDERAR_PECA_SERVICO", "NAO_SUBTRAIR_FRANQUIA", "TIPO_COMISSAO",
                                              "IMPOSTOS_PECAS", "PER_IMPOSTO_OUTROS_PEC", "IMPOSTOS_SERVICOS", "PER_IMPOSTO_OUTROS_SERV", "TIPO_FAIXA",
                                              "PER_COMISSAO_PECA", "PER_COMISSAO_SERVICO", "PER_COMISSAO_TOTAL", "APLICAR_SOBRE", "INCIDENCIA",
                                              "FAIXA1_INI", "FAIXA1_FIM", "PER_PECA_FAIXA1", "PER_SERVICO_FAIXA1", "PER_TOTAL_FAIXA1",
                                              "FAIXA2_INI", "FAIXA2_FIM", "PER_PECA_FAIXA2", "PER_SERVICO_FAIXA2", "PER_TOTAL_FAIXA2"});
        Insert rb = Ins("MCC_REGRA_BOQUETA", {"COD_REGRA", "EMPRESA_REVENDA", "DEPARTAMENTO", "EQUIPE_VENDEDORES", "CATEGORIA_OS", "CATEGORIA_PECA",
                                              "TIPO_OS", "NAO_SUBTRAIR_FRANQUIA", "CONSIDERA_DESCONTO", "PER_COMISSAO_TOTAL", "INCIDENCIA",
                                              "FAIXA1_INI", "FAIXA1_FIM", "PER_TOTAL_FAIXA1", "FAIXA2_INI", "FAIXA2_FIM", "PER_TOTAL_FAIXA2",
                                              "FAIXA3_INI", "FAIXA3_FIM", "PER_TOTAL_FAIXA3"});
        Insert ra = Ins("MCC_REGRA_AGENDAMENTO", {"COD_REGRA", "EMPRESA_REVENDA", "DEPARTAMENTO", "EQUIPE_VENDEDORES", "CATEGORIA_OS",
                                                  "TIPO_REVISAO_SERVICO", "STATUS", "INICIATIVA", "TIPO_DATA_SELECAO", "TIPO_FAIXA", "PER_COMISSAO",
                                                  "VAL_POR_CONTATO", "INCIDENCIA", "FAIXA1_INI", "FAIXA1_FIM", "PER_FAIXA1", "VALOR_FAIXA1",
                                                  "FAIXA2_INI", "FAIXA2_FIM", "PER_FAIXA2", "VALOR_FAIXA2"});
        Insert rd = Ins("MCC_REGRA_DSR", {"COD_REGRA", "FAIXA1_INI", "FAIXA1_FIM", "PER_FAIXA1"});
        Insert com = Ins("MCC_COMISSAO", {"EMPRESA", "REVENDA", "COD_COMISSAO", "DES_COMISSAO", "VENDEDOR", "PERMISSAO", "CALC_DSR", "DSR_EMBUTIDO", "TIPO_FORMULA"});
        Insert cr = Ins("MCC_COMISSAO_REGRA", {"EMPRESA", "REVENDA", "COD_COMISSAO", "COD_REGRA"});
        Insert fer = Ins("MCC_FERIAS", {"USUARIO", "DTA_FERIAS_INI", "DTA_FERIAS_FIM"});
        Insert ext = Ins("MCC_MOVIMENTO_EXTRA", {"NRO_OPERACAO", "EMPRESA", "REVENDA", "USUARIO", "COD_PERIODO", "TIPO_OPERACAO", "DESCRICAO", "VAL_COMISSAO"});

        const std::string nul;
        int scheme = 0;
        int operacao = 0;
        for (size_t di = 0; di < dealers_.size(); ++di) {
            const Dealer& d = dealers_[di];
            const Staff& st = staff_[di];
            const std::string er = S(d.empresa) + "." + S(d.revenda);
            const std::string vend = List(st.vehicles);
            auto attach = [&](int sc, int rule) { cr(d.empresa, d.revenda, sc, rule); };

            // Vehicles: fixed percentage over all sales (normal and direct, returns included).
            const int v1 = NewRule("VEICULOS PERCENTUAL FIXO", "V", "101");
            rv(v1, er, nullptr, nullptr, nullptr, "11", "11", nullptr, nullptr, nullptr, nullptr, nullptr, "V", nullptr, nullptr, "V", "T", 1.0, 0.0,
               "P", "G", "I", "V", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
            // Vehicles: tiers by quantity of new vehicles, value per tier, delivery date.
            const int v2 = NewRule("VEICULOS NOVOS POR QUANTIDADE", "V", "102");
            rv(v2, er, er + ".1", nullptr, nullptr, "10", "10", nullptr, "'V01'", "'D01'", nullptr, "N", "E", 2020, 2030, "Q", "T", 0.0, 0.0,
               "V", "G", "I", "V", 0.0, 5.0, 0.0, 300.0, 6.0, 15.0, 0.0, 600.0, 16.0, 999.0, 0.0, 1000.0);
            // Vehicles: profit tiers vehicle by vehicle, with cost-formula lines.
            const int v3 = NewRule("VEICULOS LUCRO POR VEICULO", "V", "103");
            rv(v3, er, nullptr, "'" + S(d.empresa) + ".M001','" + S(d.empresa) + ".M002','" + S(d.empresa) + ".M005'", nullptr, "11", "10", nullptr,
               nullptr, nullptr, nullptr, nullptr, "V", nullptr, nullptr, "P", "V", 0.0, 0.0, "P", "G", "I", "L",
               -100.0, 5.0, 2.0, 0.0, 5.01, 10.0, 4.0, 0.0, 10.01, 100.0, 6.0, 0.0);
            mfc(v3, 1, d.empresa, "F1", 5, "DESPESA FIXA POR VEICULO", S(d.empresa) + ".F1.5", "P", "H", 10.0);
            mfc(v3, 2, d.empresa, "F1", 3, "BONUS DE FABRICA", S(d.empresa) + ".F1.3", "V", "P", 0.0);
            // Vehicles: used-vehicle purchases, value per unit.
            const int v4 = NewRule("COMPRA DE USADOS", "V", "104");
            rv(v4, er, nullptr, nullptr, nullptr, "01", "11", nullptr, nullptr, nullptr, "'C01'", nullptr, "V", nullptr, nullptr, "V", "T", 0.0, 150.0,
               "P", "G", "I", "V", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
            // Vehicles: direct sales with the vehicle's own commission; team incidence.
            const int v5 = NewRule("VENDA DIRETA EQUIPE", "V", "105");
            rv(v5, er, nullptr, nullptr, nullptr, "11", "01", vend, nullptr, nullptr, nullptr, nullptr, "V", nullptr, nullptr, "V", "T", 0.0, 0.0,
               "V", "B", "D", "V", 0.0, 100000000.0, 0.0, 50.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
            // Vehicles: on the paid value of the receivables.
            const int v6 = NewRule("VEICULOS VALOR PAGO", "V", "106");
            rv(v6, er, nullptr, nullptr, nullptr, "11", "10", nullptr, nullptr, nullptr, nullptr, nullptr, "V", nullptr, nullptr, "V", "T", 0.8, 0.0,
               "P", "G", "I", "P", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
            const int dsr = NewRule("DSR", "D", "190");
            rd(dsr, 0.0, 0.0, 0.0);

            // Parts.
            const int p1 = NewRule("PECAS BALCAO PERCENTUAL", "P", "201");
            rp(p1, er, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "N", nullptr, "11100", "00000", 0.0, "T", nullptr, nullptr, "V", "N",
               1.5, "I", "V", "T", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
            const int p2 = NewRule("PECAS FAIXAS A VISTA A PRAZO", "P", "202");
            rp(p2, er, nullptr, nullptr, "'ZLT.1','ZLT.2','ZLT.4','ZTR.1','ZTR.2','ZTR.4'", S(d.empresa) + ".1," + S(d.empresa) + ".3", "'P01'", "'D02'", "S",
               "N", "11000", "11100", 0.0, "N", S(d.empresa) + ".1", S(d.empresa) + ".2," + S(d.empresa) + ".4", "V", "N", 0.0, "I", "V", "I",
               0.0, 500.0, 0.0, 2.0, 1.0, 500.01, 1000000.0, 0.0, 3.0, 1.5);
            // Workshop: consultant, services and parts, tiers over the total.
            const int o1 = NewRule("OFICINA CONSULTOR", "O", "301");
            ro(o1, er, nullptr, nullptr, nullptr, nullptr, nullptr, "11111", "11", "N", "C", "11000", 0.0, "110000", 0.0, "T", 0.0, 0.0, 0.0, "T", "I",
               0.0, 20000.0, 0.5, 1.0, 1.0, 20000.01, 100000000.0, 1.0, 2.0, 2.0);
            // Workshop: mechanic, services only, fixed percentage.
            const int o2 = NewRule("OFICINA MECANICO", "O", "302");
            ro(o2, er, nullptr, nullptr, S(d.empresa) + ".1," + S(d.empresa) + ".2," + S(d.empresa) + ".4", nullptr, nullptr, "11110", "01", "S", "M",
               nullptr, 0.0, nullptr, 0.0, "S", 0.0, 5.0, 0.0, "S", "I", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
            // Workshop: aggregate salesperson of the contact.
            const int o3 = NewRule("OFICINA VENDEDOR AGREGADO", "O", "303");
            ro(o3, er, nullptr, nullptr, nullptr, er + ".1," + er + ".2", nullptr, "01001", "11", "N", "A", nullptr, 0.0, nullptr, 0.0, "T", 0.0, 0.0, 1.0,
               "T", "I", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
            // Counter parts handed to the workshop.
            const int b1 = NewRule("BOQUETA", "B", "401");
            rb(b1, er, nullptr, nullptr, nullptr, nullptr, "1111", "N", "S", 0.0, "I", 0.0, 5000.0, 1.0, 5000.01, 20000.0, 1.5, 20000.01, 100000000.0, 2.0);
            // Scheduling: value per effective appointment; tiers by number of contacts.
            const int a1 = NewRule("AGENDAMENTO EFETIVO", "A", "501");
            ra(a1, er, nullptr, nullptr, nullptr, nullptr, "1110000", "T", "A", "Q", 0.0, 5.0, "I", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
            const int a2 = NewRule("AGENDAMENTO POR CONTATO", "A", "502");
            ra(a2, er, er + ".5", nullptr, nullptr, "1,2,3", "1111111", "A", "C", "Q", 0.0, 0.0, "I", 0.0, 50.0, 0.0, 2.0, 51.0, 99999.0, 0.0, 3.0);
            const int a3 = NewRule("AGENDAMENTO ENCERRAMENTO OS", "A", "503");
            ra(a3, er, nullptr, nullptr, er + ".1," + er + ".2", nullptr, "1000000", "T", "O", "V", 1.0, 0.0, "I", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
            // Full six-tier tables (five bands for the paid weekly rest).
            SixTiers("MCC_REGRA_VEICULO", v2, {"VAL_FAIXA"}, {{0, 2, 200}, {3, 5, 300}, {6, 9, 450}, {10, 14, 600}, {15, 19, 800}, {20, 9999, 1000}});
            SixTiers("MCC_REGRA_OFICINA", o1, {"PER_TOTAL_FAIXA", "PER_SERVICO_FAIXA", "PER_PECA_FAIXA"},
                     {{0, 2000, 0.5}, {2000.01, 5000, 0.8}, {5000.01, 10000, 1}, {10000.01, 20000, 1.2}, {20000.01, 50000, 1.5}, {50000.01, 1e9, 2}});
            SixTiers("MCC_REGRA_BOQUETA", b1, {"PER_TOTAL_FAIXA"},
                     {{0, 1000, 0.5}, {1000.01, 3000, 0.8}, {3000.01, 5000, 1}, {5000.01, 10000, 1.2}, {10000.01, 20000, 1.5}, {20000.01, 1e9, 2}});
            SixTiers("MCC_REGRA_AGENDAMENTO", a2, {"VALOR_FAIXA"}, {{0, 10, 1}, {11, 20, 1.5}, {21, 40, 2}, {41, 60, 2.5}, {61, 100, 3}, {101, 99999, 4}});
            SixTiers("MCC_REGRA_DSR", dsr, {"PER_FAIXA"}, {{0, 1000, 1}, {1000.01, 2000, 2}, {2000.01, 3000, 3}, {3000.01, 4000, 4}, {4000.01, 1e9, 5}});
            const int inactive = NewRule("REGRA INATIVA", "V", "199");
            Exec(db_, QStringLiteral("UPDATE MCC_REGRA SET ATIVA = 'N' WHERE COD_REGRA = %1").arg(inactive));
            rv(inactive, er, nullptr, nullptr, nullptr, "11", "11", nullptr, nullptr, nullptr, nullptr, nullptr, "V", nullptr, nullptr, "V", "T", 9.0, 0.0,
               "P", "G", "I", "V", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);

            std::vector<Seller> oficina = st.consultants;
            oficina.insert(oficina.end(), st.mechanics.begin(), st.mechanics.end());
            oficina.insert(oficina.end(), st.vehicles.begin(), st.vehicles.begin() + 2);
            const int s1 = ++scheme, s2 = ++scheme, s3 = ++scheme, s4 = ++scheme, s5 = ++scheme;
            com(d.empresa, d.revenda, s1, "VENDEDORES DE VEICULOS", vend, "N", "S", "N", 1);
            for (int r : {v1, v2, v3, v4, v5, v6, dsr, inactive})
                attach(s1, r);
            com(d.empresa, d.revenda, s2, "VENDEDORES DE PECAS", List(st.parts), "N", "N", "N", 1);
            for (int r : {p1, p2})
                attach(s2, r);
            com(d.empresa, d.revenda, s3, "OFICINA", List(oficina), "N", "S", "S", 2);
            for (int r : {o1, o2, o3, dsr})
                attach(s3, r);
            com(d.empresa, d.revenda, s4, "BALCAO OFICINA", List(st.counter), "N", "N", "N", 2);
            attach(s4, b1);
            com(d.empresa, d.revenda, s5, "CENTRAL DE AGENDAMENTO", List(st.schedulers), "S", "S", "S", 2);
            for (int r : {a1, a2, a3, dsr})
                attach(s5, r);

            // Vacations: a third of the salespeople, ten days each, never overlapping.
            for (const auto* group : {&st.vehicles, &st.parts}) {
                for (size_t i = 0; i < group->size(); i += 3) {
                    const double ini = base_ + static_cast<double>(rnd_.Between(30, 300));
                    fer((*group)[i].usuario, ini, ini + 9);
                }
            }
            // Extra movements.
            const char* tipos[] = {"SMD", "CSI", "OBJ", "BON", "REP"};
            for (int m = 1; m <= 3; ++m)
                for (size_t i = 0; i < st.vehicles.size(); i += 2)
                    ext(++operacao, d.empresa, d.revenda, st.vehicles[i].usuario, 202500 + m, tipos[rnd_.Below(5)], "LANCAMENTO EXTRA",
                        rnd_.Money(50, 500));
        }
        regra_ = nullptr;
    }

    // --- source documents --------------------------------------------------------------------
    struct Invoice {
        int empresa, revenda, numero;
        const char* serie;
        const char* tt;
        int contador;
        int operacao;
    };

    void Documents()
    {
        const std::int64_t total = std::max(1, opt_.documents);
        const std::int64_t nVeh = total * 15 / 100;
        const std::int64_t nPec = total * 35 / 100;
        const std::int64_t nOs = total * 30 / 100;
        const std::int64_t nCac = total - nVeh - nPec - nOs;
        Prepare();
        for (std::int64_t i = 0; i < nVeh; ++i)
            VehicleDocument();
        for (std::int64_t i = 0; i < nPec; ++i)
            PartsDocument();
        for (std::int64_t i = 0; i < nOs; ++i)
            WorkOrder(true);
        for (std::int64_t i = 0; i < nCac; ++i)
            WorkOrder(false);
        stmts_.reset();
    }

    struct Statements {
        Insert capa, veic, item, servico, notasVend, operacao, opCond, titulo, titPag, veiculo, custeio, custeioHist, ficha, proposta,
            negociacao, pagamento, contato, atend, os, sos, pos, forma, ficMov, romaneio, agregado;
    };
    std::unique_ptr<Statements> stmts_;

    void Prepare()
    {
        stmts_.reset(new Statements{
            Ins("FAT_MOVIMENTO_CAPA", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR", "OPERACAO",
                                       "FATOPERACAO", "FATOPERACAO_ORIGINAL", "CLIENTE", "CONTATO", "DEPARTAMENTO", "DTA_ENTRADA_SAIDA",
                                       "DTA_DOCUMENTO", "DTA_LIBERACAO_PORTARIA", "STATUS", "NOTA_REFERENTE_CUPOM", "TOT_NOTA_FISCAL",
                                       "TOT_SERVICOS", "TOT_MERCADORIA", "TIPO_OS", "NRO_OS"}),
            Ins("FAT_MOVIMENTO_VEICULO", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR", "ORDEM",
                                          "VEICULO", "VAL_TOTAL", "VAL_DESCONTO", "VAL_CUSTO", "VAL_OPCIONAIS", "VAL_DEVERIA"}),
            Ins("FAT_MOVIMENTO_ITEM", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR", "ORDEM",
                                       "ITEM_ESTOQUE", "QUANTIDADE", "VAL_UNITARIO_ITEM_4CASAS", "VAL_TOTAL_REAL_ITEM", "VAL_TOTAL_NOTA_ITEM",
                                       "VAL_FRETE", "VAL_FRETE_PF", "VAL_DESCONTO", "VAL_CUSTO_REPOSICAO", "VAL_CUSTO_MEDIO", "VAL_ICMS",
                                       "VAL_PIS", "VAL_COFINS", "VAL_IPI"}),
            Ins("FAT_MOVIMENTO_SERVICO", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR", "ORDEM",
                                          "SERVICO", "MECANICO", "QUANTIDADE", "VAL_SERVICO", "VAL_PIS", "VAL_COFINS", "VAL_ICMS", "VAL_ISSQN",
                                          "VAL_CSLL", "VAL_DESCONTO_IRRF", "VAL_DESCONTO_FRANQUIA"}),
            Ins("FAT_NOTAS_VENDEDOR", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR", "VENDEDOR",
                                       "TIPO_VENDEDOR"}),
            Ins("FAT_OPERACAO", {"EMPRESA", "REVENDA", "OPERACAO", "DTA_OPERACAO"}),
            Ins("FAT_OPERACAO_CONDICAO", {"EMPRESA", "REVENDA", "OPERACAO", "CONDICAO"}),
            Ins("FIN_TITULO", {"EMPRESA", "REVENDA", "TITULO", "DUPLICATA", "TIPO", "CLIENTE", "OPERACAO", "DEPARTAMENTO", "VAL_TITULO",
                               "DTA_VENCIMENTO"}),
            Ins("FIN_TITULO_PAGAMENTO", {"EMPRESA", "REVENDA", "TITULO", "DUPLICATA", "TIPO", "CLIENTE", "NRO_PAGAMENTO", "DTA_PAGAMENTO",
                                         "VAL_PAGAMENTO", "VAL_DESCONTO"}),
            Ins("VEI_VEICULO", {"EMPRESA", "VEICULO", "REVENDA_ORIGEM", "DEPARTAMENTO", "MODELO", "CHASSI", "NOVO_USADO", "CATEGORIA_VEICULO",
                                "FORMULA", "SITUACAO", "COR", "PRECO_MINIMO_COMERCIALIZACAO", "PRECO_CONCESSIONARIA", "VAL_PRESENTE_VENDA",
                                "VAL_COMISSAO_VENDEDOR", "VAL_COMISSAO_CONCESSIONARIA", "DTA_ENTRADA", "DTA_VENDA", "DTA_INICIO_CORRECAO",
                                "DTA_FAT_FABRICA", "DTA_NOTIFICACAO_CREDITO", "TIPO_VENDA", "EMPRESA_VENDEDOR_VD", "REVENDA_VENDEDOR_VD",
                                "VENDEDOR_VD", "NUMERO_NOTA_VENDA_DIRETA", "SERIE_NOTA_FISCAL_VENDA_DIRETA"}),
            Ins("VEI_VEICULO_CUSTEIO", {"EMPRESA", "VEICULO", "FORMULA", "LINHA_FORMULA", "VAL_HISTORICO", "VAL_PRESENTE"}),
            Ins("VEI_VEICULO_CUSTEIO_HISTORICO", {"EMPRESA", "REVENDA", "PROPOSTA", "VEICULO", "FORMULA", "LINHA_FORMULA", "VAL_HISTORICO",
                                                  "VAL_PRESENTE"}),
            Ins("OFI_FICHA_SEGUIMENTO", {"CHASSI", "EMPRESA", "MODELO", "ANO_FABRICACAO", "ANO_MODELO"}),
            Ins("VEI_PROPOSTA", {"EMPRESA", "REVENDA", "PROPOSTA", "CONTATO", "EMPRESA_VEICULO", "VEICULO", "NEGOCIACAO_FINAL", "SITUACAO",
                                 "DTA_LIBERACAO_PORTARIA"}),
            Ins("VEI_NEGOCIACAO", {"EMPRESA", "REVENDA", "PROPOSTA", "NEGOCIACAO", "VAL_DESCONTO"}),
            Ins("VEI_PAGAMENTO", {"EMPRESA", "REVENDA", "PROPOSTA", "NEGOCIACAO", "ORDEM", "CONDICAO", "VAL_PAGAMENTO"}),
            Ins("CAC_CONTATO", {"EMPRESA", "REVENDA", "CONTATO", "CLIENTE", "USUARIO_ABRIU", "ORIGEM", "ATIVO_PASSIVO", "DTA_CONTATO",
                                "TIPO_CONTATO", "TIPO_REVISAO_SERVICO", "DEPARTAMENTO"}),
            Ins("OFI_ATENDIMENTO", {"EMPRESA", "REVENDA", "CONTATO", "DEPARTAMENTO", "VENDEDOR", "STATUS", "DTA_AGENDAMENTO", "CHASSI"}),
            Ins("OFI_ORDEM_SERVICO", {"EMPRESA", "REVENDA", "NRO_OS", "CONTATO", "CATEGORIA_OS", "SITUACAO_OS", "SERVICO_INTERNO",
                                      "SERVICO_EXTERNO", "SERVICO_GARANTIA", "SERVICO_REVISAO", "DTA_FIM_INTERNO", "DTA_FIM_EXTERNO",
                                      "DTA_FIM_GARANTIA", "DTA_FIM_REVISAO", "DTA_FIM_FRANQUIA", "SITUACAO_FRANQUIA", "VAL_FRANQUIA",
                                      "DESCONTO_FRANQUIA", "VAL_FRANQUIA_PECAS", "VAL_FRANQUIA_SERVICOS", "DTA_EMISSAO", "DTA_ENCERRAMENTO"}),
            Ins("OFI_SERVICO_OS", {"EMPRESA", "REVENDA", "NRO_OS", "ORDEM", "CONTATO", "SERVICO", "TIPO_SERVICO", "MECANICO", "QUANTIDADE",
                                   "VAL_SERVICO", "VAL_DESCONTO", "VAL_DESCONTO_FRANQUIA", "SITUACAO"}),
            Ins("OFI_PECA_OS", {"EMPRESA", "REVENDA", "NRO_OS", "ORDEM", "CONTATO", "ITEM_ESTOQUE", "TIPO_SERVICO", "QUANTIDADE",
                                "QTD_DEVOLVIDA", "VAL_UNITARIO", "VAL_DESCONTO", "VAL_DESCONTO_FRANQUIA", "SITUACAO"}),
            Ins("OFI_FORMA_PAGAMENTO_OS", {"EMPRESA", "REVENDA", "NRO_OS", "CONDICAO", "VALOR"}),
            Ins("OFI_FICHA_MOVIMENTO", {"EMPRESA", "REVENDA", "NRO_OS", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR"}),
            Ins("PEC_ROMANEIO", {"EMPRESA", "REVENDA", "ROMANEIO", "NRO_OS", "ITEM_ESTOQUE", "SOLICITANTE", "TIPO", "QUANTIDADE"}),
            Ins("OFI_VENDEDOR_AGREGADO", {"EMPRESA", "REVENDA", "CONTATO", "VENDEDOR"}),
        });
    }

    size_t PickDealer() { return static_cast<size_t>(rnd_.Below(static_cast<std::int64_t>(dealers_.size()))); }
    const Seller& Pick(const std::vector<Seller>& v) { return v[static_cast<size_t>(rnd_.Below(static_cast<std::int64_t>(v.size())))]; }

    Invoice NewInvoice(const Dealer& d, const char* tt, double date, int cliente, int contato, int depto, double total,
                       double servicos, double mercadoria, const char* tipoOs, std::int64_t nroOs, int original, bool cupom = false)
    {
        Invoice inv{d.empresa, d.revenda, ++nota_, "1", tt, 1, ++operacao_};
        const double portaria = date + static_cast<double>(rnd_.Between(0, 3)) + Time();
        stmts_->capa(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, inv.operacao, inv.operacao,
                     original ? static_cast<long long>(original) : 0LL, cliente, contato, depto, date, date, portaria, "F",
                     cupom ? "S" : "N", total, servicos, mercadoria, tipoOs, nroOs ? static_cast<long long>(nroOs) : 0LL);
        stmts_->operacao(inv.empresa, inv.revenda, inv.operacao, date + Time());
        ++docs_;
        return inv;
    }

    void Sellers(const Invoice& inv, const std::vector<Seller>& team)
    {
        const Seller& s = Pick(team);
        stmts_->notasVend(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, s.vendedor, "N");
        if (rnd_.Percent(15)) {
            const Seller& a = Pick(team);
            if (a.vendedor != s.vendedor)
                stmts_->notasVend(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, a.vendedor, "A");
        }
    }

    // Receivable of an invoice with one or two payments, most within the month.
    void Receivable(const Invoice& inv, int cliente, int depto, double total, double date)
    {
        const int titulo = ++titulo_;
        stmts_->titulo(inv.empresa, inv.revenda, titulo, "1", "CR", cliente, inv.operacao, depto, total, date + 30);
        if (rnd_.Percent(10))
            return;  // still open
        const int parts = rnd_.Percent(30) ? 2 : 1;
        double left = total;
        for (int p = 1; p <= parts; ++p) {
            const double val = p == parts ? left : Round2(total / 2);
            left = Round2(left - val);
            stmts_->titPag(inv.empresa, inv.revenda, titulo, "1", "CR", cliente, p, date + static_cast<double>(rnd_.Between(0, 40)), val,
                           rnd_.Percent(20) ? rnd_.Money(10, 200) : 0.0);
        }
    }

    struct Vehicle {
        std::string code, chassi, modelo;
        double price;
    };

    Vehicle NewVehicle(const Dealer& d, bool used, double sold, double creditDate, const Seller* direct)
    {
        Vehicle v;
        const int n = ++veiculo_;
        v.code = "V" + Pad(n, 8);
        v.chassi = "9ZL" + Pad(n, 14);
        v.modelo = "M" + Pad(1 + rnd_.Below(8), 3);
        v.price = rnd_.Money(used ? 25000 : 60000, used ? 90000 : 250000);
        const double entrada = sold - static_cast<double>(rnd_.Between(5, 200));
        const double comissaoVd = direct ? Round2(v.price * 0.01) : 0.0;
        stmts_->veiculo(d.empresa, v.code, d.revenda, used ? 2 : 1, v.modelo, v.chassi, used ? "U" : "N", used ? "USADO" : "NOVO", "F1", "V",
                        "BRANCO", Round2(v.price * 0.97), Round2(v.price * 0.85), Round2(v.price * 0.99), comissaoVd, direct ? Round2(v.price * 0.03) : 0.0,
                        entrada, sold, entrada + 2, entrada - 10, creditDate > 0 ? static_cast<double>(creditDate) : 0.0,
                        direct ? "D" : "N", direct ? d.empresa : 0, direct ? d.revenda : 0, direct ? direct->vendedor : 0,
                        direct ? 500000 + n : 0, direct ? "VD" : "");
        // Cost-formula lines, present and historical values.
        const double custo = Round2(v.price * (0.78 + static_cast<double>(rnd_.Below(12)) / 100.0));
        const double lines[] = {custo, rnd_.Money(500, 1500), -rnd_.Money(0, 3000), Round2(v.price * 0.01), 0.0, Round2(v.price * 0.05)};
        for (int l = 1; l <= 6; ++l) {
            const double hist = std::abs(lines[l - 1]);
            const double pres = Round2(hist * 1.02);
            stmts_->custeio(d.empresa, v.code, "F1", l, hist, pres);
            stmts_->custeioHist(d.empresa, d.revenda, 0, v.code, "F1", l, hist, pres);
        }
        const int year = 2025 - (used ? static_cast<int>(rnd_.Between(1, 8)) : 0);
        stmts_->ficha(v.chassi, d.empresa, v.modelo, year, year + (rnd_.Percent(50) ? 1 : 0));
        return v;
    }

    int NewContact(const Dealer& d, int cliente, int usuario, const char* origem, double date, int depto)
    {
        const int c = ++contato_;
        stmts_->contato(d.empresa, d.revenda, c, cliente, usuario, origem, rnd_.Percent(60) ? "A" : "P", date + Time(),
                        1 + static_cast<int>(rnd_.Below(3)), rnd_.Percent(40) ? static_cast<long long>(1 + rnd_.Below(5)) : 0LL, depto);
        return c;
    }

    // A proposal with its final negotiation and payments (at least one that counts for commission).
    int Proposal(const Dealer& d, int contato, const Vehicle& v, double total, double desconto, double date)
    {
        const int p = ++proposta_;
        stmts_->proposta(d.empresa, d.revenda, p, contato, d.empresa, v.code, 1, rnd_.Percent(3) ? "8" : "5", date + 1 + Time());
        stmts_->negociacao(d.empresa, d.revenda, p, 1, desconto);
        const int n = rnd_.Percent(30) ? 2 : 1;
        double left = total;
        for (int i = 1; i <= n; ++i) {
            const double val = i == n ? left : Round2(total * 0.4);
            left = Round2(left - val);
            const int cond = i == 1 ? (rnd_.Percent(50) ? 1 : 2) : (rnd_.Percent(70) ? 3 : 4);
            stmts_->pagamento(d.empresa, d.revenda, p, 1, i, cond, val);
        }
        return p;
    }

    void VehicleDocument()
    {
        const size_t di = PickDealer();
        const Dealer& d = dealers_[di];
        const Staff& st = staff_[di];
        const int cliente = 1 + static_cast<int>(rnd_.Below(clients_));
        const double date = Day();
        const int kind = static_cast<int>(rnd_.Below(100));
        const Seller& seller = Pick(st.vehicles);
        if (kind < 70) {  // normal sale, new or used, sometimes returned
            const bool used = rnd_.Percent(35);
            const Vehicle v = NewVehicle(d, used, date, 0, nullptr);
            const double desconto = rnd_.Percent(50) ? rnd_.Money(200, 5000) : 0.0;
            const double total = Round2(v.price - desconto);
            const int contato = NewContact(d, cliente, seller.usuario, "V", date - 5, used ? 2 : 1);
            const Invoice inv = NewInvoice(d, used ? "V02" : (rnd_.Percent(5) ? "V03" : "V01"), date, cliente, contato, used ? 2 : 1, total, 0, total,
                                           nullptr, 0, 0);
            stmts_->veic(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, 1, v.code, v.price, desconto,
                         Round2(v.price * 0.8), rnd_.Percent(30) ? rnd_.Money(500, 4000) : 0.0, v.price);
            stmts_->notasVend(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, seller.vendedor,
                              rnd_.Percent(90) ? "N" : "A");
            Proposal(d, contato, v, total, desconto, date - 1);
            Receivable(inv, cliente, used ? 2 : 1, total, date);
            if (rnd_.Percent(6)) {  // return: same month or a later one
                const double back = std::min(base_ + days_ + 60.0, date + static_cast<double>(rnd_.Percent(40) ? rnd_.Between(1, 10) : rnd_.Between(35, 90)));
                const Invoice ret = NewInvoice(d, "D01", back, cliente, contato, used ? 2 : 1, total, 0, total, nullptr, 0, inv.operacao);
                stmts_->veic(ret.empresa, ret.revenda, ret.numero, ret.serie, ret.tt, ret.contador, 1, v.code, v.price, desconto,
                             Round2(v.price * 0.8), 0.0, v.price);
            }
        } else if (kind < 85) {  // direct sale from the factory, no invoice of the dealership
            const Vehicle v = NewVehicle(d, false, date, date, &seller);
            const double desconto = rnd_.Percent(30) ? rnd_.Money(200, 3000) : 0.0;
            const int contato = NewContact(d, cliente, seller.usuario, "V", date - 5, 1);
            Proposal(d, contato, v, Round2(v.price - desconto), desconto, date - 1);
            ++docs_;
        } else {  // used-vehicle purchase
            const Vehicle v = NewVehicle(d, true, 0, 0, nullptr);
            const double total = Round2(v.price * 0.8);
            const int contato = NewContact(d, cliente, seller.usuario, "V", date - 3, 2);
            const Invoice inv = NewInvoice(d, "C01", date, cliente, contato, 2, total, 0, total, nullptr, 0, 0);
            stmts_->veic(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, 1, v.code, total, 0.0, total, 0.0, total);
            stmts_->notasVend(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, seller.vendedor, "N");
            Proposal(d, contato, v, total, 0.0, date - 1);
        }
    }

    // Items of a parts invoice; returns the total.
    double PartsItems(const Invoice& inv, int lines, double scale)
    {
        double total = 0;
        for (int o = 1; o <= lines; ++o) {
            const int it = 1 + static_cast<int>(rnd_.Below(kItems));
            const double qtd = static_cast<double>(rnd_.Between(1, 6));
            const double unit = itemPrice_[static_cast<size_t>(it)];
            const double bruto = Round2(unit * qtd * scale);
            const double desc = rnd_.Percent(30) ? Round2(bruto * static_cast<double>(rnd_.Between(1, 10)) / 100.0) : 0.0;
            const double frete = rnd_.Percent(10) ? rnd_.Money(5, 50) : 0.0;
            total += bruto + frete - desc;
            stmts_->item(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, o, it, qtd, unit, bruto, Round2(bruto - desc + frete),
                         frete, 0.0, desc, Round2(bruto * 0.62), Round2(bruto * 0.58), Round2(bruto * 0.18), Round2(bruto * 0.0165),
                         Round2(bruto * 0.076), rnd_.Percent(20) ? Round2(bruto * 0.05) : 0.0);
        }
        return Round2(total);
    }

    void PartsDocument()
    {
        const size_t di = PickDealer();
        const Dealer& d = dealers_[di];
        const Staff& st = staff_[di];
        const int cliente = 1 + static_cast<int>(rnd_.Below(clients_));
        const double date = Day();
        const Invoice inv = NewInvoice(d, rnd_.Percent(10) ? "P02" : "P01", date, cliente, 0, 3, 0, 0, 0, nullptr, 0, 0, rnd_.Percent(3));
        const double total = PartsItems(inv, static_cast<int>(rnd_.Between(1, 5)), 1.0);
        sqlite3_stmt* upd = totalUpdate();
        sqlite3_bind_double(upd, 1, total);
        sqlite3_bind_double(upd, 2, total);
        sqlite3_bind_int64(upd, 3, inv.empresa);
        sqlite3_bind_int64(upd, 4, inv.revenda);
        sqlite3_bind_int64(upd, 5, inv.numero);
        sqlite3_bind_text(upd, 6, inv.serie, -1, SQLITE_STATIC);
        sqlite3_bind_text(upd, 7, inv.tt, -1, SQLITE_STATIC);
        sqlite3_step(upd);
        sqlite3_reset(upd);
        Sellers(inv, st.parts);
        stmts_->opCond(inv.empresa, inv.revenda, inv.operacao, 1 + static_cast<int>(rnd_.Below(4)));
        Receivable(inv, cliente, 3, total, date);
        if (rnd_.Percent(4)) {
            const double back = date + static_cast<double>(rnd_.Between(1, 45));
            const Invoice ret = NewInvoice(d, "D02", back, cliente, 0, 3, 0, 0, 0, nullptr, 0, inv.operacao);
            PartsItems(ret, 1, 1.0);
        }
    }

    sqlite3_stmt* totalUpdate()
    {
        if (!updTotal_)
            sqlite3_prepare_v2(db_, "UPDATE FAT_MOVIMENTO_CAPA SET TOT_NOTA_FISCAL = ?, TOT_MERCADORIA = ? WHERE EMPRESA = ? AND REVENDA = ? "
                                    "AND NUMERO_NOTA_FISCAL = ? AND SERIE_NOTA_FISCAL = ? AND TIPO_TRANSACAO = ? AND CONTADOR = 1",
                               -1, &updTotal_, nullptr);
        return updTotal_;
    }

    // A scheduling contact with its appointment; with `withOrder` also the work order, its lines,
    // the counter packing lists and the workshop invoices.
    void WorkOrder(bool withOrder)
    {
        const size_t di = PickDealer();
        const Dealer& d = dealers_[di];
        const Staff& st = staff_[di];
        const int cliente = 1 + static_cast<int>(rnd_.Below(clients_));
        const double date = Day();
        const Seller& scheduler = Pick(st.schedulers);
        const Seller& consultant = Pick(st.consultants);
        const int contato = NewContact(d, cliente, scheduler.usuario, rnd_.Percent(70) ? "O" : "R", date - static_cast<double>(rnd_.Between(1, 10)), 5);
        static const char* const kStatusWithOrder[] = {"AE", "AE", "AE", "P", "ON"};
        static const char* const kStatusWithout[] = {"AN", "NC", "SO", "SN", "AE"};
        const char* status = withOrder ? kStatusWithOrder[rnd_.Below(5)] : kStatusWithout[rnd_.Below(5)];
        stmts_->atend(d.empresa, d.revenda, contato, 4, consultant.vendedor, status, date + Time(), "9ZL" + Pad(rnd_.Below(1000000), 14));
        if (rnd_.Percent(30))
            stmts_->agregado(d.empresa, d.revenda, contato, Pick(st.vehicles).vendedor);
        ++docs_;
        if (!withOrder)
            return;

        const std::int64_t os = ++os_;
        // Kinds of the order: internal, external, warranty, revision.
        static const char* const kTipo[] = {"INT", "EXT", "GAR", "REV"};
        static const char* const kLetter[] = {"I", "E", "G", "R"};
        bool kinds[4] = {false, false, false, false};
        kinds[rnd_.Below(4)] = true;
        if (rnd_.Percent(25))
            kinds[rnd_.Below(4)] = true;
        const bool cancelled = rnd_.Percent(3);
        const double close = date + static_cast<double>(rnd_.Between(0, 3));
        const bool franquia = rnd_.Percent(10);
        const double valFranquia = franquia ? rnd_.Money(500, 3000) : 0.0;
        const double descFranquia = franquia && rnd_.Percent(30) ? rnd_.Money(50, 300) : 0.0;
        auto status9 = [&](int k) { return kinds[k] ? 9LL : 0LL; };
        auto end = [&](int k) { return kinds[k] ? close : 0.0; };
        stmts_->os(d.empresa, d.revenda, os, contato, 1 + static_cast<int>(rnd_.Below(4)), cancelled ? 7 : 5, status9(0), status9(1), status9(2),
                   status9(3), end(0), end(1), end(2), end(3), franquia ? close : 0.0, franquia ? 9 : 0, valFranquia, descFranquia,
                   Round2(valFranquia * 0.4), Round2(valFranquia * 0.6), date, close);
        stmts_->forma(d.empresa, d.revenda, os, rnd_.Percent(90) ? 1 + static_cast<int>(rnd_.Below(2)) : 3, 0.0);

        int ordemS = 0, ordemP = 0;
        for (int k = 0; k < 4; ++k) {
            if (!kinds[k])
                continue;
            double servicos = 0, pecas = 0;
            struct SLine { std::string servico; int mecanico; double qtd, val, desc, descFr; };
            struct PLine { int item; double qtd, unit, desc, descFr; };
            std::vector<SLine> sl;
            std::vector<PLine> pl;
            const int ns = static_cast<int>(rnd_.Between(1, 3));
            for (int i = 0; i < ns; ++i) {
                SLine l{"S" + Pad(1 + rnd_.Below(kServices), 4), Pick(st.mechanics).mecanico, static_cast<double>(rnd_.Between(1, 4)),
                        rnd_.Money(80, 400), 0.0, 0.0};
                l.desc = rnd_.Percent(20) ? Round2(l.val * l.qtd * 0.05) : 0.0;
                l.descFr = franquia && rnd_.Percent(50) ? rnd_.Money(10, 100) : 0.0;
                servicos += Round2(l.val * l.qtd) - l.desc;
                sl.push_back(l);
                stmts_->sos(d.empresa, d.revenda, os, ++ordemS, contato, l.servico, kTipo[k], l.mecanico, l.qtd, l.val, l.desc, l.descFr, "N");
            }
            const int np = static_cast<int>(rnd_.Between(0, 3));
            const Seller& counter = Pick(st.counter);
            for (int i = 0; i < np; ++i) {
                const int it = 1 + static_cast<int>(rnd_.Below(kItems));
                PLine l{it, static_cast<double>(rnd_.Between(1, 4)), itemPrice_[static_cast<size_t>(it)], 0.0, 0.0};
                l.desc = rnd_.Percent(20) ? Round2(l.unit * l.qtd * 0.05) : 0.0;
                l.descFr = franquia && rnd_.Percent(50) ? rnd_.Money(10, 100) : 0.0;
                pecas += Round2(l.unit * l.qtd) - l.desc;
                pl.push_back(l);
                stmts_->pos(d.empresa, d.revenda, os, ++ordemP, contato, it, kTipo[k], l.qtd, 0.0, l.unit, l.desc, l.descFr, "N");
                stmts_->romaneio(d.empresa, d.revenda, ++romaneio_, os, it, counter.usuario, "V", l.qtd);
                if (rnd_.Percent(5))
                    stmts_->romaneio(d.empresa, d.revenda, ++romaneio_, os, it, counter.usuario, "D", l.qtd);
            }
            if (cancelled)
                continue;
            // The workshop invoice of this kind.
            const Invoice inv = NewInvoice(d, "O01", close, cliente, contato, 4, Round2(servicos + pecas), Round2(servicos), Round2(pecas),
                                           kLetter[k], os, 0);
            --docs_;  // counted with the order
            stmts_->ficMov(d.empresa, d.revenda, os, inv.numero, inv.serie, inv.tt, inv.contador);
            int o = 0;
            for (const SLine& l : sl) {
                const double v = Round2(l.val * l.qtd);
                stmts_->servico(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, ++o, l.servico, l.mecanico, l.qtd, l.val,
                                Round2(v * 0.0165), Round2(v * 0.076), 0.0, Round2(v * 0.05), Round2(v * 0.01), Round2(v * 0.015), l.descFr);
            }
            o = 0;
            for (const PLine& l : pl) {
                const double bruto = Round2(l.unit * l.qtd);
                stmts_->item(inv.empresa, inv.revenda, inv.numero, inv.serie, inv.tt, inv.contador, ++o, l.item, l.qtd, l.unit, bruto,
                             Round2(bruto - l.desc), 0.0, 0.0, l.desc, Round2(bruto * 0.62), Round2(bruto * 0.58), Round2(bruto * 0.18),
                             Round2(bruto * 0.0165), Round2(bruto * 0.076), 0.0);
            }
            Receivable(inv, cliente, 4, Round2(servicos + pecas), close);
        }
        if (franquia && !cancelled) {
            const Invoice inv = NewInvoice(d, "O01", close, cliente, contato, 4, Round2(valFranquia - descFranquia), 0, 0, "F", os, 0);
            --docs_;
            stmts_->ficMov(d.empresa, d.revenda, os, inv.numero, inv.serie, inv.tt, inv.contador);
        }
    }

    static constexpr int kItems = 300;
    static constexpr int kServices = 20;

    sqlite3* db_;
    DemoOptions opt_;
    Random rnd_;
    double base_ = 0;
    int days_ = 365;
    std::int64_t rows_ = 0, docs_ = 0;
    std::vector<Dealer> dealers_;
    std::vector<Staff> staff_;
    std::vector<double> itemPrice_;
    int clients_ = 0;
    int ruleCode_ = 0;
    Insert* regra_ = nullptr;
    int nota_ = 0, operacao_ = 0, titulo_ = 0, veiculo_ = 0, contato_ = 0, proposta_ = 0, romaneio_ = 0;
    std::int64_t os_ = 0;
    sqlite3_stmt* updTotal_ = nullptr;

public:
    ~Generator() { sqlite3_finalize(updTotal_); }
};

}  // namespace

DemoSummary GenerateDemoData(sqlite3* db, const DemoOptions& options)
{
    Exec(db, QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -200000; BEGIN"));
    try {
        Generator g(db, options);
        const DemoSummary s = g.Run();
        Exec(db, QStringLiteral("COMMIT"));
        Exec(db, QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL; ANALYZE"));
        return s;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

DemoSummary CreateDemoDatabase(const QString& path, const DemoOptions& options, const QString& schemaDir)
{
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw EDatabaseError(QStringLiteral("Não foi possível criar o banco %1: %2").arg(path, msg));
    }
    try {
        ApplySchema(db, schemaDir.isEmpty() ? DefaultSchemaDir() : schemaDir);
        const DemoSummary s = GenerateDemoData(db, options);
        sqlite3_close(db);
        return s;
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

QString ContentHash(sqlite3* db)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string& t : tables) {
        h.addData(QByteArray::fromStdString("#" + t));
        const std::string sql = "SELECT * FROM " + t + " ORDER BY rowid";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            continue;  // WITHOUT ROWID tables do not exist in this schema
        }
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                const char type = static_cast<char>('0' + sqlite3_column_type(st, i));
                h.addData(QByteArrayView(&type, 1));
                const void* p = sqlite3_column_blob(st, i);
                h.addData(QByteArrayView(static_cast<const char*>(p), sqlite3_column_bytes(st, i)));
            }
        }
        sqlite3_finalize(st);
    }
    return QString::fromLatin1(h.result().toHex());
}

}  // namespace zeltdb
