// The organisation of the demo: companies and dealerships with their calendars
// and parameter rows, users with their dealership links, salespeople and
// mechanics, and the catalogues the documents refer to.
#include "db/DemoGenerator.h"

#include <QString>
#include <algorithm>

#include "platform/data/DateTime.h"

namespace zeltdb {

namespace {

// Inserts the master rows the rest of the demo points at, one table at a time, through callables
// from insert() whose arguments follow the column list given there. companies() has to run first,
// because it fills dealers_, which the user and catalogue steps loop over. Those steps leave their
// results in members: staff and manager ids, the next free user id, the client count and the item
// prices. Names, digits, flags and prices all draw from the shared rnd_, so adding, removing or
// moving a draw changes the values drawn after it.
const char* const kFirstNames[] = {"ANA", "BRUNO", "CARLA", "DANIEL", "EDUARDO", "FERNANDA", "GABRIEL", "HELENA",
                                   "IGOR", "JULIANA", "LUCAS", "MARIANA", "NELSON", "OLIVIA", "PAULO", "RAFAELA",
                                   "SERGIO", "TATIANA", "VITOR", "ZILDA"};
// personName() draws with the literal bounds 20 and 15, the lengths of these two arrays. Change a
// bound together with its list, or entries are never picked or the index runs past the end.
const char* const kLastNames[] = {"ALMEIDA", "BARBOSA", "CARDOSO", "DIAS", "FERREIRA", "GOMES", "LIMA", "MARTINS",
                                  "NUNES", "OLIVEIRA", "PEREIRA", "RIBEIRO", "SANTOS", "SOUZA", "TEIXEIRA"};

}  // namespace

// Takes three draws per call. The two surnames are drawn independently, so the same one can appear
// twice in a name.
std::string Generator::personName()
{
    return std::string(kFirstNames[rnd_.below(20)]) + " " + kLastNames[rnd_.below(15)] + " " + kLastNames[rnd_.below(15)];
}

// Returns text rather than a number so that leading zeros survive. It costs one draw per digit,
// and n of zero or less gives an empty string. No check digits are computed.
std::string Generator::digits(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('0' + rnd_.below(10));
    return s;
}

void Generator::companies()
{
    // The order matters: users() takes entry 0, dealership 1/1, as the administrator's home and
    // appends one staff_ entry per dealership in this same order.
    dealers_ = {{1, 1}, {1, 2}, {2, 1}};
    auto versao = insert("GER_DBVERSAO", {"VERSAO", "ATUALIZADO"});
    versao("1.0", "S");
    // Company 1 is the master whose records are copied to company 2.
    auto emp = insert("GER_EMPRESA", {"EMPRESA", "NOME", "AUTENTICACAO_FEDERADA", "EMPRESA_MASTER", "EMPRESAS_DESTINO"});
    emp(1, "ZELT AUTOMOVEIS S.A.", "N", "S", "2");
    emp(2, "ZELT CAMINHOES LTDA", "N", "N", nullptr);
    auto rev = insert("GER_REVENDA", {"EMPRESA", "REVENDA", "NOME_FANTASIA", "RAZAO_SOCIAL", "MARCA",
                                   "QTDE_DIAS_TROCA_SENHA", "NRO_SENHAS_UTILIZADAS", "CRITERIO_SEGURANCA_SENHA"});
    auto dep = insert("GER_DEPARTAMENTO", {"EMPRESA", "REVENDA", "DEPARTAMENTO", "NOME", "SETOR"});
    auto cal = insert("GER_CALENDARIO", {"EMPRESA", "REVENDA", "DTA_CALENDARIO", "TIPO_DA_DATA"});
    auto pvei = insert("VEI_PARAMETRO", {"EMPRESA", "REVENDA", "DTA_CALCULO_ESTOQUE"});
    auto ppec = insert("PEC_PARAMETRO", {"EMPRESA", "REVENDA", "VALOR_MEIO_TURNO", "PECA_MAIS_DE_UMA_TRIBUTACAO"});
    auto pofi = insert("OFI_PARAMETRO", {"EMPRESA", "REVENDA", "UTILIZA_GAR_RECALL"});
    auto pren = insert("REN_PARAMETRO", {"EMPRESA", "REVENDA", "UTILIZA_AGENDA_ONLINE"});
    auto pfor = insert("FOR_PARAMETRO", {"EMPRESA", "REVENDA", "UTILIZA_FORDSEIS", "UTILIZA_SALES_FORCE"});
    auto pcot = insert("COT_PARAMETRO", {"EMPRESA", "REVENDA", "USA_ADIANTAMENTO"});
    auto pnis = insert("NIS_PARAMETRO", {"EMPRESA", "REVENDA", "UTILIZA_NISSAN_DI"});
    auto ppps = insert("GER_PARAMETRO_PPS", {"EMPRESA", "REVENDA", "USA_PPSO_JSON"});
    const char* depNames[] = {"VEICULOS NOVOS", "VEICULOS USADOS", "PECAS", "OFICINA", "AGENDAMENTO"};
    const char* setores[] = {"V", "V", "P", "O", "O"};
    // Fixed holidays of the years the demo covers.
    const int holidays[][2] = {{1, 1}, {4, 21}, {5, 1}, {9, 7}, {10, 12}, {11, 2}, {11, 15}, {12, 25}};
    for (const Dealer& d : dealers_) {
        // Gives for example "ZELT AUTO LOJA 2" for dealership 1/2 and "ZELT TRUCK LOJA 1" for 2/1.
        const std::string nome = "ZELT " + std::string(d.empresa == 1 ? "AUTO" : "TRUCK") + " LOJA " + str(d.revenda);
        // The brand codes ZLT and ZTR must match the GER_MARCA rows and the families, groups and
        // items that catalogues() writes for the same company.
        rev(d.empresa, d.revenda, nome, nome + " LTDA", d.empresa == 1 ? "ZLT" : "ZTR", 90, 3, 1);
        // Departments are numbered from 1 in array order, and users() refers to them by literal
        // number: 1 new vehicles, 3 parts, 4 workshop, 5 scheduling. Reordering the names would
        // move staff to another department.
        for (int i = 0; i < 5; ++i)
            dep(d.empresa, d.revenda, i + 1, depNames[i], setores[i]);
        // Each dealership gets one row for every day of the three years, 366 + 365 + 365 = 1096
        // rows. Days outside this range have no calendar row from here.
        for (int year = 2024; year <= 2026; ++year) {
            const double first = EncodeDate(year, 1, 1), last = EncodeDate(year, 12, 31);
            // Dates are doubles in which one day is 1. Whole days are exact in a double, so the
            // step adds no rounding error and 31 December is still included.
            for (double t = first; t <= last; t += 1) {
                int y, m, dd;
                DecodeDate(t, y, m, dd);
                const char* tipo = "N";
                // Days are numbered from Sunday as 1 to Saturday as 7, so Sundays become "F" and
                // Monday to Friday keep "N".
                const int dow = DayOfWeek(t);
                if (dow == 1)
                    tipo = "F";
                else if (dow == 7)
                    tipo = "1";  // Saturday: half turn
                // Runs after the weekday test so that a holiday wins over the Saturday half turn:
                // 15/11/2025 is a Saturday and ends up "F", not "1". Movable holidays are not in
                // the list and keep their weekday's type.
                for (const auto& h : holidays)
                    if (h[0] == m && h[1] == dd)
                        tipo = "F";
                cal(d.empresa, d.revenda, t, tipo);
            }
        }
        // Dealership 1/2 is the only one that gets "1"; 1/1 and 2/1 both get "3".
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

void Generator::users()
{
    auto usu = insert("GER_USUARIO", {"USUARIO", "NOME", "LOGIN", "SENHA", "EMAIL", "CPF", "CODIGO_FUNCIONAL", "ATIVO",
                                   "EMPRESA", "REVENDA", "INTERVALO_MSG", "BLOQUEADO", "DTA_ULT_TROCA_SENHA", "STATUS"});
    auto hist = insert("GER_USUARIO_HISTORICO", {"USUARIO", "DTA_SENHA", "SENHA"});
    auto link = insert("GER_USUARIO_REVENDA", {"USUARIO", "EMPRESA", "REVENDA", "ATIVO", "VISUALIZAR_VENDEDORES", "PADRAO"});
    auto ven = insert("FAT_VENDEDOR", {"EMPRESA", "REVENDA", "VENDEDOR", "USUARIO", "NOME", "EXTERNO", "DEPARTAMENTO"});
    auto mec = insert("OFI_MECANICO", {"EMPRESA", "REVENDA", "MECANICO", "USUARIO"});
    auto fun = insert("GER_FUNCAO_USUARIO", {"USUARIO", "FUNCAO"});
    // One date serves both the user row and its history row, so the last password change and the
    // history agree.
    const double pwdDate = EncodeDate(2024, 12, 1);

    // Managers carry the status "G" (they may calculate every scheme of their dealership).
    auto addUser = [&](int id, const std::string& nome, const std::string& login, const Dealer& d, const char* status = "N") {
        // The password is built from at most the first twelve characters of the login plus a fixed
        // suffix. The result is kept in a variable because the same value goes into the user row
        // and the history row.
        const std::string senha = demoPassword(QString::fromStdString(login.size() > 12 ? login.substr(0, 12) : login) + QStringLiteral("123"));
        // The CPF is eleven random digits, so it should not be expected to pass a check-digit
        // test. The functional code joins the padded dealership number and the padded user id.
        usu(id, nome, login, senha, login + "@zelt.example", digits(11), padded(d.revenda, 4) + padded(id, 6), "S",
            d.empresa, d.revenda, 60, "N", pwdDate, status);
        hist(id, pwdDate, senha);
    };
    // Administrator: every dealership, permission functions of the module.
    addUser(1, "ADMINISTRADOR", "ADMIN", dealers_[0]);
    // Only the link to dealership 1/1 is marked as default, which leaves the administrator with
    // exactly one default among the three.
    for (const Dealer& d : dealers_)
        link(1, d.empresa, d.revenda, "S", "S", d.empresa == 1 && d.revenda == 1 ? "S" : "N");
    // 339 exports the grids, 340 prints them: the administrator has both, the
    // managers export only, the other users neither.
    // 284 lets a multiple lookup closed with nothing ticked hand back every row.
    for (int f : {197, 247, 284, 339, 340})
        fun(1, f);

    // Runs on across dealerships, so user ids are unique in the whole demo. Each dealership takes
    // 25 staff and one manager: ids 10 to 35, 36 to 61 and 62 to 87.
    int next = 10;
    for (size_t di = 0; di < dealers_.size(); ++di) {
        const Dealer& d = dealers_[di];
        Staff st;
        // Seller and mechanic numbers restart in every dealership, so they identify a person only
        // together with EMPRESA and REVENDA. Sellers run from 100 to 119, mechanics from 1 to 5.
        int seller = 100;
        int mechanic = 1;
        // Creates n users with their dealership link, adds the seller or mechanic row the flags
        // ask for, and appends the ids to the given staff list.
        auto add = [&](std::vector<Seller>& into, int n, int depto, bool isSeller, bool isMechanic) {
            for (int i = 0; i < n; ++i) {
                const int id = next++;
                const std::string nome = personName();
                addUser(id, nome, "U" + str(id), d);
                link(id, d.empresa, d.revenda, "S", "N", "S");
                // Zero stands for "no such number": mechanics keep vendedor 0 and sellers keep
                // mecanico 0.
                Seller s{id, 0, 0};
                if (isSeller) {
                    s.vendedor = seller++;
                    // About one seller in ten is external. The draw happens only for sellers, so
                    // turning a group into sellers also shifts the later random values.
                    ven(d.empresa, d.revenda, s.vendedor, id, nome, rnd_.percent(10) ? "S" : "N", depto);
                }
                if (isMechanic) {
                    s.mecanico = mechanic++;
                    mec(d.empresa, d.revenda, s.mecanico, id);
                }
                into.push_back(s);
            }
        };
        // The call order fixes the seller numbers: vehicles 100 to 105, parts 106 to 109,
        // consultants 110 to 113, counter 114 to 116, schedulers 117 to 119.
        add(st.vehicles, 6, 1, true, false);
        add(st.parts, 4, 3, true, false);
        add(st.consultants, 4, 4, true, false);
        add(st.mechanics, 5, 4, false, true);
        add(st.counter, 3, 3, true, false);
        add(st.schedulers, 3, 5, true, false);
        // A manager sees every seller of the dealership.
        const int mgr = next++;
        // Managers go into managers_ and not into Staff, and they get no FAT_VENDEDOR row, so they
        // have no seller number.
        addUser(mgr, "GERENTE " + personName(), "G" + str(mgr), d, "G");
        managers_.push_back(mgr);
        link(mgr, d.empresa, d.revenda, "S", "S", "S");
        fun(mgr, 197);
        fun(mgr, 339);
        staff_.push_back(st);
    }
    // The first id still free, 88 with the present head counts.
    nextUser_ = next;
}

void Generator::catalogues()
{
    // Internal transactions and the consortium condition are hidden from the
    // lookups of maintenance screens (INATIVO_CONSULTAS "S").
    auto tt = insert("FAT_TIPO_TRANSACAO",
                     {"TIPO_TRANSACAO", "DES_TIPO_TRANSACAO", "TIPO", "SUBTIPO_TRANSACAO", "UTILIZA_OFICINA", "INATIVO_CONSULTAS"});
    tt("V01", "VENDA VEICULO NOVO", "S", "N", "N", "N");
    tt("V02", "VENDA VEICULO USADO", "S", "N", "N", "N");
    tt("V03", "VENDA VEICULO INTERNA", "S", "I", "N", "S");
    tt("D01", "DEVOLUCAO VENDA VEICULO", "E", "D", "N", "N");
    tt("C01", "COMPRA VEICULO USADO", "E", "C", "N", "N");
    tt("P01", "VENDA PECAS", "S", "N", "N", "N");
    tt("P02", "VENDA PECAS INTERNA", "S", "I", "N", "S");
    tt("D02", "DEVOLUCAO VENDA PECAS", "E", "D", "N", "N");
    // The flag is null here and on condition 2 below, so the data holds null as well as "N" for
    // records that are not marked inactive.
    tt("O01", "NOTA FISCAL OFICINA", "S", "N", "S", nullptr);

    auto cond = insert("FAT_CONDICAO_PAGAMENTO",
                       {"EMPRESA", "CONDICAO", "DES_CONDICAO", "CONSIDERAR_NA_COMISSAO", "TIPO_PAGTO", "INATIVO_CONSULTAS"});
    for (int e : {1, 2}) {
        cond(e, 1, "A VISTA", "S", "V", "N");
        cond(e, 2, "FINANCIADO", "S", "P", nullptr);
        cond(e, 3, "CONSORCIO", "N", "P", "S");
        cond(e, 4, "30/60/90 DIAS", "S", "P", "N");
    }

    // Menu entries and their screen types: "M" maintenance screens, "C"
    // queries, "R" reports (the lookups hide inactive records on "M" only).
    auto menu = insert("GER_MENU", {"MENU", "ATIVO", "IDX_MENU", "MENU_PAI", "TIPO_TELA"});
    // The root entry has neither parent nor screen type; the four screens name it as their parent.
    menu(1, "S", "COMISSOES", nullptr, nullptr);
    menu(10, "S", "REGRAS DE COMISSAO", 1, "M");
    menu(11, "S", "ESQUEMAS DE COMISSAO", 1, "M");
    menu(20, "S", "CONSULTA DE COMISSOES", 1, "C");
    menu(30, "S", "RELATORIO DE COMISSOES", 1, "R");

    // One client per twenty documents, but at least 200: 1,000 documents give 200 clients, 10,000
    // give 500. The extra customer added after the loop is not counted, so 1 to clients_ stays the
    // range of ordinary clients.
    clients_ = std::max(200, opt_.documents / 20);
    auto cli = insert("FAT_CLIENTE", {"CLIENTE", "NOME", "FISJUR", "CLIFOR", "CATEGORIA"});
    auto pf = insert("FAT_PESSOA_FISICA", {"CLIENTE", "INSCRICAO_ESTADUAL"});
    for (int c = 1; c <= clients_; ++c) {
        cli(c, personName(), "F", "C", 1 + static_cast<int>(rnd_.below(3)));
        pf(c, "ISENTO");
    }
    // A customer whose name holds an apostrophe, for the searches by name; no
    // document refers to it and it draws no random number.
    cli(clients_ + 1, "O'BRIEN", "F", "C", 1);
    pf(clients_ + 1, "ISENTO");

    auto fam = insert("VEI_FAMILIA", {"EMPRESA", "FAMILIA", "DES_FAMILIA", "MARCA"});
    auto mod = insert("VEI_MODELO", {"EMPRESA", "MODELO", "DES_MODELO", "FAMILIA"});
    auto marca = insert("GER_MARCA", {"MARCA", "NOME_MARCA"});
    marca("ZLT", "ZELT");
    marca("ZTR", "ZELT TRUCKS");
    const char* famNames[] = {"HATCH", "SEDAN", "SUV", "PICAPE"};
    for (int e : {1, 2}) {
        for (int f = 1; f <= 4; ++f)
            fam(e, f, famNames[f - 1], e == 1 ? "ZLT" : "ZTR");
        // Models cycle through the four families, and those above 4 are the premium ones: model 6
        // has index 5 % 4 = 1, so it is "SEDAN 6 PREMIUM" in family 2.
        for (int m = 1; m <= 8; ++m)
            mod(e, "M" + padded(m, 3), std::string(famNames[(m - 1) % 4]) + " " + str(m) + (m > 4 ? " PREMIUM" : " 1.0"), 1 + (m - 1) % 4);
    }

    auto fl = insert("VEI_FORMULA_LINHA", {"EMPRESA", "FORMULA", "LINHA_FORMULA", "DES_LINHA_FORMULA", "CUSTO_TOTAL", "LUCRO_BRUTO",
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

    auto grp = insert("PEC_GRUPO", {"MARCA", "GRUPO", "DES_GRUPO"});
    auto cat = insert("PEC_CATEGORIA", {"EMPRESA", "CATEGORIA", "DES_CATEGORIA", "IDENTIFICACAO"});
    auto item = insert("PEC_ITEM_ESTOQUE", {"EMPRESA", "ITEM_ESTOQUE", "ITEM_EDICAO", "DES_ITEM_ESTOQUE", "MARCA", "GRUPO", "CATEGORIA", "UNIDADE_MEDIDA"});
    const char* grupos[] = {"FILTROS", "FREIOS", "SUSPENSAO", "MOTOR", "ELETRICA", "LUBRIFICANTES", "ACESSORIOS", "CARROCERIA"};
    const char* cats[] = {"ORIGINAL", "PARALELA", "ACESSORIO", "LUBRIFICANTE", "PNEU"};
    for (const char* m : {"ZLT", "ZTR"})
        for (int g = 1; g <= 8; ++g)
            grp(m, g, grupos[g - 1]);
    // One slot more than there are items, so that the item number is the index; slot 0 stays 0.0.
    itemPrice_.assign(kItems + 1, 0.0);
    for (int e : {1, 2}) {
        for (int c = 1; c <= 5; ++c)
            cat(e, c, cats[c - 1], "C" + str(c));
        for (int i = 1; i <= kItems; ++i) {
            // Group and category cycle with lengths 8 and 5, so a pairing repeats only after 40
            // items. Item 10 gets group 1 + 9 % 8 = 2 and category 1 + 9 % 5 = 5.
            const int g = 1 + static_cast<int>((i - 1) % 8);
            item(e, i, "PC" + padded(i, 6), std::string(grupos[g - 1]) + " ITEM " + str(i), e == 1 ? "ZLT" : "ZTR", g,
                 1 + static_cast<int>((i - 1) % 5), "UN");
            // Drawn in company 1's pass only, giving one price per item number. Drawing again for
            // company 2 would overwrite the prices and shift the later draws.
            if (e == 1)
                itemPrice_[i] = rnd_.money(15, 900);
        }
    }

    auto cats2 = insert("OFI_CATEGORIA_SERVICO", {"EMPRESA", "CATEGORIA_SERVICO", "DES_CATEGORIA"});
    auto serv = insert("OFI_SERVICO", {"EMPRESA", "SERVICO", "DES_SERVICO", "CATEGORIA_SERVICO"});
    const char* cs[] = {"MECANICA", "ELETRICA", "FUNILARIA", "REVISAO"};
    for (int e : {1, 2}) {
        for (int c = 1; c <= 4; ++c)
            cats2(e, c, cs[c - 1]);
        // Name and category use the same cycle so that they agree: service 6 is "SERVICO ELETRICA
        // 6" in category 2.
        for (int s = 1; s <= kServices; ++s)
            serv(e, "S" + padded(s, 4), std::string("SERVICO ") + cs[(s - 1) % 4] + " " + str(s), 1 + (s - 1) % 4);
    }
    auto tts = insert("OFI_TIPO_SERVICO", {"EMPRESA", "REVENDA", "TIPO_SERVICO", "DES_TIPO_SERVICO", "TIPO_SERVICO_OS"});
    auto cos = insert("OFI_CATEGORIA_OS", {"EMPRESA", "REVENDA", "CATEGORIA_OS", "DES_CATEGORIA"});
    auto ttc = insert("CAC_TIPO_CONTATO", {"EMPRESA", "TIPO_CONTATO", "DES_TIPO_CONTATO"});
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
    auto rs = insert("OFI_REVISAO_SERVICO", {"TIPO_REVISAO_SERVICO", "DES_REVISAO_SERVICO"});
    for (int r = 1; r <= 5; ++r)
        rs(r, "REVISAO " + str(r * 10) + ".000 KM");

    auto promo = insert("PEC_PROMOCAO", {"EMPRESA", "REVENDA", "PROMOCAO", "DTA_INICIO", "DTA_FIM", "DEPARTAMENTOS_VALIDADE"});
    auto pitem = insert("PEC_ITEM_PROMOCAO", {"EMPRESA", "REVENDA", "PROMOCAO", "ITEM_ESTOQUE"});
    for (const Dealer& d : dealers_) {
        // The validity column is a comma-separated list of the department numbers from
        // companies(): the first promotion covers parts and workshop, the second parts only.
        promo(d.empresa, d.revenda, 1, EncodeDate(2025, 3, 1), EncodeDate(2025, 5, 31), "3,4");
        promo(d.empresa, d.revenda, 2, EncodeDate(2025, 9, 1), EncodeDate(2025, 11, 30), "3");
        // Takes every seventh item and alternates the promotions: item 1 goes to 1, item 8 to 2,
        // item 15 to 1 again. No item is in both.
        for (int i = 1; i <= kItems; i += 7)
            pitem(d.empresa, d.revenda, 1 + (i / 7) % 2, i);
    }
}
}  // namespace zeltdb
