// The reconcile dialog's "Corrigir" on the maintenance screens: a corrected
// record passes the checks the screen's save runs (the permission's user and
// scheme type required), refused in the screen's words with nothing sent; a
// corrected code of a key edit is taken or refused as that key edit takes or
// refuses it, and a corrected day as its date edit takes or refuses it.
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

#include "client/commissions/MntFerias.h"
#include "client/commissions/MntFormulaComissao.h"
#include "client/commissions/MntMovimento.h"
#include "client/commissions/MntPeriodo.h"
#include "client/commissions/MntPermissoes.h"
#include "client/components/EditSelRegistro.h"
#include "platform/data/DateTime.h"
#include "platform/ui/StdControls.h"
#include "client/utils/uFormularios.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/Forms.h"
#include "tests/client/commissions/ConciliacaoNaTela.h"
#include "tests/client/commissions/TelaComissaoFixture.h"
#include "tests/support/DatasRecusadas.h"

namespace {

// One key edit of a screen open on a record a colleague changed meanwhile:
// the screen's dataset, navigator and key edit, the change this user saves
// over the colleague's, and the stored row it lands in.
struct RegistroDoColega {
    std::unique_ptr<QWidget> tela;
    TClientDataSet* ds = nullptr;
    TDBNavigator* navegador = nullptr;
    TDBEditSelRegistro* chave = nullptr;
    // This user's change of the field the colleague changed.
    std::function<void()> muda;
    // The stored row with `codigo` in the key's field: a where clause.
    std::function<QString(const QString& codigo)> linha;
    // What this user's change leaves stored, as a condition on that row.
    QString mudado;
    QString tabela;
};

class CorrecaoConferida : public comissao::TelaComissao {
protected:
    // Another session changes the stored row meanwhile.
    void colegaExecuta(const QString& sql)
    {
        TAplicacao aplColega;
        TdmConexao colega{&aplColega};
        teste::ConectaDireto(aplColega, colega, servidor->port());
        EXPECT_TRUE(colega.ExecutaDML(sql)) << sql.toStdString();
    }

    // The records the set-ups below add, gone.
    void apagaOsRegistros()
    {
        colegaExecuta(QStringLiteral("delete from MCC_FERIAS where DTA_FERIAS_INI = %1")
                          .arg(QString::number(EncodeDate(2031, 6, 2), 'f', 0)));
        colegaExecuta(QStringLiteral("delete from MCC_COMISSAO where COD_COMISSAO = 9001"));
        colegaExecuta(QStringLiteral("delete from MCC_MOVIMENTO_EXTRA where NRO_OPERACAO = 99001"));
    }

    // The permissions screen on its first record, whose permission type a
    // colleague has just set to "001": saving it asks for reconciliation.
    // `onde` finds its stored row.
    std::unique_ptr<TfrmMntPermissoes> abreMudadaPorColega(QString& onde)
    {
        auto tela = mostraTela<TfrmMntPermissoes>();
        const TClientDataSet& ds = dm.cdsPermissoes;
        EXPECT_FALSE(ds.IsEmpty());
        onde = QStringLiteral(" where USUARIO = %1 and TIPO_FORMULA = %2")
                   .arg(ds.FieldByName(QStringLiteral("USUARIO")).AsInteger())
                   .arg(ds.FieldByName(QStringLiteral("TIPO_FORMULA")).AsInteger());
        colegaExecuta(QStringLiteral("update MCC_PERMISSAO set TIPO_PERMISSAO = '001'") + onde);
        return tela;
    }

    RegistroDoColega permissao(bool doUsuario)
    {
        QString onde;
        RegistroDoColega r;
        auto tela = abreMudadaPorColega(onde);
        TfrmMntPermissoes* t = tela.get();
        const QString usuario = dm.cdsPermissoes.FieldByName(QStringLiteral("USUARIO")).AsString();
        const QString tipo = dm.cdsPermissoes.FieldByName(QStringLiteral("TIPO_FORMULA")).AsString();
        r.ds = &dm.cdsPermissoes;
        r.navegador = t->navCadastro;
        r.chave = doUsuario ? t->edtUsuario : t->edtTipoFormula;
        // A state other than the one read, so that this user's save changes it.
        const QString estado = dm.cdsPermissoes.FieldByName(QStringLiteral("TIPO_PERMISSAO")).AsString() == u"100"
                                   ? QStringLiteral("010")
                                   : QStringLiteral("100");
        r.muda = [t, estado] { t->clxPermissao->setStates(estado); };
        r.linha = [doUsuario, usuario, tipo](const QString& codigo) {
            return QStringLiteral(" where USUARIO = %1 and TIPO_FORMULA = %2")
                .arg(doUsuario ? codigo : usuario, doUsuario ? tipo : codigo);
        };
        r.mudado = QStringLiteral("TIPO_PERMISSAO = '%1'").arg(estado);
        r.tabela = QStringLiteral("MCC_PERMISSAO");
        r.tela = std::move(tela);
        return r;
    }

    // A salesperson's absence of June 2031, opened from the list.
    RegistroDoColega ferias()
    {
        const int vendedor = Conta(QStringLiteral("select min(USUARIO) from FAT_VENDEDOR where EMPRESA = 1 and REVENDA = 1"));
        const QString inicio = QString::number(EncodeDate(2031, 6, 2), 'f', 0);
        colegaExecuta(QStringLiteral("insert into MCC_FERIAS (USUARIO, DTA_FERIAS_INI, DTA_FERIAS_FIM) values (%1, %2, %2 + 4)")
                          .arg(vendedor)
                          .arg(inicio));
        auto tela = mostraTela<TfrmMntFerias>();
        TfrmMntFerias* t = tela.get();
        t->edtVendedorCon->setText(QString::number(vendedor));
        QTest::mouseClick(t->btnProcurar, Qt::LeftButton);
        EXPECT_TRUE(dm.cdsFerias.Locate(QStringLiteral("DTA_FERIAS_INI"), EncodeDate(2031, 6, 2)));
        t->grdResultadoDblClick();
        EXPECT_EQ(dm.cdsFerias.FieldByName(QStringLiteral("USUARIO")).AsInteger(), vendedor);
        colegaExecuta(QStringLiteral("update MCC_FERIAS set DTA_FERIAS_FIM = %1 + 6 where USUARIO = %2 and DTA_FERIAS_INI = %1")
                          .arg(inicio)
                          .arg(vendedor));
        RegistroDoColega r;
        r.ds = &dm.cdsFerias;
        r.navegador = t->navManutencao;
        r.chave = t->edtVendedor;
        r.muda = [this] { dm.cdsFerias.FieldByName(QStringLiteral("DTA_FERIAS_FIM")).SetAsDateTime(EncodeDate(2031, 6, 9)); };
        r.linha = [inicio](const QString& codigo) {
            return QStringLiteral(" where USUARIO = %1 and DTA_FERIAS_INI = %2").arg(codigo, inicio);
        };
        r.mudado = QStringLiteral("DTA_FERIAS_FIM = %1").arg(QString::number(EncodeDate(2031, 6, 9), 'f', 0));
        r.tabela = QStringLiteral("MCC_FERIAS");
        r.tela = std::move(tela);
        return r;
    }

    // The period that ends last, its last day a day later than stored (the
    // colleague's, five days later).
    RegistroDoColega periodo()
    {
        auto tela = mostraTela<TfrmMntPeriodo>();
        TfrmMntPeriodo* t = tela.get();
        const int codigo =
            Conta(QStringLiteral("select COD_PERIODO from MCC_PERIODO where DTA_FIM = (select max(DTA_FIM) from MCC_PERIODO)"));
        EXPECT_TRUE(dm.cdsPeriodo.Locate(QStringLiteral("COD_PERIODO"), codigo));
        const TDateTime fim = dm.cdsPeriodo.FieldByName(QStringLiteral("DTA_FIM")).AsDateTime();
        colegaExecuta(QStringLiteral("update MCC_PERIODO set DTA_FIM = DTA_FIM + 5 where COD_PERIODO = %1").arg(codigo));
        RegistroDoColega r;
        r.ds = &dm.cdsPeriodo;
        r.navegador = t->navCadastro;
        r.muda = [this, fim] { dm.cdsPeriodo.FieldByName(QStringLiteral("DTA_FIM")).SetAsDateTime(fim + 1); };
        r.linha = [](const QString& codigo) { return QStringLiteral(" where COD_PERIODO = %1").arg(codigo); };
        r.mudado = QStringLiteral("DTA_FIM = %1").arg(QString::number(fim + 1, 'f', 0));
        r.tabela = QStringLiteral("MCC_PERIODO");
        r.tela = std::move(tela);
        return r;
    }

    // Scheme 9001 of dealership 1.1, found by its code.
    RegistroDoColega formula(bool daEmpresa)
    {
        colegaExecuta(QStringLiteral("insert into MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, "
                                     "PERMISSAO, CALC_DSR, DSR_EMBUTIDO) values (1, 1, 9001, 'CORRIGIDA', '1', 'N', 'N', 'N')"));
        auto tela = mostraTela<TfrmMntFormulaComissao>();
        TfrmMntFormulaComissao* t = tela.get();
        t->btnLimparClick();
        t->edtFormulaCon->setText(QStringLiteral("1.1.9001"));
        QTest::mouseClick(t->btnProcurar, Qt::LeftButton);
        EXPECT_EQ(t->pgePrincipal->currentWidget(), t->tabManutencao);
        colegaExecuta(QStringLiteral("update MCC_COMISSAO set DES_COMISSAO = 'DO COLEGA' where COD_COMISSAO = 9001"));
        RegistroDoColega r;
        r.ds = &dm.cdsComissao;
        r.navegador = t->navManutencao;
        r.chave = daEmpresa ? t->edtEmpresa : t->edtRevenda;
        r.muda = [this] { dm.cdsComissao.FieldByName(QStringLiteral("DES_COMISSAO")).SetAsString(QStringLiteral("NOSSA")); };
        r.linha = [daEmpresa](const QString& codigo) {
            return QStringLiteral(" where EMPRESA = %1 and REVENDA = %2 and COD_COMISSAO = 9001")
                .arg(daEmpresa ? codigo : QStringLiteral("1"), daEmpresa ? QStringLiteral("1") : codigo);
        };
        r.mudado = QStringLiteral("DES_COMISSAO = 'NOSSA'");
        r.tabela = QStringLiteral("MCC_COMISSAO");
        r.tela = std::move(tela);
        return r;
    }

    // Extra movement 99001 of a salesperson of dealership 1.1, found by its
    // period; `campo` is its key field.
    RegistroDoColega movimento(const QString& campo)
    {
        colegaExecuta(QStringLiteral("insert into MCC_MOVIMENTO_EXTRA (NRO_OPERACAO, EMPRESA, REVENDA, USUARIO, COD_PERIODO, "
                                     "TIPO_OPERACAO, DESCRICAO, VAL_COMISSAO) values (99001, 1, 1, (select min(USUARIO) from "
                                     "GER_USUARIO where ATIVO = 'S'), 202502, 'BON', 'EXTRA', 10)"));
        auto tela = mostraTela<TfrmMntMovimento>();
        TfrmMntMovimento* t = tela.get();
        t->edtPeriodoCon->setText(QStringLiteral("202502"));
        t->rgMovVendedor->setItemIndex(3);
        t->btnProcurarClick();
        EXPECT_TRUE(dm.cdsAplicacao.Locate(QStringLiteral("NRO_OPERACAO"), 99001));
        t->grdResultadoDblClick();
        EXPECT_EQ(dm.cdsMovimento.FieldByName(QStringLiteral("NRO_OPERACAO")).AsInteger(), 99001);
        colegaExecuta(QStringLiteral("update MCC_MOVIMENTO_EXTRA set DESCRICAO = 'DO COLEGA' where NRO_OPERACAO = 99001"));
        RegistroDoColega r;
        r.ds = &dm.cdsMovimento;
        r.navegador = t->navManutencao;
        r.chave = campo == u"EMPRESA"   ? t->edtEmpresaVen
                  : campo == u"REVENDA" ? t->edtRevendaVen
                                        : t->edtUsuarioVen;
        r.muda = [this] { dm.cdsMovimento.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("NOSSA")); };
        r.linha = [campo](const QString& codigo) {
            return QStringLiteral(" where NRO_OPERACAO = 99001 and %1 = %2").arg(campo, codigo);
        };
        r.mudado = QStringLiteral("DESCRICAO = 'NOSSA'");
        r.tabela = QStringLiteral("MCC_MOVIMENTO_EXTRA");
        r.tela = std::move(tela);
        return r;
    }
};

TEST_F(CorrecaoConferida, APermissionCorrectedWithoutItsUserIsRefusedAsItsSaveRefusesIt)
{
    QString onde;
    std::unique_ptr<TfrmMntPermissoes> tela = abreMudadaPorColega(onde);
    TClientDataSet& ds = dm.cdsPermissoes;

    QTest::mouseClick(tela->navCadastro->Button(nbEdit), Qt::LeftButton);
    tela->clxPermissao->setStates(QStringLiteral("100"));
    const QString recusa = QStringLiteral("Campo requerido não informado. [Usuário]");
    dialogos.expectMessage(recusa, mrOk);
    {
        comissao::ConciliacaoNaTela conciliacao(dialogos);
        conciliacao.acao = QStringLiteral("Corrigir");
        conciliacao.correcoes = {{QStringLiteral("Usuário"), QStringLiteral(" ")}};
        // The user's code as it was: no correction, the record sent as typed.
        conciliacao.depoisDaRecusa = {
            {QStringLiteral("Usuário"), ds.FieldByName(QStringLiteral("USUARIO")).AsString()}};
        QTest::mouseClick(tela->navCadastro->Button(nbPost), Qt::LeftButton);
        EXPECT_EQ(conciliacao.falha, QString());
        EXPECT_EQ(conciliacao.vistos.size(), 1);
    }
    EXPECT_EQ(dialogos.pending(), 0);
    ASSERT_FALSE(dialogos.asked().isEmpty());
    EXPECT_EQ(dialogos.asked().last().text, recusa);
    EXPECT_EQ(Texto(QStringLiteral("select TIPO_PERMISSAO from MCC_PERMISSAO") + onde), QStringLiteral("100"));
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from MCC_PERMISSAO where USUARIO is null")), 0);
    EXPECT_EQ(ds.State(), dsBrowse);
}

// The codes of every key edit given to "Corrigir" as they are given to the
// edits themselves: another code of the edit's list is taken whole and
// stored; a code no list holds and each text that is no code are refused in
// one box, in the key edit's sentence, nothing sent; the code as it was then
// saves.
TEST_F(CorrecaoConferida, AKeyCorrectedToNoCodeIsRefusedAsItsKeyEditRefusesIt)
{
    const struct {
        const char* nome;
        QString rotulo;  // as the dialog names the field
        QString campo;
        std::function<RegistroDoColega()> abre;
    } chaves[] = {
        {"Permissões, Usuário", QStringLiteral("Usuário"), QStringLiteral("USUARIO"),
         [this] { return permissao(true); }},
        {"Permissões, Tipo Fórmula", QStringLiteral("Tipo Fórmula"), QStringLiteral("TIPO_FORMULA"),
         [this] { return permissao(false); }},
        {"Férias, Usuário", QStringLiteral("Usuário"), QStringLiteral("USUARIO"),
         [this] { return ferias(); }},
        {"Fórmulas, Empresa", QStringLiteral("Empresa"), QStringLiteral("EMPRESA"),
         [this] { return formula(true); }},
        {"Fórmulas, Revenda", QStringLiteral("Revenda"), QStringLiteral("REVENDA"),
         [this] { return formula(false); }},
        {"Extras, Empresa", QStringLiteral("Empresa"), QStringLiteral("EMPRESA"),
         [this] { return movimento(QStringLiteral("EMPRESA")); }},
        {"Extras, Revenda", QStringLiteral("Revenda"), QStringLiteral("REVENDA"),
         [this] { return movimento(QStringLiteral("REVENDA")); }},
        {"Extras, Vendedor", QStringLiteral("Vendedor"), QStringLiteral("USUARIO"),
         [this] { return movimento(QStringLiteral("USUARIO")); }},
    };
    const QString so = QStringLiteral("o campo aceita só números.");
    const struct {
        const char* nome;
        const char* texto;  // null: another code of the key edit's list
        QString recusa;
        TMsgDlgType tipo;  // the kind of box leaving the key edit tells it in
    } casos[] = {
        {"a code of the list", nullptr, QString(), mtWarning},
        {"a code of no list", "99999", QStringLiteral("Registro não encontrado!"), mtError},
        {"letters", "12abc", QStringLiteral("Valor não aceito: 12abc. O caractere \"a\" não é aceito: ") + so, mtWarning},
        {"a minus", "-5", QStringLiteral("Valor não aceito: -5. O sinal \"-\" não é aceito: ") + so, mtWarning},
        {"a decimal comma", "1,5",
         QStringLiteral("Valor não aceito: 1,5. O campo não aceita casas decimais: a \",\" não é aceita."), mtWarning},
        {"beyond the key's type", "2147483648",
         QStringLiteral("Valor não aceito: 2147483648. O campo aceita números até 2147483647."), mtWarning},
    };
    for (const auto& k : chaves)
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(k.nome) + ", " + c.nome);
            RegistroDoColega r = k.abre();
            ASSERT_TRUE(r.tela && r.chave);
            ASSERT_NE(r.ds->State(), dsInactive);
            const QString original = r.ds->FieldByName(k.campo).AsString();
            ASSERT_FALSE(original.isEmpty());
            QString texto = QString::fromLatin1(c.texto);
            if (!c.texto) {
                if (r.chave->OnBeforeFind)
                    r.chave->OnBeforeFind(r.chave);
                const QString codigo = QStringLiteral("L.") + r.chave->FieldIndex();
                texto = Texto(QStringLiteral("select min(%1) from (%2) L where %1 <> %3 and not exists (select 1 from %4%5)")
                                  .arg(codigo, r.chave->CommandText(), original, r.tabela, r.linha(codigo)));
                ASSERT_FALSE(texto.isEmpty()) << "no other code in the list";
            }
            QTest::mouseClick(r.navegador->Button(nbEdit), Qt::LeftButton);
            ASSERT_EQ(r.ds->State(), dsEdit);
            r.muda();
            const qsizetype perguntas = dialogos.asked().size();
            if (!c.recusa.isEmpty())
                dialogos.expectMessage(c.recusa, mrOk);
            {
                comissao::ConciliacaoNaTela conciliacao(dialogos);
                conciliacao.acao = QStringLiteral("Corrigir");
                conciliacao.correcoes = {{k.rotulo, texto}};
                if (!c.recusa.isEmpty())
                    conciliacao.depoisDaRecusa = {{k.rotulo, original}};
                QTest::mouseClick(r.navegador->Button(nbPost), Qt::LeftButton);
                EXPECT_EQ(conciliacao.falha.toStdString(), "") << QStringList(conciliacao.valores.keys()).join(u',').toStdString();
                EXPECT_EQ(conciliacao.vistos.size(), 1);
            }
            EXPECT_EQ(dialogos.pending(), 0);
            EXPECT_EQ(dialogos.asked().size(), perguntas + (c.recusa.isEmpty() ? 0 : 1));
            if (!c.recusa.isEmpty() && dialogos.asked().size() > perguntas) {
                EXPECT_EQ(dialogos.asked().last().type, c.tipo);
            }
            const QString guardado = c.recusa.isEmpty() ? texto : original;
            EXPECT_EQ(Conta(QStringLiteral("select count(*) from %1%2 and %3").arg(r.tabela, r.linha(guardado), r.mudado)), 1)
                << "stored with " << guardado.toStdString();
            EXPECT_EQ(r.ds->State(), dsBrowse);
            EXPECT_EQ(r.ds->FieldByName(k.campo).AsString(), guardado);
            r.tela.reset();
            liberaFechadas();
            apagaOsRegistros();
        }
}

// The days of an absence and of a period given to "Corrigir" as texts that
// are no date: each refused in one box, in the words their date edits say it
// in; the day as it was then saves.
TEST_F(CorrecaoConferida, ADayCorrectedToNoDateIsRefusedAsItsDateEditRefusesIt)
{
    const struct {
        const char* nome;
        QString rotulo;  // as the dialog names the field
        QString campo;
        QString linha;  // the field that finds the stored row
        std::function<RegistroDoColega()> abre;
    } dias[] = {
        {"absence start", QStringLiteral("Início"), QStringLiteral("DTA_FERIAS_INI"), QStringLiteral("USUARIO"),
         [this] { return ferias(); }},
        {"absence end", QStringLiteral("Fim"), QStringLiteral("DTA_FERIAS_FIM"), QStringLiteral("USUARIO"),
         [this] { return ferias(); }},
        {"period start", QStringLiteral("Início Período"), QStringLiteral("DTA_INICIO"), QStringLiteral("COD_PERIODO"),
         [this] { return periodo(); }},
        {"period end", QStringLiteral("Fim Período"), QStringLiteral("DTA_FIM"), QStringLiteral("COD_PERIODO"),
         [this] { return periodo(); }},
    };
    QStringList textos;
    for (const testsupport::DataRecusada& d : testsupport::datasRecusadas())
        if (!textos.contains(d.texto))
            textos << d.texto;
    for (const auto& dia : dias)
        for (const QString& texto : textos) {
            SCOPED_TRACE(std::string(dia.nome) + ", " + texto.toStdString());
            RegistroDoColega r = dia.abre();
            QTest::mouseClick(r.navegador->Button(nbEdit), Qt::LeftButton);
            ASSERT_EQ(r.ds->State(), dsEdit);
            r.muda();
            const QString comoEstava = r.ds->FieldByName(dia.campo).AsString();
            const qsizetype perguntas = dialogos.asked().size();
            dialogos.expectMessage(QStringLiteral("'%1' não é uma data válida").arg(texto), mrOk);
            {
                comissao::ConciliacaoNaTela conciliacao(dialogos);
                conciliacao.acao = QStringLiteral("Corrigir");
                conciliacao.correcoes = {{dia.rotulo, texto}};
                conciliacao.depoisDaRecusa = {{dia.rotulo, comoEstava}};
                QTest::mouseClick(r.navegador->Button(nbPost), Qt::LeftButton);
                EXPECT_EQ(conciliacao.falha.toStdString(), "") << QStringList(conciliacao.valores.keys()).join(u',').toStdString();
                EXPECT_EQ(conciliacao.vistos.size(), 1);
            }
            EXPECT_EQ(dialogos.pending(), 0);
            EXPECT_EQ(dialogos.asked().size(), perguntas + 1);
            if (dialogos.asked().size() > perguntas) {
                EXPECT_EQ(dialogos.asked().last().type, mtWarning);
            }
            const QString linha = r.linha(r.ds->FieldByName(dia.linha).AsString());
            EXPECT_EQ(Conta(QStringLiteral("select count(*) from %1%2 and %3").arg(r.tabela, linha, r.mudado)), 1);
            EXPECT_EQ(r.ds->State(), dsBrowse);
            r.tela.reset();
            liberaFechadas();
            apagaOsRegistros();
        }
}

}  // namespace
