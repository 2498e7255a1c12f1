#include "client/shell/TfrmSelUsuario.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "platform/ui/Dialogs.h"

TfrmSelUsuario::TfrmSelUsuario(const shell::ModulosCorreio& modulos, QWidget* parent) : ui::Form(parent), m_(modulos)
{
    setObjectName(QStringLiteral("frmSelUsuario"));
    setWindowTitle(QStringLiteral("Seleção de Usuários"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(420, 400);

    auto* grupo = new QGroupBox(QStringLiteral("Filtro"), this);
    grupo->setObjectName(QStringLiteral("grpFiltro"));
    grupo->setGeometry(8, 4, 404, 132);
    const auto radio = [grupo](const char* nome, const QString& texto, int x, int y) {
        auto* r = new QRadioButton(texto, grupo);
        r->setObjectName(QLatin1String(nome));
        r->setGeometry(x, y, 170, 20);
        return r;
    };
    radTodos = radio("radTodos", QStringLiteral("&Todos"), 10, 18);
    radLogados = radio("radLogados", QStringLiteral("&Logados"), 10, 40);
    rbtAcaoCorretiva = radio("rbtAcaoCorretiva", QStringLiteral("Recebem &Ação Corretiva"), 10, 62);
    radGrupo = radio("radGrupo", QStringLiteral("Do &Grupo"), 190, 18);
    radRevenda = radio("radRevenda", QStringLiteral("Da &Revenda"), 190, 62);
    cbxGrupo = new QComboBox(grupo);
    cbxGrupo->setObjectName(QStringLiteral("cbxGrupo"));
    cbxGrupo->setGeometry(206, 38, 188, 22);
    cbxRevenda = new QComboBox(grupo);
    cbxRevenda->setObjectName(QStringLiteral("cbxRevenda"));
    cbxRevenda->setGeometry(206, 82, 188, 22);
    chkInativos = new QCheckBox(QStringLiteral("Incluir Inativos"), grupo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    chkInativos->setGeometry(10, 104, 150, 20);
    cbxGrupo->setEnabled(false);
    cbxRevenda->setEnabled(false);

    clbUsuarios = new QListWidget(this);
    clbUsuarios->setObjectName(QStringLiteral("clbUsuarios"));
    clbUsuarios->setSortingEnabled(true);
    clbUsuarios->setGeometry(8, 142, 404, 214);

    const auto botao = [this](const char* nome, const QString& texto, int x) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setGeometry(x, 366, 94, 25);
        return b;
    };
    btnMarcaTodos = botao("btnMarcaTodos", QStringLiteral("Marca todos"), 8);
    btnDesmarcaTodos = botao("btnDesmarcaTodos", QStringLiteral("Desmarca todos"), 108);
    btnOk = botao("btnOk", QStringLiteral("OK"), 218);
    btnCancelar = botao("btnCancelar", QStringLiteral("Cancelar"), 318);

    for (QRadioButton* r : {radTodos, radLogados, radGrupo, radRevenda, rbtAcaoCorretiva})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ui::guarded([this] { AplicaFiltro(); });
        });
    connect(chkInativos, &QCheckBox::toggled, this, [this] { ui::guarded([this] { AplicaFiltro(); }); });
    connect(cbxGrupo, &QComboBox::activated, this, [this] { ui::guarded([this] { AplicaFiltro(); }); });
    connect(cbxRevenda, &QComboBox::activated, this, [this] { ui::guarded([this] { AplicaFiltro(); }); });
    connect(btnMarcaTodos, &QPushButton::clicked, this, [this] { MarcaTodos(true); });
    connect(btnDesmarcaTodos, &QPushButton::clicked, this, [this] { MarcaTodos(false); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

TdmGeral& TfrmSelUsuario::geral() const
{
    return m_.dados();
}

TAplicacao& TfrmSelUsuario::session() const
{
    return m_.sessao();
}

TfrmSelUsuario::~TfrmSelUsuario()
{
    if (!guardado_)
        return;
    TClientDataSet& usuarios = geral().cdsUsuarioCon;
    usuarios.SetFiltered(false);
    usuarios.SetFilter(filtroAnterior_);
    usuarios.SetFiltered(filtradoAnterior_);
}

void TfrmSelUsuario::FormShow()
{
    TClientDataSet& usuarios = geral().cdsUsuarioCon;
    if (!guardado_) {
        guardado_ = true;
        filtroAnterior_ = usuarios.Filter();
        filtradoAnterior_ = usuarios.Filtered();
    }
    usuarios.Close();
    usuarios.Open();
    if (radTodos->isChecked())
        AplicaFiltro();
    else
        radTodos->setChecked(true);
}

void TfrmSelUsuario::preencheGrupos()
{
    if (cbxGrupo->count() > 0)
        return;
    TClientDataSet& ds = geral().cdsGrupoCon;
    if (!ds.Active())
        ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        grupos_ << ds.FieldByName(QStringLiteral("GRUPO")).AsInteger();
        cbxGrupo->addItem(ds.FieldByName(QStringLiteral("DES_GRUPO")).AsString());
        if (grupos_.last() == session().GrupoUsu())
            cbxGrupo->setCurrentIndex(cbxGrupo->count() - 1);
    }
}

void TfrmSelUsuario::preencheRevendas()
{
    if (cbxRevenda->count() > 0)
        return;
    TClientDataSet& ds = geral().cdsRevendaCon;
    if (!ds.Active())
        ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        revendas_.append({ds.FieldByName(QStringLiteral("EMPRESA")).AsInteger(), ds.FieldByName(QStringLiteral("REVENDA")).AsInteger()});
        cbxRevenda->addItem(ds.FieldByName(QStringLiteral("NOME_FANTASIA")).AsString());
        if (revendas_.last() == qMakePair(int(session().Empresa()), int(session().Revenda())))
            cbxRevenda->setCurrentIndex(cbxRevenda->count() - 1);
    }
}

void TfrmSelUsuario::AplicaFiltro()
{
    const bool inativos = chkInativos->isChecked();
    QString filtro;
    cbxGrupo->setEnabled(radGrupo->isChecked());
    cbxRevenda->setEnabled(radRevenda->isChecked());
    if (radTodos->isChecked()) {
        filtro = inativos ? QString() : QStringLiteral("ATIVO = 'S' ");
    } else if (radLogados->isChecked()) {
        filtro = inativos ? QStringLiteral("IP is not null") : QStringLiteral("(ATIVO = 'S') and (IP is not null)");
    } else if (rbtAcaoCorretiva->isChecked()) {
        filtro = inativos ? QStringLiteral("RECEBE_ACAO_CORRETIVA = 'S'")
                          : QStringLiteral("(ATIVO = 'S') and (RECEBE_ACAO_CORRETIVA = 'S')");
    } else if (radGrupo->isChecked()) {
        preencheGrupos();
        const int i = cbxGrupo->currentIndex();
        if (i >= 0) {
            const QString grupo = QString::number(grupos_.value(i));
            filtro = inativos ? QStringLiteral("GRUPO = ") + grupo : QStringLiteral("ATIVO = 'S' AND GRUPO = ") + grupo;
        }
    } else if (radRevenda->isChecked()) {
        preencheRevendas();
    }
    TClientDataSet& usuarios = geral().cdsUsuarioCon;
    usuarios.Close();
    usuarios.SetFiltered(false);
    usuarios.SetFilter(filtro);
    usuarios.SetFiltered(!filtro.isEmpty());
    usuarios.Open();
    preencheLista();
}

void TfrmSelUsuario::preencheLista()
{
    clbUsuarios->clear();
    TClientDataSet& aux = geral().cdsAux;
    aux.Close();
    aux.CommandText = QStringLiteral("select EMPRESA, REVENDA, USUARIO from GER_USUARIO_REVENDA order by EMPRESA, REVENDA, USUARIO");
    aux.Open();
    QSet<QString> vinculos;
    for (aux.First(); !aux.Eof(); aux.Next())
        vinculos.insert(aux.FieldByName(QStringLiteral("EMPRESA")).AsString() + QLatin1Char('.') +
                        aux.FieldByName(QStringLiteral("REVENDA")).AsString() + QLatin1Char('.') +
                        aux.FieldByName(QStringLiteral("USUARIO")).AsString());
    const int r = cbxRevenda->currentIndex();
    const bool daRevenda = radRevenda->isChecked() && r >= 0;
    TClientDataSet& usuarios = geral().cdsUsuarioCon;
    for (usuarios.First(); !usuarios.Eof(); usuarios.Next()) {
        if (usuarios.FieldByName(QStringLiteral("ATIVO")).AsString() != u"S" && !chkInativos->isChecked())
            continue;
        if (daRevenda && !vinculos.contains(QStringLiteral("%1.%2.%3")
                                                .arg(revendas_.value(r).first)
                                                .arg(revendas_.value(r).second)
                                                .arg(usuarios.FieldByName(QStringLiteral("USUARIO")).AsInteger())))
            continue;
        auto* item = new QListWidgetItem(usuarios.FieldByName(QStringLiteral("LOGIN")).AsString(), clbUsuarios);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TfrmSelUsuario::MarcaTodos(bool marca)
{
    for (int i = 0; i < clbUsuarios->count(); ++i)
        clbUsuarios->item(i)->setCheckState(marca ? Qt::Checked : Qt::Unchecked);
}

void TfrmSelUsuario::btnOkClick()
{
    lstUsuarios.clear();
    for (int i = 0; i < clbUsuarios->count(); ++i)
        if (clbUsuarios->item(i)->checkState() == Qt::Checked)
            lstUsuarios << clbUsuarios->item(i)->text();
    setModalResult(mrOk);
}
