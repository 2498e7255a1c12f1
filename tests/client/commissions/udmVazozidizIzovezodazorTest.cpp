// The commission data module on the stand-in with the demo database: every
// dataset opens through its provider and applies at once (post, refused post,
// cancel, delete, refused delete), the starting values of new rows, and the
// two datasets that share a provider.
#include "tests/client/commissions/ComissaoFixture.h"

#include "platform/data/DateTime.h"

namespace {

using comissao::Comissao;

// A condition on the current row's key (numbers and day numbers only).
QString OndeChave(const TClientDataSet& ds, const QStringList& chave)
{
    // The key is read from the dataset's current row, so the caller must stand on the row it
    // means. Seventeen significant digits let a double go through text and back unchanged. Keys on
    // several columns are joined with "and", for example COD_REGRA = 9001 and ORDEM = 1.
    QStringList partes;
    for (const QString& k : chave)
        partes << k + QStringLiteral(" = ") + QString::number(ds.FieldByName(k).AsFloat(), 'g', 17);
    return partes.join(QStringLiteral(" and "));
}

// Copies the current row's key values in the order of `chave`. Aplica takes the copy before it
// moves or deletes the row, then uses it to force a duplicate key or to find the row again.
QVariantList ValoresChave(const TClientDataSet& ds, const QStringList& chave)
{
    QVariantList v;
    for (const QString& k : chave)
        v << ds.FieldByName(k).AsVariant();
    return v;
}

// Sets one field of the row being inserted or edited. Nothing reaches the server until the caller
// posts, and a value written here replaces the one the new-row handler proposed.
void Grava(TClientDataSet& ds, const char* campo, const QVariant& valor)
{
    ds.FieldByName(QString::fromLatin1(campo)).SetAsVariant(valor);
}

// One dataset to put through Aplica: how to open it, the table whose rows are counted on the
// server, and the columns of its key, used for building conditions and for Locate.
struct Caso {
    const char* nome;
    TClientDataSet* ds;
    std::function<void()> abre;
    QString tabela;
    QStringList chave;
    std::function<void(TClientDataSet&)> preenche;  // the fields of a new row the handlers do not give
};

}  // namespace

// Runs the same sequence over a table of datasets. Each step is checked on both sides: the
// dataset's state, pending changes and row count, and the row count the server gives for the
// table.
TEST_F(Comissao, EveryDatasetOpensThroughItsProviderAndAppliesAtOnce)
{
    // The kind datasets take the rule code of the current rule header.
    dm.cdsRegra.Params.ParamByName(QStringLiteral("COD_REGRA")).Value = 1;
    // The rule header is opened before the table is walked and stays open, which is why its own
    // case has an empty `abre`. The kind datasets need a current header row when they append.
    dm.cdsRegra.Open();
    const auto porRegra = [&](TClientDataSet& ds) {
        // The returned function runs later, from Aplica, so it keeps a reference to the dataset
        // itself, which belongs to the data module and outlives this call.
        return [&ds] {
            ds.Params.ParamByName(QStringLiteral("COD_REGRA")).Value = -1;
            ds.Open();
        };
    };
    const auto comTexto = [](TClientDataSet& ds, const char* texto) {
        // The text is captured as a pointer. That holds because the callers pass string literals,
        // which live as long as the program; a temporary string's buffer would be gone when the
        // function runs.
        return [&ds, texto] {
            ds.CommandText = QString::fromUtf8(texto);
            ds.Open();
        };
    };
    // Written over the code taken from the header, so the new row is keyed 9001 and not by the
    // header's rule.
    const auto regraNova = [](TClientDataSet& ds) { Grava(ds, "COD_REGRA", 9001); };
    const QStringList periodo{"COD_PERIODO", "EMPRESA", "REVENDA", "COD_COMISSAO", "VENDEDOR"};
    const auto linhaPaga = [](TClientDataSet& ds) {
        // Fills whichever key columns the dataset has: the period gets 202501 and the others 1.
        // One function thus serves both the paid summary, with five key columns, and the paid
        // documents, with seven.
        for (const char* c : {"COD_PERIODO", "EMPRESA", "REVENDA", "COD_COMISSAO", "VENDEDOR", "COD_REGRA", "ORDEM"})
            if (ds.FindField(QString::fromLatin1(c)))  // the summary has no rule nor line
                Grava(ds, c, QString::fromLatin1(c) == u"COD_PERIODO" ? 202501 : 1);
    };
    TdmVazozidizIzovezodazor& m = dm;
    // The fill functions leave out key columns that the new-row handlers number, such as COD_REGRA
    // of a rule or COD_PERIODO of a period. Where no handler supplies a usable key, the function
    // writes it.
    const Caso casos[] = {
        {"regra", &m.cdsRegra, [] {}, "MCC_REGRA", {"COD_REGRA"},
         [](TClientDataSet& ds) { Grava(ds, "DES_REGRA", "NOVA REGRA"), Grava(ds, "TIPO_REGRA", "V"); }},
        {"veiculo", &m.cdsRegraVeiculo, porRegra(m.cdsRegraVeiculo), "MCC_REGRA_VEICULO", {"COD_REGRA"}, regraNova},
        {"pecas", &m.cdsRegraPeca, porRegra(m.cdsRegraPeca), "MCC_REGRA_PECA", {"COD_REGRA"}, regraNova},
        {"oficina", &m.cdsRegraOficina, porRegra(m.cdsRegraOficina), "MCC_REGRA_OFICINA", {"COD_REGRA"}, regraNova},
        {"boqueta", &m.cdsRegraBoqueta, porRegra(m.cdsRegraBoqueta), "MCC_REGRA_BOQUETA", {"COD_REGRA"}, regraNova},
        {"agendamento", &m.cdsRegraAgendamento, porRegra(m.cdsRegraAgendamento), "MCC_REGRA_AGENDAMENTO", {"COD_REGRA"}, regraNova},
        {"dsr", &m.cdsRegraDSR, porRegra(m.cdsRegraDSR), "MCC_REGRA_DSR", {"COD_REGRA"}, regraNova},
        {"custeio", &m.cdsFormulaCusteio, porRegra(m.cdsFormulaCusteio), "MCC_REGRA_FORMULA_CUSTEIO", {"COD_REGRA", "ORDEM"},
         [](TClientDataSet& ds) { Grava(ds, "EMPRESA_FORMULA", 1), Grava(ds, "FORMULA", "F1"), Grava(ds, "LINHA_FORMULA", 2); }},
        {"formula", &m.cdsComissao, comTexto(m.cdsComissao, "select MCO.* from MCC_COMISSAO MCO where EMPRESA = -1   and REVENDA = -1 "),
         "MCC_COMISSAO", {"EMPRESA", "REVENDA", "COD_COMISSAO"}, [](TClientDataSet& ds) { Grava(ds, "DES_COMISSAO", "NOVA D'FORMULA"); }},
        {"periodo", &m.cdsPeriodo, [&m] { m.cdsPeriodo.Open(); }, "MCC_PERIODO", {"COD_PERIODO"},
         [](TClientDataSet& ds) { Grava(ds, "DTA_INICIO", EncodeDate(2026, 1, 1)), Grava(ds, "DTA_FIM", EncodeDate(2026, 1, 31)); }},
        {"movimento", &m.cdsMovimento,
         [&m] {
             m.cdsMovimento.Params.ParamByName(QStringLiteral("OPERACAO")).Value = 0;
             m.cdsMovimento.Open();
         },
         "MCC_MOVIMENTO_EXTRA", {"NRO_OPERACAO"},
         [](TClientDataSet& ds) {
             Grava(ds, "EMPRESA", 1), Grava(ds, "REVENDA", 1), Grava(ds, "USUARIO", 10), Grava(ds, "COD_PERIODO", 202501);
             Grava(ds, "TIPO_OPERACAO", "BON"), Grava(ds, "VAL_COMISSAO", 12.34);
         }},
        {"permissoes", &m.cdsPermissoes, [&m] { m.cdsPermissoes.Open(); }, "MCC_PERMISSAO", {"USUARIO", "TIPO_FORMULA"},
         [](TClientDataSet& ds) { Grava(ds, "USUARIO", 12), Grava(ds, "TIPO_FORMULA", 2), Grava(ds, "TIPO_PERMISSAO", "011"); }},
        {"ferias", &m.cdsFerias,
         comTexto(m.cdsFerias, " select MF.DTA_FERIAS_INI,         MF.DTA_FERIAS_FIM,         MF.USUARIO  from MCC_FERIAS MF  where MF.USUARIO <> -1 "),
         "MCC_FERIAS", {"USUARIO", "DTA_FERIAS_INI"},
         [](TClientDataSet& ds) {
             Grava(ds, "USUARIO", 10), Grava(ds, "DTA_FERIAS_INI", EncodeDate(2026, 2, 2)), Grava(ds, "DTA_FERIAS_FIM", EncodeDate(2026, 2, 11));
         }},
        {"resumo pago", &m.cdsTempRes, comTexto(m.cdsTempRes, "select * from MCC_RESUMO_PERIODO where COD_COMISSAO = -1"),
         "MCC_RESUMO_PERIODO", periodo, linhaPaga},
        {"documentos pagos", &m.cdsTempAna, comTexto(m.cdsTempAna, "select * from MCC_VEICULOS_PERIODO where COD_COMISSAO = -1"),
         "MCC_VEICULOS_PERIODO", periodo + QStringList{"COD_REGRA", "ORDEM"}, linhaPaga},
        {"revendas", &m.cdsRevendas, comTexto(m.cdsRevendas, "select * from MCC_TIPO where TIPO_FORMULA = -1"), "MCC_TIPO",
         {"TIPO_FORMULA"}, [](TClientDataSet& ds) { Grava(ds, "TIPO_FORMULA", 9), Grava(ds, "DESCRICAO", "NOVO TIPO"); }},
    };
    // Post, refused post, cancel, delete and refused delete on one dataset.
    const auto Aplica = [&](const Caso& c) {
        // The ASSERT checks in here return from this lambda alone, so a dataset that fails one is
        // abandoned while the loop below goes on to the next.
        TClientDataSet& ds = *c.ds;
        c.abre();
        ASSERT_TRUE(ds.Active());
        // The count is asked of the server and not of the dataset, whose query may select no
        // stored row at all.
        const QString contagem = QStringLiteral("select count(*) from ") + c.tabela;
        const int antes = Conta(contagem);

        // Post: on the server at once.
        ds.Append();
        // Filling comes after Append, because Append runs the handler that gives the starting
        // values; these fields are then set over them or beside them.
        c.preenche(ds);
        ds.Post();
        ASSERT_EQ(ds.State(), dsBrowse);
        // No pending change after Post means the row was applied by the post itself, with no
        // separate apply call.
        EXPECT_EQ(ds.ChangeCount(), 0);
        EXPECT_EQ(Conta(contagem), antes + 1);
        // The key is read back from the posted row, since part of it may have been numbered by the
        // handler and is not known beforehand.
        const QVariantList chave = ValoresChave(ds, c.chave);

        // Refused post (the key exists, set over the one proposed): said in
        // the user's words, never through the reconcile dialog; the row
        // stays in edit, cancelling then drops it.
        dialogos.expectMessage(QStringLiteral("Já existe um registro com est"), mrOk);
        ds.Append();
        c.preenche(ds);
        // The handler may have proposed a fresh code, which would be accepted. Writing back the
        // key just stored makes the post a certain duplicate.
        for (int i = 0; i < c.chave.size(); ++i)
            ds.FieldByName(c.chave[i]).SetAsVariant(chave[i]);
        ds.Post();
        EXPECT_EQ(ds.State(), dsEdit);
        EXPECT_GT(ds.ChangeCount(), 0);
        // This count still includes the refused row, so cancelling must leave one fewer: with 2
        // rows here, 1 remains. The server's count stays at antes + 1, the row of the first post.
        const int linhas = ds.RecordCount();
        ds.Cancel();
        EXPECT_EQ(ds.ChangeCount(), 0);
        EXPECT_EQ(ds.RecordCount(), linhas - 1);
        EXPECT_EQ(Conta(contagem), antes + 1);

        // Delete.
        ASSERT_TRUE(ds.Locate(c.chave.join(u';'), c.chave.size() == 1 ? chave.first() : QVariant(chave)));
        // Delete acts on the current row, and the cancelled insert may have left the cursor
        // elsewhere, hence the Locate just before. It takes a plain value for a one-column key and
        // a list for a longer one.
        ds.Delete();
        EXPECT_EQ(ds.ChangeCount(), 0);
        EXPECT_EQ(Conta(contagem), antes);

        // Refused delete (someone else removed the row): the row comes back.
        ds.Append();
        // A second row is posted to be removed on the server. Its key may differ from `chave`
        // where a handler numbers it, so it is read again below.
        c.preenche(ds);
        ds.Post();
        ASSERT_EQ(Conta(contagem), antes + 1);
        // Deletes the row directly on the server while the dataset still holds it, so the
        // dataset's own delete will find nothing to remove.
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("delete from ") + c.tabela + QStringLiteral(" where ") + OndeChave(ds, c.chave)));
        const QVariantList removida = ValoresChave(ds, c.chave);
        // Taken while the row is still in the dataset. The refused delete must give back this same
        // count, not one less.
        const int antesExcluir = ds.RecordCount();
        // Unlike the duplicate key, which is told as a message, a row missing on the server goes
        // through the reconcile dialog. It is answered here with skip, which must also leave no
        // pending change.
        dialogos.expectReconcile(raSkip);
        ds.Delete();
        EXPECT_EQ(ds.RecordCount(), antesExcluir);
        EXPECT_EQ(ds.ChangeCount(), 0);
        EXPECT_TRUE(ds.Locate(c.chave.join(u';'), c.chave.size() == 1 ? removida.first() : QVariant(removida)));
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // An exception from one dataset is recorded as a failure under its name, and the remaining
        // datasets are still tried.
        try {
            Aplica(c);
        } catch (const Exception& e) {
            ADD_FAILURE() << c.nome << ": " << e.Message.toStdString();
        }
    }
}


// Appends a row to each dataset, reads what its handler put there and cancels, so no row is
// posted. The rule header stays in insert while the kind datasets are tried, because they take
// their code from it.
TEST_F(Comissao, NewRowsStartWithTheirValues)
{
    const int maiorRegra = Conta(QStringLiteral("select max(COD_REGRA) from MCC_REGRA"));
    // Asks for rule -1, so the code checked below has to come from the new-row handler and not
    // from a row already loaded.
    dm.cdsRegra.Params.ParamByName(QStringLiteral("COD_REGRA")).Value = -1;
    dm.cdsRegra.Open();
    dm.cdsRegra.Append();
    const int regra = dm.cdsRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger();
    EXPECT_GT(regra, maiorRegra);
    EXPECT_EQ(dm.cdsRegra.FieldByName(QStringLiteral("ATIVA")).AsString(), QStringLiteral("S"));

    struct Tipo {
        TClientDataSet* ds;
        // Field names with the text each must show on a new row. An empty map means that just the
        // rule code is checked.
        std::map<QString, QString> valores;  // besides COD_REGRA
    };
    const Tipo tipos[] = {
        {&dm.cdsRegraVeiculo, {{"LUCRO_APLICAR_SOBRE", "G"}, {"APLICAR_SOBRE", "V"}}},
        {&dm.cdsRegraPeca, {{"TRATAR_TIPO_CALCULO_QTD", "N"}}},
        {&dm.cdsRegraOficina, {}},
        {&dm.cdsRegraBoqueta, {}},
        {&dm.cdsRegraAgendamento, {}},
        {&dm.cdsRegraDSR, {}},
    };
    for (const Tipo& t : tipos) {
        SCOPED_TRACE(t.ds->Name.toStdString());
        // The parameter is -1 while the expected code is the pending header's, which shows that
        // the new row follows the header and not the parameter.
        t.ds->Params.ParamByName(QStringLiteral("COD_REGRA")).Value = -1;
        t.ds->Open();
        t.ds->Append();
        EXPECT_EQ(t.ds->FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), regra);
        for (const auto& [campo, valor] : t.valores)
            EXPECT_EQ(t.ds->FieldByName(campo).AsString(), valor) << campo.toStdString();
        t.ds->Cancel();
    }
    // Cancelled after the loop: the kind rows above read their code from this unposted row.
    dm.cdsRegra.Cancel();

    // Cost-formula lines count on from the rule's last line.
    dm.cdsRegra.Close();
    // The dataset was closed first, since the new parameter counts when the query is opened again.
    // Rule 3 must be the current header for its cost-formula lines to take its code.
    dm.cdsRegra.Params.ParamByName(QStringLiteral("COD_REGRA")).Value = 3;
    dm.cdsRegra.Open();
    dm.cdsFormulaCusteio.Params.ParamByName(QStringLiteral("COD_REGRA")).Value = 3;
    dm.cdsFormulaCusteio.Open();
    dm.cdsFormulaCusteio.Append();
    EXPECT_EQ(dm.cdsFormulaCusteio.FieldByName(QStringLiteral("COD_REGRA")).AsInteger(), 3);
    EXPECT_EQ(dm.cdsFormulaCusteio.FieldByName(QStringLiteral("ORDEM")).AsInteger(),
              Conta(QStringLiteral("select max(ORDEM) from MCC_REGRA_FORMULA_CUSTEIO where COD_REGRA = 3")) + 1);
    dm.cdsFormulaCusteio.Cancel();

    // Schemes: the session's company and dealership, a new code, no per-user control; codes shown as "##0".
    cliente.apl.SetRevenda(2);
    // The query asks for company and dealership -1, so the 1 and 2 expected below can only come
    // from the session, whose dealership was just set to 2.
    dm.cdsComissao.CommandText = QStringLiteral("select MCO.* from MCC_COMISSAO MCO where EMPRESA = -1   and REVENDA = -1 ");
    dm.cdsComissao.Open();
    EXPECT_EQ(dm.cdsComissao.FieldByName(QStringLiteral("COD_COMISSAO")).DisplayFormat, QStringLiteral("##0"));
    dm.cdsComissao.Append();
    EXPECT_EQ(dm.cdsComissao.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), 1);
    EXPECT_EQ(dm.cdsComissao.FieldByName(QStringLiteral("REVENDA")).AsInteger(), 2);
    EXPECT_GT(dm.cdsComissao.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger(),
              Conta(QStringLiteral("select max(COD_COMISSAO) from MCC_COMISSAO")));
    EXPECT_EQ(dm.cdsComissao.FieldByName(QStringLiteral("PERMISSAO")).AsString(), QStringLiteral("N"));
    dm.cdsComissao.Cancel();

    // Periods go on with the month after the last stored one (December 2025).
    dm.cdsPeriodo.Open();
    dm.cdsPeriodo.Append();
    // The code is the year times 100 plus the month, so the step after 202512 must carry into the
    // next year: 202601, not 202513.
    EXPECT_EQ(dm.cdsPeriodo.FieldByName(QStringLiteral("COD_PERIODO")).AsInteger(), 202601);
    dm.cdsPeriodo.Cancel();

    // Extra movements; the cost values' dataset shares the handler, which numbers cdsMovimento.
    dm.cdsMovimento.Params.ParamByName(QStringLiteral("OPERACAO")).Value = 0;
    dm.cdsMovimento.Open();
    dm.cdsMovimento.Append();
    // Kept because appending to the cost values' dataset below changes this same field of the row
    // still being inserted here.
    const int operacao = dm.cdsMovimento.FieldByName(QStringLiteral("NRO_OPERACAO")).AsInteger();
    EXPECT_GT(operacao, Conta(QStringLiteral("select max(NRO_OPERACAO) from MCC_MOVIMENTO_EXTRA")));
    dm.cdsCusteio.Params.ParamByName(QStringLiteral("OPERACAO")).Value = 0;
    dm.cdsCusteio.Open();
    dm.cdsCusteio.Append();
    // The second append raises the number in cdsMovimento by one and leaves its own row's number
    // null. Both inserts must be open together for this to show, so they are cancelled afterwards.
    EXPECT_EQ(dm.cdsMovimento.FieldByName(QStringLiteral("NRO_OPERACAO")).AsInteger(), operacao + 1);
    EXPECT_TRUE(dm.cdsCusteio.FieldByName(QStringLiteral("NRO_OPERACAO")).IsNull());
    dm.cdsCusteio.Cancel();
    dm.cdsMovimento.Cancel();

    // Vacations: user 0 and both dates at the zero date, not null.
    dm.cdsFerias.CommandText = QStringLiteral(" select MF.DTA_FERIAS_INI,         MF.DTA_FERIAS_FIM,         MF.USUARIO  from MCC_FERIAS MF  where MF.USUARIO <> -1 ");
    dm.cdsFerias.Open();
    dm.cdsFerias.Append();
    // Null is tested apart from the value, so that a stored zero and a missing value are told
    // apart.
    for (const char* campo : {"USUARIO", "DTA_FERIAS_INI", "DTA_FERIAS_FIM"}) {
        EXPECT_FALSE(dm.cdsFerias.FieldByName(QString::fromLatin1(campo)).IsNull()) << campo;
        EXPECT_EQ(dm.cdsFerias.FieldByName(QString::fromLatin1(campo)).AsFloat(), 0.0) << campo;
    }
    dm.cdsFerias.Cancel();
}

// Two datasets on one provider are open at the same time, and each post must reach its own table.
// Both tables are counted after each insert, so a row landing in the wrong one shows in either
// count.
TEST_F(Comissao, RulesAndVacationsOpenTogetherEachPostIntoTheirOwnTable)
{
    // Both datasets read through dspRegra; the vacations screen opened last.
    dm.cdsRegra.CommandText = QStringLiteral(
        "select MRE.*, decode(MRE.TIPO_REGRA, 'V', 'Veículo', 'P', 'Peças', 'O', 'Oficina', 'B', 'Boqueta', 'A', 'Agendamento', "
        "'D', 'DSR') DES_TIPO from MCC_REGRA MRE where MRE.COD_REGRA <> -1  order by TIPO_REGRA");
    // The order of opening matters: the rules come first, so that when a rule is posted the
    // provider was last used for the vacations query.
    dm.cdsRegra.Open();
    dm.cdsFerias.CommandText = QStringLiteral(" select MF.DTA_FERIAS_INI,         MF.DTA_FERIAS_FIM,         MF.USUARIO  from MCC_FERIAS MF  where MF.USUARIO <> -1 ");
    dm.cdsFerias.Open();
    const int regras = Conta(QStringLiteral("select count(*) from MCC_REGRA"));
    const int ferias = Conta(QStringLiteral("select count(*) from MCC_FERIAS"));

    dm.cdsRegra.Append();
    Grava(dm.cdsRegra, "DES_REGRA", "REGRA NOVA");
    Grava(dm.cdsRegra, "TIPO_REGRA", "P");
    dm.cdsRegra.Post();
    EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA")), regras + 1);
    // The vacations count must not move: the rule may not be written to the table of the dataset
    // opened last.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_FERIAS")), ferias);

    dm.cdsFerias.Append();
    Grava(dm.cdsFerias, "USUARIO", 11);
    Grava(dm.cdsFerias, "DTA_FERIAS_INI", EncodeDate(2026, 3, 2));
    Grava(dm.cdsFerias, "DTA_FERIAS_FIM", EncodeDate(2026, 3, 6));
    dm.cdsFerias.Post();
    EXPECT_EQ(dm.cdsFerias.State(), dsBrowse);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_FERIAS")), ferias + 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_REGRA")), regras + 1);

    // An edit of a rule found by the search (DES_TIPO is the query's, not the table's).
    ASSERT_TRUE(dm.cdsRegra.Locate(QStringLiteral("COD_REGRA"), 1));
    // The row carries a column computed by the query, so the update must leave DES_TIPO out. The
    // apostrophe in the new description also checks that the text reaches the server whole.
    dm.cdsRegra.Edit();
    Grava(dm.cdsRegra, "DES_REGRA", "VEICULOS D'AGORA");
    dm.cdsRegra.Post();
    EXPECT_EQ(dm.cdsRegra.State(), dsBrowse);
    EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select DES_REGRA from MCC_REGRA where COD_REGRA = 1")), QStringLiteral("VEICULOS D'AGORA"));
}

// Opens the datasets that are just read, each with a given text or its provider's own, then checks
// that a provider with its own statement refuses another text and that the statement dataset
// executes an update.
TEST_F(Comissao, QueryDatasetsOpenThroughTheirProviders)
{
    struct Caso {
        const char* nome;
        TClientDataSet* ds;
        const char* texto;  // empty: the provider's own statement
        int linhas;         // rows expected; -1: some
    };
    TdmVazozidizIzovezodazor& m = dm;
    // The scheme query has no text set here and takes its company and dealership from these
    // parameters, which must be filled before the loop opens it.
    m.cdsFormula.Params.ParamByName(QStringLiteral("EMPRESA")).Value = 1;
    m.cdsFormula.Params.ParamByName(QStringLiteral("REVENDA")).Value = 1;
    const Caso casos[] = {
        {"regras da formula", &m.cdsComissaoRegra,
         "select MCR.*, MRE.* from MCC_COMISSAO_REGRA MCR, MCC_REGRA MRE where MCR.EMPRESA = 1 and MCR.REVENDA = 1 and MCR.COD_COMISSAO = 1 "
         " and MCR.COD_REGRA = MRE.COD_REGRA   order by MCR.COD_REGRA   ",
         8},
        {"formulas da revenda", &m.cdsFormula, "", 5},
        {"aplicacao", &m.cdsAplicacao, "select * from MCC_MOVIMENTO_EXTRA where EMPRESA = 1 and REVENDA = 1", -1},
        {"auxiliar", &m.cdsAuxiliar, "select COD_REGRA, DES_REGRA from MCC_REGRA where ATIVA = 'S'", -1},
        {"aux", &m.cdsAux, "select * from MCC_TIPO", 2},
        {"aux1", &m.cdsAux1, "select * from MCC_PERIODO", 12},
        {"aux5", &m.cdsAux5, "select * from MCC_LAYOUT_ARQUIVO", 9},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.ds->CommandText = QString::fromUtf8(c.texto);
        // A failure to open ends the whole test, since the assertion stands in the test body
        // itself; a wrong row count is just recorded and the loop goes on.
        ASSERT_NO_THROW(c.ds->Open());
        if (c.linhas >= 0)
            EXPECT_EQ(c.ds->RecordCount(), c.linhas);
        else
            EXPECT_GT(c.ds->RecordCount(), 0);
    }

    // The rule code both tables answer: the second one is renamed.
    EXPECT_EQ(m.cdsComissaoRegra.FieldByName(QStringLiteral("COD_REGRA_1")).AsInteger(),
              m.cdsComissaoRegra.FieldByName(QStringLiteral("COD_REGRA")).AsInteger());

    // A provider with a statement of its own takes no other text.
    dm.cdsRegraVeiculo.CommandText = QStringLiteral("select * from GER_USUARIO");
    // Setting the text raises nothing; the refusal comes when the dataset is opened, so that is
    // the call expected to throw.
    EXPECT_THROW(dm.cdsRegraVeiculo.Open(), Exception);

    // The statement dataset runs its text on the server.
    dm.sdsAplicacao.CommandText = QStringLiteral("update MCC_REGRA set VERBA = '777' where COD_REGRA = 1");
    EXPECT_TRUE(dm.sdsAplicacao.ExecSQL());
    // Read back through the connection, so the check rests on what the server stored and not just
    // on the result ExecSQL returned.
    EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select VERBA from MCC_REGRA where COD_REGRA = 1")), QStringLiteral("777"));
}
