/*
 * Runs a lookup query, copies its rows into the result dataset of a modal form, and turns the rows
 * the user picks into key text. Execute drives the whole path: global settings, permission,
 * statement rewriting, source query, result structure, row copy, dialog, then reading the choice
 * back through LeitorChave and MontaSelecionados. BuscaRegistro stops after opening the source and
 * hands it out with the settings. Both share fonte_, which points at whichever of sdsAux or
 * cdsSelRegistro was opened last, so a later Execute can reuse that query.
 */
#include "client/components/TSelRegistro.h"

#include "client/components/BuscaUmRegistro.h"
#include "client/components/FindRegistro.h"
#include "client/session/SQLDataSet.h"
#include "client/utils/TraducaoSQL.h"
#include "client/utils/UVariaveis.h"
#include "client/utils/uFuncoes.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Formats.h"
#include "platform/net/RemoteProvider.h"
#include "platform/ui/Dialogs.h"
#include "proxy/TdmConexaoServerClient.h"

#include <QRegularExpression>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

constexpr char kSelDataSnap[] = "DATASNAP";
constexpr char kSelClienteServidor[] = "CLIENTSERVER";
constexpr char kProvedorSelRegistro[] = "dspSelRegistro";
// Joins the values of a composite key inside the picker. MontaSelecionados swaps it for
// SeparadorCampos on the way out and DesmontaSelecionados swaps it back on the way in.
const QString kSeparadorChave = QStringLiteral("<|>");
constexpr QChar kAspa = QLatin1Char('\'');
// With this function held, OK with nothing ticked hands back every row.
constexpr int kFuncaoTodosSemMarca = 284;

// One value copied by position, typed where the types allow it.
void copiaValor(const TField& origem, TField& destino)
{
    // A null source writes nothing, so the destination field stays as Append left it.
    if (origem.IsNull())
        return;
    const TFieldType tipo = destino.DataType();
    // Equal types use the typed accessors, grouped by the accessor they share; a type without a
    // case, such as ftBCD, drops to the variant copy at the end.
    if (tipo == origem.DataType()) {
        switch (tipo) {
        case ftString:
        case ftWideString:
        case ftFixedChar: destino.SetAsString(origem.AsString()); return;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc: destino.SetAsInteger(origem.AsInteger()); return;
        case ftLargeint: destino.SetAsLargeInt(origem.AsLargeInt()); return;
        case ftFloat:
        case ftCurrency: destino.SetAsFloat(origem.AsFloat()); return;
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp: destino.SetAsDateTime(origem.AsDateTime()); return;
        case ftBoolean: destino.SetAsBoolean(origem.AsBoolean()); return;
        default: break;
        }
    } else if (tipo == ftFloat) {
        // A masked column is carried as a floating-point field.
        switch (origem.DataType()) {
        // criaEstruturaSelecao declares a column with a mask as ftFloat whatever the query
        // returns, so numeric sources are converted here: an integer 1500 is stored as 1500.0 and
        // the mask can format it.
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd: destino.SetAsFloat(origem.AsFloat()); return;
        default: break;
        }
    }
    // Takes the pairs with no typed road, for example BCD to BCD or a string going into a masked
    // float column.
    destino.SetAsVariant(origem.AsVariant());
}

// Whether a statement puts its rows in an order of its own: an ORDER BY
// outside brackets (sub-selects) and quoted text.
bool ordenaPorSi(const QString& sql)
{
    // An "O" preceded by one of these characters is the middle of a longer name, so "MYORDER BY"
    // does not count.
    const auto ehDeNome = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    // The caret ties the match to the start of the slice passed in, so each candidate "O" is
    // tested only where it stands; the final \b rejects words such as "BYTES".
    static const QRegularExpression orderBy(QStringLiteral("^ORDER\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
    // Bracket depth: in "select A from (select B from T order by B)" the ORDER BY is met at depth
    // 1 and ignored, while one after the closing bracket is met at depth 0 and counts. The depth
    // is held at 0 or above, so an unmatched ")" does not hide a later ORDER BY.
    int nivel = 0;
    bool citado = false;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // A doubled quote inside a literal flips the flag twice, so the scan is still inside the
        // literal after it.
        if (c == kAspa)
            citado = !citado;
        else if (citado)
            continue;
        else if (c == QLatin1Char('('))
            ++nivel;
        else if (c == QLatin1Char(')'))
            nivel = qMax(0, nivel - 1);
        else if (nivel == 0 && c.toUpper() == QLatin1Char('O') && (i == 0 || !ehDeNome(sql[i - 1])) &&
                 orderBy.match(QStringView(sql).mid(i)).hasMatch())
            return true;
    }
    return false;
}

// Execute sorts the pre-marking list with this and copiaLinhas searches it with this; the two must
// keep the same comparison, or the binary search misses keys.
bool menorSemCaixa(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// Reads the key of a dataset's current row: the key fields joined by "<|>"
// when there are two or more, else the text of the identifying field.
struct LeitorChave {
    // Filled only when there are two or more key columns. The pointers belong to the dataset given
    // to the constructor, so the reader must not outlive it or a rebuild of its fields.
    QList<TField*> campos;
    // Stays null when the position is outside the dataset's fields; chave() then answers an empty
    // text.
    TField* identificador = nullptr;

    LeitorChave(TClientDataSet& ds, const QStringList& chaves, int posicaoIdentificador)
    {
        if (chaves.size() >= 2)
            for (const QString& c : chaves)
                campos << &ds.FieldByName(c);
        // The position counts within this very dataset: for the source it is Indice, for a result
        // holding "Sel" it is Indice + 1.
        if (posicaoIdentificador >= 0 && posicaoIdentificador < ds.FieldCount())
            identificador = &ds.Fields(posicaoIdentificador);
    }
    QString chave() const
    {
        // The answer follows the dataset's cursor: fields holding 1 and A give "1<|>A", and moving
        // to another row gives that row's key.
        if (campos.isEmpty())
            return identificador ? identificador->AsString() : QString();
        QString chave;
        for (int i = 0; i < campos.size(); ++i) {
            if (i)
                chave += kSeparadorChave;
            chave += campos[i]->AsString();
        }
        return chave;
    }
};

// Every query row into the result, by position (after "Sel" when there is
// one); "Sel" ticked for the keys of the pre-marking list (sorted without
// regard to case). The source is closed afterwards.
void copiaLinhas(TClientDataSet& fonte, TClientDataSet& resultado, const QStringList& chaves, int indice,
                 const QStringList& preMarcados)
{
    TField* campoSel = resultado.FindField(QStringLiteral("Sel"));
    // With "Sel" as result field 0, query field 0 lands in result field 1, query field 1 in field
    // 2, and so on.
    const int deslocamento = campoSel ? 1 : 0;
    QList<TField*> destino;
    for (int i = 0; i < fonte.FieldCount(); ++i)
        destino << &resultado.Fields(i + deslocamento);
    // Two key columns or more are read from the result, one from the source.
    LeitorChave leitor(resultado, chaves, -1);
    // With no key or one key column the reader has no fields, so it is rebuilt on the source,
    // where `indice` needs no shift for "Sel".
    if (leitor.campos.isEmpty())
        leitor = LeitorChave(fonte, chaves, indice);
    // Keeps the loaded rows out of the change log; the controls are disabled as well, so views do
    // not follow each of the appended rows.
    resultado.SetLogChanges(false);
    resultado.DisableControls();
    fonte.DisableControls();
    for (fonte.First(); !fonte.Eof(); fonte.Next()) {
        resultado.Append();
        for (int i = 0; i < destino.size(); ++i)
            copiaValor(fonte.Fields(i), *destino[i]);
        // Must come after the values are copied, because a composite key is read from the result
        // row being filled.
        if (campoSel)
            campoSel->SetAsBoolean(
                std::binary_search(preMarcados.cbegin(), preMarcados.cend(), leitor.chave(), menorSemCaixa));
        resultado.Post();
    }
    resultado.EnableControls();
    fonte.EnableControls();
    // fonte_ still points at this dataset but it is now inactive, which is why Execute checks
    // Active() before reusing it.
    fonte.Close();
}

// A quoted record of a result text read from its opening quote on: the text
// up to the closing quote, doubled quotes read as one. `pos` moves past it.
QString leRegistroCitado(const QString& texto, int& pos)
{
    // For 'a''b',2 read from its first quote, the value is a'b and `pos` ends on the comma.
    QString valor;
    ++pos;
    while (pos < texto.size()) {
        const QChar c = texto[pos];
        if (c == kAspa) {
            if (pos + 1 < texto.size() && texto[pos + 1] == kAspa) {
                valor += kAspa;
                pos += 2;
                continue;
            }
            ++pos;
            return valor;
        }
        valor += c;
        ++pos;
    }
    // Reached when the closing quote is absent: the rest of the text is the value and `pos` is at
    // the end.
    return valor;
}

}  // namespace

// ---- TCamposColumns -----------------------------------------------------------------

TCamposColumns::TCamposColumns(TSelRegistro* owner) : owner_(owner) {}

void TCamposColumns::Add(const QString& Title, int Width, const QString& Mask)
{
    BeginUpdate();
    TCamposColumn& c = AddCamposColumn();
    c.Titulo = Title;
    c.Tamanho = Width;
    c.Mascara = Mask;
    EndUpdate();
}

// Each column has its own heap block, so the reference handed back stays valid while more columns
// are added; Clear and Assign end it.
TCamposColumn& TCamposColumns::AddCamposColumn()
{
    items_.push_back(std::make_unique<TCamposColumn>());
    return *items_.back();
}

void TCamposColumns::Assign(const TCamposColumns& other)
{
    // Without this test, assigning a collection to itself would clear the columns before they are
    // copied.
    if (&other == this)
        return;
    items_.clear();
    for (const auto& c : other.items_)
        items_.push_back(std::make_unique<TCamposColumn>(*c));
}

// ---- TPropriedadesSelResgistro ------------------------------------------------------

TJson TPropriedadesSelResgistro::ToJson(TContextoJson*, bool) const
{
    using namespace utils::json;
    TJson j = TJson::object();
    membroTexto(j, "Caption", Caption);
    j["MultiplaEscolha"] = MultiplaEscolha;
    j["ChaveTipoString"] = ChaveTipoString;
    membroTexto(j, "SeparadorCampos", SeparadorCampos);
    membroTexto(j, "SeparadorRegistros", SeparadorRegistros);
    j["Indice"] = Indice;
    membroTexto(j, "CampoChave", CampoChave);
    membroTexto(j, "CampoDescricao", CampoDescricao);
    membroTexto(j, "Selecionados", Selecionados);
    membroDataSet(j, "ListaSelecao", ListaSelecao);
    membroDataSet(j, "ListaColunas", ListaColunas);
    return j;
}

// ---- TSelRegistro -------------------------------------------------------------------

TSelRegistro::TSelRegistro(QObject* AOwner) : QObject(AOwner), Columns_(this) {}

TSelRegistro::~TSelRegistro() = default;

// criaEstruturaSelecao names the result fields with the same accent removal, so "Código" is stored
// as "Codigo" and finds its field. The description and sort setters depend on this too.
void TSelRegistro::SetCampoChave(const QString& value) { FCampoChave = RetiraAcentos(value); }
void TSelRegistro::SetCampoDescricao(const QString& value) { FCampoDescricao = RetiraAcentos(value); }
void TSelRegistro::SetCamposOrdenacao(const QString& value) { FCamposOrdenacao = RetiraAcentos(value); }

QStringList TSelRegistro::SeparaLista(const QString& texto)
{
    // Empty parts are kept: "A;;B" gives three entries, the second of them empty.
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    return t.split(QLatin1Char(';'));
}

// Works on the joined text in steps. With quoting on, separators ";" and ",", and keys "1<|>A" and
// "2<|>B", it goes from 1<|>A,2<|>B to 1;A,2;B, then 1;A','2;B, and the outer quotes make it
// '1;A','2;B'.
QString TSelRegistro::MontaSelecionados(const QStringList& chaves) const
{
    if (chaves.isEmpty())
        return {};
    QStringList registros;
    registros.reserve(chaves.size());
    for (QString chave : chaves) {
        // A quote inside a quoted key is doubled, so the text can go into an SQL list.
        if (ChaveTipoString)
            chave.replace(kAspa, QStringLiteral("''"));
        registros << chave;
    }
    QString texto = registros.join(SeparadorRegistros);
    texto.replace(kSeparadorChave, SeparadorCampos);
    if (ChaveTipoString) {
        // Replacing an empty text would insert the quotes around every character, so an empty
        // record separator skips this step.
        if (!SeparadorRegistros.isEmpty())
            texto.replace(SeparadorRegistros, kAspa + SeparadorRegistros + kAspa);
        texto = kAspa + texto + kAspa;
    }
    return texto;
}

// Undoes MontaSelecionados: '1;A','2;B' becomes "1<|>A" and "2<|>B". Execute uses the list to tick
// rows and to find the opening row.
QStringList TSelRegistro::DesmontaSelecionados(const QString& selecionados) const
{
    const QString texto = selecionados.trimmed();
    QStringList chaves;
    if (texto.isEmpty())
        return chaves;
    auto comoChave = [this](QString registro) {
        if (!SeparadorCampos.isEmpty())
            registro.replace(SeparadorCampos, kSeparadorChave);
        return registro;
    };
    // With no record separator the whole text is a single record.
    if (SeparadorRegistros.isEmpty()) {
        QString unico = texto;
        if (ChaveTipoString && unico.startsWith(kAspa)) {
            int pos = 0;
            unico = leRegistroCitado(unico, pos);
        } else {
            unico.remove(kAspa);
        }
        return {comoChave(unico)};
    }
    int pos = 0;
    // `pos` may equal the size, so a text ending in a separator yields a last empty record: "1,"
    // gives "1" and "".
    while (pos <= texto.size()) {
        QString registro;
        if (ChaveTipoString && pos < texto.size() && texto[pos] == kAspa) {
            // The quoted record is read to its closing quote before the separator is looked for,
            // so a separator inside the quotes stays part of the value.
            registro = leRegistroCitado(texto, pos);
            // Anything up to the separator is not part of a well-formed record.
            const int sep = texto.indexOf(SeparadorRegistros, pos);
            chaves << comoChave(registro);
            if (sep < 0)
                break;
            pos = sep + SeparadorRegistros.size();
            continue;
        }
        const int sep = texto.indexOf(SeparadorRegistros, pos);
        if (sep < 0) {
            registro = texto.mid(pos);
            registro.remove(kAspa);
            chaves << comoChave(registro);
            break;
        }
        registro = texto.mid(pos, sep - pos);
        if (ChaveTipoString)
            registro.remove(kAspa);
        chaves << comoChave(registro);
        pos = sep + SeparadorRegistros.size();
    }
    return chaves;
}

void TSelRegistro::copiaConfiguracaoGlobal()
{
    // The four settings change together. With no global technology the remote handles are cleared
    // and BancoDados is emptied, which lets Execute take the database kind from the connection's
    // driver name.
    if (!TecnologiaGlobal.isEmpty()) {
        Tecnologia = TecnologiaGlobal;
        RemoteServer = RemoteServerGlobal;
        BancoDados = BancoDadosGlobal;
        fConexaoSC = ConexaoSCGlobal;
    } else {
        Tecnologia = QLatin1String(kSelClienteServidor);
        BancoDados.clear();
        RemoteServer = nullptr;
        fConexaoSC = nullptr;
    }
}

bool TSelRegistro::temPermissao()
{
    // Usuario and FuncaoPermissao are both int, so their digits go into the statement without
    // quoting.
    const QString sql = QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = ") +
                        QString::number(Usuario) + QStringLiteral(" and    FUNCAO =  ") +
                        QString::number(FuncaoPermissao);
    if (Tecnologia == QLatin1String(kSelDataSnap)) {
        if (!fConexaoSC)
            throw Exception(QStringLiteral("Conexão com o servidor de aplicação não informada."));
        // The answer is the user's code when the row exists and 0 when it does not.
        return fConexaoSC->ExecutaSQLInteger(sql) > 0;
    }
    TSQLDataSet sdsPermissao(QStringLiteral("sdsPermissao"));
    sdsPermissao.SetSQLConnection(Connection);
    sdsPermissao.NoMetadata = true;
    sdsPermissao.CommandText = sql;
    sdsPermissao.Open();
    // On this road the row's existence is the answer; its value is not read.
    const bool achou = !sdsPermissao.IsEmpty();
    sdsPermissao.Close();
    return achou;
}

void TSelRegistro::mostraPermissaoNegada()
{
    // Pads the function number to four digits, so function 37 is shown as [0037].
    const QString funcao = FormatFloat(QStringLiteral("0000"), FuncaoPermissao);
    const QString texto =
        Idioma == 2 ? QStringLiteral("Usuario no tiene permiso en la Función [") + funcao +
                          QStringLiteral("]\nnecesaria para la modificación de este campo.")
                    : QStringLiteral("Usuário não possui permissão na Função [") + funcao +
                          QStringLiteral("]\nnecessária para alteração deste campo.");
    ui::messageDialog(texto, mtError, {mbOK});
}

TClientDataSet& TSelRegistro::abreConsulta()
{
    try {
        // EAbort is let through with its own type and has to be caught ahead of the general
        // handler, which would replace it with a new Exception carrying a refusal message.
        return abreConsultaDaTecnologia();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        throw Exception(data::queryRefusalMessage(e.Message));
    }
}

TClientDataSet& TSelRegistro::abreConsultaDaTecnologia()
{
    if (Tecnologia == QLatin1String(kSelDataSnap)) {
        if (!RemoteServer)
            throw Exception(QStringLiteral("Conexão com o servidor de aplicação não informada."));
        sdsAux.reset();
        // The old dataset is replaced before its provider, so it is gone by the time the provider
        // it points at is freed.
        cdsSelRegistro = std::make_unique<TClientDataSet>(QStringLiteral("cdsSelRegistro"));
        dspSelRegistro_ = std::make_unique<TRemoteProvider>(*RemoteServer, QLatin1String(kProvedorSelRegistro));
        cdsSelRegistro->Provider = dspSelRegistro_.get();
        cdsSelRegistro->ProviderName = QLatin1String(kProvedorSelRegistro);
        cdsSelRegistro->Close();
        cdsSelRegistro->CommandText = CommandText;
        cdsSelRegistro->Open();
        fonte_ = cdsSelRegistro.get();
    } else {
        cdsSelRegistro.reset();
        dspSelRegistro_.reset();
        sdsAux = std::make_unique<TSQLDataSet>(QStringLiteral("sdsAux"));
        sdsAux->SetSQLConnection(Connection);
        sdsAux->NoMetadata = true;
        sdsAux->Close();
        sdsAux->CommandText = CommandText;
        sdsAux->Open();
        fonte_ = sdsAux.get();
    }
    return *fonte_;
}

std::unique_ptr<TPropriedadesSelResgistro> TSelRegistro::BuscaRegistro()
{
    copiaConfiguracaoGlobal();
    TClientDataSet& fonte = abreConsulta();
    auto p = std::make_unique<TPropriedadesSelResgistro>();
    p->Caption = Caption;
    p->MultiplaEscolha = MultiplaEscolha;
    p->ChaveTipoString = ChaveTipoString;
    p->SeparadorCampos = SeparadorCampos;
    p->SeparadorRegistros = SeparadorRegistros;
    p->Indice = Indice;
    p->CampoChave = FCampoChave;
    p->CampoDescricao = FCampoDescricao;
    p->Selecionados = Selecionados;
    // The picker keeps ownership: the pointer holds only while the picker lives and until its next
    // query replaces the dataset.
    p->ListaSelecao = &fonte;
    return p;
}

void TSelRegistro::validaValorAtual(TClientDataSet& resultado, const QString& primeiraChave)
{
    TField* campo = primeiraChave.isEmpty() ? nullptr : &resultado.FieldByName(primeiraChave);
    bool achou = false;
    // The cursor advances only on a mismatch, so after a hit it still stands on the row whose
    // description is read below.
    if (campo)
        for (resultado.First(); !resultado.Eof() && !achou; ) {
            achou = campo->AsString() == Selecionados;
            if (!achou)
                resultado.Next();
        }
    // An unknown value empties both texts while Execute still answers true, so callers tell the
    // outcome from Selecionados.
    if (!achou) {
        Selecionados.clear();
        DescSelecionados.clear();
        return;
    }
    Selecionados = campo->AsString();
    if (!FCampoDescricao.isEmpty())
        DescSelecionados = resultado.FieldByName(FCampoDescricao).AsString();
}

bool TSelRegistro::Execute(bool pRealizarPesquisa)
{
    // Comes first because temPermissao picks its road from Tecnologia and fConexaoSC.
    copiaConfiguracaoGlobal();
    if (FuncaoPermissao != 0 && Usuario != 0 && !temPermissao()) {
        mostraPermissaoNegada();
        return false;
    }

    auto form = std::make_unique<TfrmFindRegistro>();
    form->ensureInitialized();
    // The form's run ends with FinalizaSelecao whatever happens on the way.
    struct Finaliza {
        // Declared after the form, so it is destroyed before it and the reference is still valid
        // on every return or exception.
        TfrmFindRegistro& f;
        ~Finaliza() { f.FinalizaSelecao(); }
    } finaliza{*form};
    form->setWindowTitle(Caption);
    form->resize(Largura, form->height());
    form->SelecaoMultipla = MultiplaEscolha;
    form->Tecnologia = Tecnologia;
    form->BancoDados = BancoDados;

    const components::ColunasSelecao colunas = components::colunasSelecao(Columns_);
    const QStringList chaves = SeparaLista(FCampoChave);

    form->sdsBuscaInativo->SetSQLConnection(Connection);
    if (Tecnologia == QLatin1String(kSelDataSnap))
        form->RemoteServer = RemoteServer;

    try {
        // The assignment happens only once the call has returned, so an exception leaves the
        // statement as it was.
        CommandText = form->VerificaColunaInativo(CommandText);
    } catch (const Exception&) {
        // The lookup runs unfiltered when the filter cannot be worked out.
    }

    if (BancoDados.isEmpty() && Connection)
        BancoDados = Connection->DriverName;
    if (BancoDados == QLatin1String("MSSQL") || BancoDados == QLatin1String("DevartSQLServer"))
        CommandText = TraduzSQLSelRegistro(CommandText, QStringLiteral("SQLSERVER"), 1, false).trimmed();

    // Without a new search, a dataset that is still open is used as it stands, a closed one is
    // reopened, and the query is run afresh if there has been none.
    if (pRealizarPesquisa || !fonte_)
        abreConsulta();
    else if (!fonte_->Active())
        fonte_->Open();
    TClientDataSet& fonte = *fonte_;

    // The result fields are created here from the source's fields, so the source must be open by
    // now and the rows can be copied only afterwards.
    components::criaEstruturaSelecao(*form, fonte, colunas);
    TClientDataSet& resultado = *form->cdsConsRegistro;
    QStringList preMarcados = DesmontaSelecionados(Selecionados);
    std::sort(preMarcados.begin(), preMarcados.end(), menorSemCaixa);
    copiaLinhas(fonte, resultado, chaves, Indice, preMarcados);

    // The choice is read in the order of the sort columns, else of the key.
    // The rows are shown in that order too, unless the statement orders them
    // itself and no sort columns are set: then they keep the statement's order.
    const QString ordem = FCamposOrdenacao.trimmed();
    // Only the first sort column is tested: for "Nome;Cidade" the result must have a field "Nome",
    // otherwise the key columns give the order.
    const bool temOrdenacao = !ordem.isEmpty() && resultado.FindField(ordem.section(QLatin1Char(';'), 0, 0));
    const QString indiceEscolha = temOrdenacao ? FCamposOrdenacao : FCampoChave;
    // An empty index leaves the rows in the order they were appended, which is the order the query
    // returned them.
    resultado.SetIndexFieldNames(!temOrdenacao && ordenaPorSi(CommandText) ? QString() : indiceEscolha);
    resultado.First();

    TField* campoSel = resultado.FindField(QStringLiteral("Sel"));
    const LeitorChave leitor(resultado, chaves, Indice + (campoSel ? 1 : 0));

    // Ends the run only for a single choice with at least one row; otherwise it goes on to the
    // dialog.
    if (SoPesquisa && !MultiplaEscolha && !resultado.IsEmpty()) {
        validaValorAtual(resultado, chaves.value(0));
        return true;
    }
    // A single choice opens on the current value, so Enter keeps it; a
    // multiple choice on the first row it comes with ticked, so the rows
    // it keeps on OK are in sight, not ticked out of view further down.
    if (!preMarcados.isEmpty()) {
        const auto inicial = [&] {
            if (MultiplaEscolha)
                return campoSel && campoSel->AsBoolean();
            return leitor.chave().compare(preMarcados.first(), Qt::CaseInsensitive) == 0;
        };
        for (resultado.First(); !resultado.Eof(); resultado.Next())
            if (inicial())
                break;
        // No row matched, so the form opens on the first one.
        if (resultado.Eof())
            resultado.First();
        form->setProperty(components::kRegistroInicial, resultado.RecNo());
    }

    // Leaving without OK keeps Selecionados, DescSelecionados and ListaSelecionados as they were
    // before the run.
    if (form->ShowModal() != mrOk)
        return false;

    QStringList escolhidas;
    QString descricao;
    if (MultiplaEscolha) {
        // Settles an edit still pending on the current row, so the last tick made is counted.
        resultado.CheckBrowseMode();
        // The rows may have been shown in the statement's own order; this index makes the keys
        // come out in sort-column or key order.
        resultado.SetIndexFieldNames(indiceEscolha);
        const bool todas = FuncaoPermissao == kFuncaoTodosSemMarca;
        for (resultado.First(); !resultado.Eof(); resultado.Next())
            if (campoSel && campoSel->AsBoolean())
                escolhidas << leitor.chave();
        if (escolhidas.isEmpty() && todas)
            for (resultado.First(); !resultado.Eof(); resultado.Next())
                escolhidas << leitor.chave();
    } else if (components::haRegistroVisivel(*form->cxgrdbtblvwConsulta->gridWidget(), resultado)) {
        // The current row, always one shown; with none shown nothing is chosen.
        escolhidas << leitor.chave();
        if (!FCampoDescricao.isEmpty())
            descricao = resultado.FieldByName(FCampoDescricao).AsString();
    }
    DescSelecionados = descricao;
    // An empty choice gives an empty text, and the run still answers true.
    Selecionados = MontaSelecionados(escolhidas);
    ListaSelecionados = escolhidas;
    return true;
}

// ---- Result structure ------------------------------------------------------------

components::ColunasSelecao components::leColunasSelecao(const QString& texto)
{
    ColunasSelecao out;
    for (const QString& peca : TSelRegistro::SeparaLista(texto)) {
        // "Valor|10|0.00" gives title Valor, width 10 and mask 0.00; "Nome" alone gives an empty
        // width and mask. Each item adds one entry to all three lists, so they stay the same
        // length and can share an index.
        const int primeira = peca.indexOf(QLatin1Char('|'));
        const int segunda = primeira < 0 ? -1 : peca.indexOf(QLatin1Char('|'), primeira + 1);
        out.titulos << (primeira < 0 ? peca : peca.left(primeira));
        if (primeira < 0)
            out.larguras << QString();
        else if (segunda < 0)
            out.larguras << peca.mid(primeira + 1);
        else
            out.larguras << peca.mid(primeira + 1, segunda - primeira - 1);
        out.mascaras << (segunda < 0 ? QString() : peca.mid(segunda + 1));
    }
    return out;
}

void components::criaEstruturaSelecao(TfrmFindRegistro& form, const TClientDataSet& fonte, ColunasSelecao colunas)
{
    for (int i = 0; i < fonte.FieldCount(); ++i) {
        // Only declared columns get a grid column. Further fields are appended to the by-value
        // lists with their label, width 0 and no mask, so the loops below can index the lists for
        // every query field.
        if (i < colunas.titulos.size()) {
            form.CriaCamposGrid(colunas.titulos[i], i);
            continue;
        }
        colunas.titulos << fonte.Fields(i).DisplayLabel();
        colunas.larguras << QStringLiteral("0");
        colunas.mascaras << QString();
    }
    QStringList nomes;
    for (int i = 0; i < fonte.FieldCount(); ++i) {
        const TField& campo = fonte.Fields(i);
        const int tamanho = campo.DataType() == ftString || campo.DataType() == ftWideString ? campo.Size : 0;
        nomes << RetiraAcentos(colunas.titulos[i]);
        // A mask overrides the query's type with ftFloat, the case copiaValor converts for; the
        // size is passed on only for the two string types and is 0 otherwise.
        form.CriaCampos(nomes.last(), colunas.mascaras[i].isEmpty() ? campo.DataType() : ftFloat, tamanho);
    }
    // The fields declared above become real here, so the FieldByName calls below must come after
    // it.
    form.CriaDataSet();
    for (int i = 0; i < nomes.size(); ++i) {
        TField& campo = form.cdsConsRegistro->FieldByName(nomes[i]);
        // An empty or non-numeric width reads as 0 and, like "0", leaves the field's default
        // width.
        if (colunas.larguras[i].toInt() > 0)
            campo.SetDisplayWidth(colunas.larguras[i].toInt());
        if (!colunas.mascaras[i].isEmpty())
            campo.DisplayFormat = colunas.mascaras[i];
    }
}
